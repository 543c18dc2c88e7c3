#include "records/CodeAttributes.h"

#include "platform/MessageBoxes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavo::engine {

namespace {

// Every real here is a long double: x86-64's 80-bit format carries the 64-bit significand the timing
// depends on (for 3/13 the extra pause is 1709, not 1710, only at that precision).
static_assert(std::numeric_limits<long double>::digits == 64, "the timing needs a 64-bit significand");

long double roundHalfEven(long double x)
{
    return std::nearbyint(x);  // the default rounding mode: nearest, ties to even
}

// One unit [ms] at `speed` wpm; a word is 50 units.
std::int16_t unitMs(int speed)
{
    return static_cast<std::int16_t>(roundHalfEven(1025.0L / static_cast<long double>(speed)));
}

}  // namespace

bool Update_Code_Attributes(int codeSpeed, int charSpeed, CodeAttributes& target, bool& durationsEdited)
{
    if (codeSpeed < 2 || charSpeed < 2)
        return false;
    durationsEdited = false;
    const std::int16_t uS = unitMs(codeSpeed);
    const std::int16_t uC = unitMs(charSpeed);
    target.DurationOfDots = uC;
    target.DurationOfDashes = static_cast<std::int16_t>(3 * uC);
    target.PauseAfterDotsDashes = uC;
    // The time a 50-unit word loses at the character speed; 13 % of it lengthens each gap.
    const auto diff = static_cast<std::int16_t>(50 * uS - 50 * uC);
    const auto extra = static_cast<int>(roundHalfEven(static_cast<long double>(diff) * 0.13L));
    target.PauseBetweenCharacters = static_cast<std::int16_t>(3 * uS + extra);
    target.PauseBetweenWords = static_cast<std::int16_t>(7 * uS + extra);
    return true;
}

int ComputeCustomCodeSpeed(int dots, int dashes, int pauseAfter, int pauseBetweenCharacters, int pauseBetweenWords)
{
    const long long n = 10LL * dots + 4LL * dashes + 9LL * pauseAfter + 4LL * pauseBetweenCharacters +
                        pauseBetweenWords;  // [ms] one model word
    if (n <= 0)
        return 0;
    const long double seconds = roundTo40Bits(static_cast<long double>(n) * 1.18L / 1000.0L);
    const long double speed = roundHalfEven(60.0L / seconds);
    return speed > INT16_MAX ? INT16_MAX : static_cast<int>(speed);
}

bool TestForValidRanges(const CodeAttributes& a, platform::MessageBoxes& boxes)
{
    struct Check {
        bool fails;
        const char* message;
    };
    const long double delay = a.DelayForFastCPU.value();
    const std::array<Check, 10> checks{{
        {a.CodeSpeed < 3 || a.CodeSpeed > 50, "The Code Speed must be between 3 and 50."},
        {a.CharSpeed < 10 || a.CharSpeed > 50, "The Character Speed must be between 10 and 50."},
        {a.CharSpeed < a.CodeSpeed, "The Character Speed must be greater than or equal to the Code Speed."},
        {!(delay >= 1.0L && delay <= 10.0L),  // a NaN fails too
         "The Delay for Fast CPU must be between 1.0 and 10.0."},
        {a.FreqOfTone < 100 || a.FreqOfTone > 1000, "The Frequency of Tone must be between 100 and 1000."},
        {a.DurationOfDots < 10 || a.DurationOfDots > 500, "The Duration of Dots must be between 10 and 500."},
        {a.DurationOfDashes < 30 || a.DurationOfDashes > 1500, "The Duration of Dashes must be between 30 and 1500."},
        {a.PauseAfterDotsDashes < 10 || a.PauseAfterDotsDashes > 500,
         "The Pause after Dots/Dashes must be between 10 and 500."},
        {a.PauseBetweenCharacters < 20 || a.PauseBetweenCharacters > 4000,
         "The Pause between Characters must be between 20 and 4000."},
        {a.PauseBetweenWords < 60 || a.PauseBetweenWords > 6000,
         "The Pause between Words must be between 60 and 6000."},
    }};
    for (const Check& check : checks) {
        if (check.fails) {
            boxes.error(check.message);
            return true;
        }
    }
    return false;
}

}  // namespace tavo::engine
