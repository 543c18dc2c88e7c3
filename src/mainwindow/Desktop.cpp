/*
 * Sets up the live program on this desktop. A steady clock and the sound output go under Shutdown,
 * and one ToneOwner shares that tone and clock. Qt's event pump, help, boxes, file dialogs, shell
 * and printer are gathered into Services, and the Program built from them runs the command line.
 */
#include "mainwindow/Desktop.h"

#include "mainwindow/DesktopPrinter.h"
#include "mainwindow/DisplayDialogs.h"
#include "mainwindow/Program.h"
#include "mainwindow/Shutdown.h"
#include "mainwindow/TerminalShell.h"
#include "mainwindow/TitleForm.h"
#include "platform/audio/LiveToneOutput.h"
#include "platform/time/QtEventPump.h"
#include "platform/desktop/QtFileDialogs.h"
#include "platform/desktop/QtHelpEngine.h"
#include "platform/desktop/QtMessageBoxes.h"
#include "platform/desktop/Services.h"
#include "platform/time/SteadyClock.h"
#include "platform/audio/ToneOutput.h"

#include <QApplication>

namespace tavo::mainwindow {

bool HasDisplay()
{
    // Any one of these set to a non-empty value is enough; what it names is not checked.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

int RunDesktop(const std::vector<std::string>& parameters, const DesktopOptions& options)
{
    // The program ends when its main window closes, not when some other window happens to be the last shown.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::SteadyClock steady;
    auto tone = platform::createLiveToneOutput(steady);
    // Later parts take the clock and tone from shutdown rather than from steady or tone directly.
    Shutdown shutdown(steady, *tone);
    // Text runs and keying share the sound through one owner.
    platform::ToneOwner owner(shutdown.tone(), shutdown.clock());
    platform::QtEventPump pump(shutdown.clock());
    platform::QtHelpEngine help;
    platform::QtMessageBoxes boxes(help);
    // Both boxes and help live until RunDesktop returns, so capturing boxes by reference holds.
    help.setErrorReporter([&boxes](const std::string& text) { boxes.error(text); });
    platform::QtFileDialogs files;
    TerminalShell shell;
    DesktopPrinter printer;
    platform::Services services{shutdown.clock(), pump, owner, boxes, files, help, shell, printer};
    QtDisplayDialogs displayDialogs(nullptr);

    // Set only after program exists; the message-loop lambda dereferences it, so it must run only
    // from program.run.
    Program* running = nullptr;
    Program program(
        services, shutdown, displayDialogs,
        {
            [&help](const std::string& file) { help.setHelpFile(file); },
            [&options] {
                // The splash is modal: exec returns once it is closed.
                if (!options.splash)
                    return;
                TTitleForm splash;
                splash.exec();
            },
            [&options, &running] { return options.messageLoop ? options.messageLoop(*running) : QApplication::exec(); },
        });
    running = &program;
    return program.run(parameters);
}

}  // namespace tavo::mainwindow
