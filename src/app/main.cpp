#include "course/LessonCommand.h"
#include "mainwindow/DecodeCommand.h"
#include "mainwindow/Desktop.h"
#include "sessions/HeadlessCommand.h"

#include <QApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A file-size limit then fails the write, which the program reports and cleans up after, instead of
    // killing it with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);

    // The parameters as the bytes the system passed: a file name need not be valid UTF-8.
    const std::vector<std::string> parameters(argv + std::min(argc, 1), argv + argc);
    // "--decode" reads a recording: the decoder it needs lives above the other commands'.
    if (tavo::mainwindow::IsDecodeCommand(parameters))
        return tavo::mainwindow::RunDecodeCommand(parameters, std::cout, std::cerr);
    // "--render", "--generate" (of a course lesson too), "--score" and "--help" work without a display.
    if (tavo::sessions::IsHeadlessCommand(parameters))
        return tavo::course::RunHeadlessCommand(parameters);

    // Qt would end the program with an abort and a report about its platform plugins.
    if (!tavo::mainwindow::HasDisplay()) {
        std::fputs("tavow: there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
                   "set).\nWithout a window, tavow can --generate, --render and --score: see \"tavow --help\".\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    return tavo::mainwindow::RunDesktop(parameters);
}
