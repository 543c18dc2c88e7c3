#pragma once

#include "platform/desktop/MessageBoxes.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "records/RunState.h"
#include "records/TextBuffer.h"

#include <string>

namespace tavo::sessions {

// The records a command without a window starts from, as the desktop program holds them just before it
// applies its command line.
struct StartupRecords {
    records::TimingState timing;
    records::CharacterSelection selection;
    records::RunState run;
    records::TextBuffer buffer;
    std::string memoFontName = "Courier";  // the main window's memo font at start-up
};

// The one place where --render and --generate take their start-up state, before their own options: the
// modules' start-up values, then what "tavow.def" in the current directory sets. A damaged options file is
// reported to `boxes` and the records keep what was read before the bad line.
StartupRecords LoadStartupRecords(platform::MessageBoxes& boxes);

}  // namespace tavo::sessions
