#pragma once

#include <QStringList>

#include <iosfwd>

namespace tavo::sessions {

// "tavow --render OUT FILE [/S:nn] [/T:nnnn] [/N] [--rate HZ]" sounds FILE as a start-up with
// "FILE [/S:nn] [/T:nnnn] [/N]" would, into the sound file OUT instead of the speaker, on a clock that needs
// no real time and with no window. "tavow --help" prints the command-line summary.

// True when `arguments` (the program's name first, as argv has it) ask for one of these console commands;
// main() checks this before it creates any window or application object.
bool IsRenderCommand(const QStringList& arguments);
// Runs the command and returns the process's exit status: 0 when done, 1 when the text could not be rendered
// (the reason is printed on `err`), 2 for a malformed request. Needs no QApplication.
int RunRenderCommand(const QStringList& arguments, std::ostream& out, std::ostream& err);
int RunRenderCommand(const QStringList& arguments);

// argv as a list, decoded the way Qt decodes the command line.
QStringList ArgumentsOf(int argc, char** argv);

}  // namespace tavo::sessions
