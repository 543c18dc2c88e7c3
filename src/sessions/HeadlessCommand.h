#pragma once

#include "documents/CommandLine.h"
#include "documents/HeadlessArguments.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tavo::sessions {

// The program's commands without a window (see documents/HeadlessArguments.h): --help, --generate and
// --render, alone or together, and --score alone. They run the same code as the desktop program, from the same start-up
// state, and need no display and no QApplication.

inline constexpr int kExitFailed = 1;  // a file could not be read or written; the reason is on the error stream
inline constexpr int kExitUsage = 2;   // the request itself was wrong; nothing was written

extern const char* const kHeadlessUsage;
extern const char* const kTryHelp;

// True when the words after the program's name ask for one of these commands (one of them begins with "--");
// main() checks this before it creates any window or application object.
bool IsHeadlessCommand(const documents::Parameters& words);

struct StartupRecords;

// The practice text of a course lesson for "--generate OUT --lesson N", made by the course (a layer above):
// the lines, a summary for the output stream, or why the request cannot be met (the parameter named), which
// is a wrong parameter; `messages` are reports to pass on (a damaged progress file set aside).
struct LessonTextResult {
    QStringList lines;
    std::string summary;
    std::string wrongParameter;
    std::string messages;
};
using LessonTextMaker =
    std::function<LessonTextResult(const documents::HeadlessRequest&, std::uint32_t seed, const StartupRecords&)>;

// The words the band's other stations may send in a render (the drill lists, a layer above); none: their own.
using StationWords = std::function<std::vector<std::string>()>;

// Runs the command and returns the process's exit status: 0 when done. Summaries go to `out`, messages to
// `err`; progress is shown on `err` when `errIsTerminal`. Steps run in order: --generate first, then --render;
// each output file is complete or untouched.
// `lessons` makes --lesson's text; without it --lesson is refused.
int RunHeadlessCommand(const documents::Parameters& words, std::ostream& out, std::ostream& err,
                       bool errIsTerminal = false, const LessonTextMaker& lessons = {},
                       const StationWords& stationWords = {});
// The same on the process's standard streams.
int RunHeadlessCommand(const documents::Parameters& words, const LessonTextMaker& lessons = {},
                       const StationWords& stationWords = {});

}  // namespace tavo::sessions
