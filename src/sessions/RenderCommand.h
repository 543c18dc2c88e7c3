#pragma once

#include "documents/CommandLine.h"

#include <iosfwd>
#include <string>

namespace tavo::sessions {

class ConsoleBoxes;
struct StartupRecords;

struct RenderRequest {
    std::string out;              // the sound file, a native path
    documents::Parameters text;   // FILE [/S:nn] [/T:nnnn] [/N]
    int sampleRate = 48000;       // [Hz]
    bool showProgress = false;    // `err` is a terminal
};

// --render: applies `text` as the start-up command line would, loads the file with the same reader and sounds
// it with the same text run, through a view without a screen, on a clock that needs no real time, into the
// sound file. Prints what it made on `out` and every message on `err`; returns the exit status (0 done,
// 1 the text or the sound file failed, 2 an invalid parameter).
int RenderText(const RenderRequest& request, StartupRecords& records, ConsoleBoxes& boxes, std::ostream& out,
               std::ostream& err);

}  // namespace tavo::sessions
