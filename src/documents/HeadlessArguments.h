#pragma once

#include "conditions/BandConditions.h"
#include "documents/CommandLine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavo::documents {

// What the program is asked to do without a window:
//   --help                        the usage, on the terminal
//   --generate OUT [--seed N]     a page of practice groups, as File > New makes it, written as a text file
//   --generate OUT --lesson N [--seed N] [--minutes M]
//                                 instead, the practice text of the course's lesson N, lasting M minutes
//   --render OUT [FILE] [/S:nn] [/T:nnnn] [/N] [--rate HZ]
//                                 FILE sounded, as a start-up with "FILE /S:nn ..." would sound it, into the
//                                 sound file OUT; with --generate, FILE may be left out: the generated text
//   --render ... [--snr DB] [--bandwidth HZ] [--qsb RATE,DEPTH] [--qrn RATE[,LEVEL]] [--qrm N]
//                [--fist JITTER[,WEIGHT] | --fist straight-key | --fist bug] [--conditions] [--seed N]
//                                 the band conditions the sound goes through: noise at a signal-to-noise ratio
//                                 in the receiver's bandwidth, fading, static, other stations, the sender's
//                                 fist; --conditions starts from the settings saved by the Band Conditions
//                                 window, the others change them; --seed makes the same band again
//   --score SENT COPY [--json]    the copy in the text file COPY scored against the text file SENT, alone:
//                                 a copy typed elsewhere has nothing to do with a text generated or sounded here
// The "--" options and their values may stand anywhere, as "--rate 8000" or "--rate=8000"; the other words
// are the start-up command line of the sounded text, by its own rules.
struct HeadlessRequest {
    bool help = false;
    std::optional<std::string> generateOut;  // native path
    std::optional<std::uint32_t> seed;       // of the generator and the band; otherwise from the time of day
    std::optional<std::string> renderOut;    // native path
    int sampleRate = 48000;                  // [Hz]
    Parameters text;                         // FILE [/S:nn] [/T:nnnn] [/N], for --render
    std::optional<std::string> scoreSent;    // native path of the text sent, for --score
    std::string scoreCopy;                   // native path of the copy, for --score
    bool json = false;                       // --score's result as one JSON object
    std::optional<int> lesson;               // of the course, for --generate
    std::optional<int> minutes;              // [min] of sound of the lesson's text
    bool savedConditions = false;            // --conditions: the band as the user's configuration keeps it
    // The band options given, in order: each changes the conditions it is given (the saved ones, or all off).
    std::vector<std::function<void(conditions::BandConditions&)>> conditionChanges;
};

inline constexpr int kMinSampleRate = 8000, kMaxSampleRate = 384000;  // [Hz]
// --lesson's bound here is only that of a number; the course's order decides which lessons there are.
inline constexpr int kMaxLessonNumber = 9999;
inline constexpr int kMinLessonMinutes = 1, kMaxLessonMinutes = 120;  // [min]

struct HeadlessParse {
    HeadlessRequest request;
    // Empty when the request is sound; otherwise the word that was wrong and why, in plain words
    // (Windows-1252), e.g. "--rate 12": the sample rate must be a whole number from 8000 to 384000 (Hz).
    std::string error;
};

// True when the words ask for a command without a window: one of them begins with "--".
bool IsHeadless(const Parameters& words);
HeadlessParse ParseHeadless(const Parameters& words);

// A seed as --seed takes it: decimal, or "0x" and hexadecimal digits; nothing when it is no 32-bit number.
std::optional<std::uint32_t> ReadSeed(std::string_view text);

}  // namespace tavo::documents
