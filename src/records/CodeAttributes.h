#pragma once

#include "records/DelayFactor.h"

#include <cstdint>

namespace tavo::platform {
class MessageBoxes;
}

namespace tavo::records {

// The live timing record: every sound the program makes is timed from it. Durations are milliseconds.
struct CodeAttributes {
    std::int16_t CodeSpeed = 3;     // [wpm] overall code speed
    std::int16_t CharSpeed = 13;    // [wpm] speed at which one character's elements are formed
    bool CustomTiming = false;      // the durations were set by hand
    DelayFactor DelayForFastCPU;    // stretches every duration when sounding
    std::int16_t FreqOfTone = 600;  // [Hz]
    std::int16_t DurationOfDots = 79;
    std::int16_t DurationOfDashes = 237;
    std::int16_t PauseAfterDotsDashes = 79;
    std::int16_t PauseBetweenCharacters = 2735;
    std::int16_t PauseBetweenWords = 4103;

    friend bool operator==(const CodeAttributes&, const CodeAttributes&) = default;
};

// The live record, the Code Attributes dialog's working copy and the flag that says the working copy's
// durations were edited by hand since the last derivation.
struct TimingState {
    CodeAttributes Live;              // `CodeAttributes`
    CodeAttributes DialogAttributes;  // the dialog's working copy
    bool DurationsEdited = false;
};

// Derives the five durations of `target` from a code speed and a character speed (spaced characters:
// elements at the character speed, gaps stretched toward the code speed), exactly as 64-bit-significand
// arithmetic gives them (computed with integers, so alike on every machine), and clears `durationsEdited`. A speed
// below 2 cannot be derived from (one unit would not fit the record): the call is refused, changes nothing, the flag
// included, and the result is false. Such a speed can only come from a hand-edited options file.
bool Update_Code_Attributes(int codeSpeed, int charSpeed, CodeAttributes& target, bool& durationsEdited);

// The code speed [wpm] that five hand-set durations [ms] amount to, from one model word of ten dots, four
// dashes, nine element pauses, four character gaps and one word gap. Not range-checked: durations within the
// dialog's ranges give 1 to 113. Durations that add up to no time at all give 0; the result never exceeds
// the record's 16-bit range.
int ComputeCustomCodeSpeed(int dots, int dashes, int pauseAfter, int pauseBetweenCharacters, int pauseBetweenWords);

// What OK and Test of the Code Attributes dialog derive before they use a record: the durations from the
// speeds, or, once the durations were edited by hand (`durationsEdited`), the code speed from the durations.
void DeriveTiming(CodeAttributes& record, bool& durationsEdited);

// A value's range in the Code Attributes dialog, and the sentence that says so when a value lies outside it.
struct AttributeRange {
    int min;
    int max;
    const char* rule;
    bool holds(long long value) const { return value >= min && value <= max; }
};
inline constexpr AttributeRange kCodeSpeedRange{3, 50, "The Code Speed must be between 3 and 50."};
inline constexpr AttributeRange kCharSpeedRange{10, 50, "The Character Speed must be between 10 and 50."};
inline constexpr AttributeRange kDelayRange{1, 10, "The Delay for Fast CPU must be between 1.0 and 10.0."};
inline constexpr AttributeRange kToneRange{100, 1000, "The Frequency of Tone must be between 100 and 1000."};
inline constexpr AttributeRange kDotsRange{10, 500, "The Duration of Dots must be between 10 and 500."};
inline constexpr AttributeRange kDashesRange{30, 1500, "The Duration of Dashes must be between 30 and 1500."};
inline constexpr AttributeRange kPauseAfterRange{10, 500, "The Pause after Dots/Dashes must be between 10 and 500."};
inline constexpr AttributeRange kPauseCharactersRange{20, 4000,
                                                      "The Pause between Characters must be between 20 and 4000."};
inline constexpr AttributeRange kPauseWordsRange{60, 6000, "The Pause between Words must be between 60 and 6000."};
// The code speed a record may hold: the dialog's speeds, and what hand-set durations within the dialog's
// ranges amount to (ComputeCustomCodeSpeed: 1 for the longest, 113 for the shortest).
inline constexpr AttributeRange kHeldCodeSpeedRange{
    1, 113, "The Code Speed must be between 3 and 50, or between 1 and 113 for hand-set durations."};

// Checks the dialog's ranges in their fixed order; shows the first failure in an error box and returns true,
// or returns false when every value is in range.
bool TestForValidRanges(const CodeAttributes& dialogAttributes, platform::MessageBoxes& boxes);

}  // namespace tavo::records
