// Start-up time and peak memory of the live program, from process start to the idle main window on screen,
// without the splash.
//
//   startup_time [RUNS]     starts itself RUNS times (default 15) as a child that runs the program and reports
//                           the moment its main window is first exposed; prints median, min and max.
//
// Run it under the display to measure (xvfb-run works); QT_QPA_PLATFORM=offscreen measures without drawing.

#include "BenchSupport.h"
#include "mainwindow/Desktop.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/Program.h"

#include <QApplication>
#include <QWindow>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using tavo::bench::monotonicMs;
using tavo::bench::peakRssKb;

// The child: the program as main() runs it, with a message loop that returns once the window is exposed.
int child(int argc, char** argv)
{
    QApplication app(argc, argv);
    tavo::mainwindow::DesktopOptions options;
    options.splash = false;
    options.messageLoop = [](tavo::mainwindow::Program& program) {
        QWidget* window = program.mainForm();
        while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::processEvents();  // the first paint
        std::printf("%.3f %ld\n", monotonicMs(), peakRssKb());
        std::fflush(stdout);
        return 0;
    };
    return tavo::mainwindow::RunDesktop({}, options);
}

struct Sample {
    double ms;
    long rssKb;
};

bool runOnce(const char* self, Sample& out)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char childFlag[] = "--child";
    char* childArgv[] = {const_cast<char*>(self), childFlag, nullptr};
    pid_t pid = 0;
    const double start = monotonicMs();
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, childArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double shownAt = 0;
    long rss = 0;
    if (std::sscanf(text.c_str(), "%lf %ld", &shownAt, &rss) != 2)
        return false;
    out = {shownAt - start, rss};
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--child")
        return child(argc, argv);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<double> times;
    std::vector<double> peaks;  // [MiB]
    for (int i = 0; i < runs; ++i) {
        Sample s{};
        if (!runOnce("/proc/self/exe", s)) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        times.push_back(s.ms);
        peaks.push_back(static_cast<double>(s.rssKb) / 1024.0);
    }
    std::sort(times.begin(), times.end());
    std::sort(peaks.begin(), peaks.end());
    const auto median = [](const auto& v) { return v[v.size() / 2]; };
    std::printf("start-up to idle main window shown, %d runs (platform %s)\n", runs,
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default");
    std::printf("  time [ms]:          median %.1f  min %.1f  max %.1f\n", median(times), times.front(), times.back());
    std::printf("  peak memory [MiB]:  median %.1f  min %.1f  max %.1f\n", median(peaks), peaks.front(), peaks.back());
    return 0;
}
