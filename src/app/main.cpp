#include "mainwindow/Desktop.h"
#include "sessions/RenderCommand.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // "--render" and "--help" work without a display.
    if (const QStringList arguments = tavo::sessions::ArgumentsOf(argc, argv);
        tavo::sessions::IsRenderCommand(arguments))
        return tavo::sessions::RunRenderCommand(arguments);

    QApplication app(argc, argv);
    return tavo::mainwindow::RunDesktop(QApplication::arguments().mid(1));
}
