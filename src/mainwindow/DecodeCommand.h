#pragma once

#include "documents/CommandLine.h"

#include <iosfwd>

namespace tavo::mainwindow {

// "tavow --decode FILE [--pitch HZ] [--json]": the Morse in a recording read as the Send Practice window reads
// a key, with no window: the tone heard (listen::ToneDetector), its edges judged by the decoder
// (sending::Decoder) and the fist measured (sending::AnalyseFist). The text goes to the output stream; with
// --json one object: the text, each character's time and pitch, the speed and the fist figures.
// --pitch looks for the tone near HZ (200-1200) instead of anywhere in that range.
// Exit status as the other commands without a window: 0 done (also when no Morse was heard: the output says
// so), 1 the file could not be read, 2 a wrong parameter.

// True when the words ask for --decode; main() checks this before any other command.
bool IsDecodeCommand(const documents::Parameters& words);
int RunDecodeCommand(const documents::Parameters& words, std::ostream& out, std::ostream& err);

}  // namespace tavo::mainwindow
