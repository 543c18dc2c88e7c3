#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavo::mainwindow {

class Program;

// What a caller may change of the live program (the start-up benchmark does).
struct DesktopOptions {
    bool splash = true;                        // show the splash when the command line is empty
    std::function<int(Program&)> messageLoop;  // instead of QApplication::exec()
};

// True when a window can be opened: a display is named, or Qt is told which platform to use.
bool HasDisplay();

// The live program on this desktop: the system clock, the sound device (or silence), Qt's boxes, dialogs
// and help, started with the command line's parameters (the bytes the system passed). A QApplication must
// exist. Returns the exit code.
int RunDesktop(const std::vector<std::string>& parameters, const DesktopOptions& options = {});

}  // namespace tavo::mainwindow
