#pragma once

#include "conditions/BandConditions.h"
#include "documents/CommandLine.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tavo::sessions {

class ConsoleBoxes;
struct StartupRecords;

struct RenderRequest {
    std::string out;               // the sound file, a native path
    documents::Parameters text;    // FILE [/S:nn] [/T:nnnn] [/N]
    int sampleRate = 48000;        // [Hz]
    bool showProgress = false;     // `err` is a terminal
    bool textIsGenerated = false;  // FILE is written by `generate` below, and read only after it
    // The band the sound goes through, its seed fixed; nothing: the clean tone, as without band conditions.
    std::optional<conditions::BandConditions> conditions;
    std::vector<std::string> stationWords;  // what the other stations may send besides their own few words
};

// --render: applies `text` as the start-up command line would, loads the file with the same reader and sounds
// it with the same text run, through a view without a screen, on a clock that needs no real time, into the
// sound file. Prints what it made on `out` and every message on `err`; returns the exit status (0 done,
// 1 the text or the sound file failed, 2 an invalid parameter).
//
// `generate` (--generate, when chained) runs once every parameter has been checked and a text of the user's
// own has been read, so that a wrong parameter or an unreadable text stops the command before it writes
// anything; false from it ends the command with status 1, its message given.
int RenderText(const RenderRequest& request, StartupRecords& records, ConsoleBoxes& boxes, std::ostream& out,
               std::ostream& err, const std::function<bool()>& generate = {});

}  // namespace tavo::sessions
