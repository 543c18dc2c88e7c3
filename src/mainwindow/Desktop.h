#pragma once

#include <QStringList>

#include <functional>

namespace tavo::mainwindow {

class Program;

// What a caller may change of the live program (the start-up benchmark does).
struct DesktopOptions {
    bool splash = true;                         // show the splash when the command line is empty
    std::function<int(Program&)> messageLoop;  // instead of QApplication::exec()
};

// The live program on this desktop: the system clock, the sound device (or silence), Qt's boxes, dialogs
// and help, started with the command line's parameters. A QApplication must exist. Returns the exit code.
int RunDesktop(const QStringList& parameters, const DesktopOptions& options = {});

}  // namespace tavo::mainwindow
