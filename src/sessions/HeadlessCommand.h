#pragma once

#include "documents/CommandLine.h"

#include <iosfwd>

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

// Runs the command and returns the process's exit status: 0 when done. Summaries go to `out`, messages to
// `err`; progress is shown on `err` when `errIsTerminal`. Steps run in order: --generate first, then --render;
// each output file is complete or untouched.
int RunHeadlessCommand(const documents::Parameters& words, std::ostream& out, std::ostream& err,
                       bool errIsTerminal = false);
// The same on the process's standard streams.
int RunHeadlessCommand(const documents::Parameters& words);

}  // namespace tavo::sessions
