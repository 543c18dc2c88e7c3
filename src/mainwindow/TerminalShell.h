#pragma once

#include "platform/desktop/Shell.h"

#include <QString>

#include <optional>

namespace tavo::mainwindow {

// File > OS Shell: the user's command interpreter in a terminal window of its own. The terminal is the one
// named by $TERMINAL, else the desktop's default (x-terminal-emulator) or the first common one found. The
// program does not wait for it.
class TerminalShell : public platform::Shell {
public:
    bool startCommandInterpreter() override;

    // The terminal program to start, or nothing when none is installed.
    static std::optional<QString> findTerminal();
};

}  // namespace tavo::mainwindow
