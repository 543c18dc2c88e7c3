/*
 * Finds an installed terminal program and starts it detached, with no arguments, for File > OS
 * Shell.
 */
#include "mainwindow/TerminalShell.h"

#include <QProcess>
#include <QStandardPaths>

namespace tavo::mainwindow {

std::optional<QString> TerminalShell::findTerminal()
{
    QStringList candidates;
    const QString chosen = qEnvironmentVariable("TERMINAL");
    if (!chosen.isEmpty())
        candidates.append(chosen);
    // The order sets the priority: $TERMINAL, then x-terminal-emulator, then the common emulators,
    // and the first name that findExecutable resolves wins.
    candidates << QStringLiteral("x-terminal-emulator") << QStringLiteral("gnome-terminal") << QStringLiteral("konsole")
               << QStringLiteral("xfce4-terminal") << QStringLiteral("lxterminal") << QStringLiteral("xterm");
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

bool TerminalShell::startCommandInterpreter()
{
    // A terminal starts the user's login shell by itself.
    const auto terminal = findTerminal();
    // Returns false when no terminal is found or the process fails to start.
    return terminal && QProcess::startDetached(*terminal, {});
}

}  // namespace tavo::mainwindow
