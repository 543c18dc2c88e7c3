/*
 * Builds the whole program on the doubles of FakeWorld, with time, tone and message boxes under
 * the test's control. Clock and tone reach the program only through the Shutdown wrapper, as they
 * do in the real program. The constructor moves the current directory into a fresh temporary
 * folder and writes a two-line lesson file there. The hooks append "help file", "splash" and
 * "message loop" to `events` in the order the program calls them. The destructor puts the previous
 * directory back.
 */
#pragma once

#include "FakeDisplayDialogs.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/Program.h"
#include "mainwindow/Shutdown.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::mainwindow {

// The program on virtual time: every double of FakeWorld, seen through the shutdown switch as the real
// program sees its clock and tone.
struct ProgramFixture : ::testing::Test {
    ProgramFixture()
    {
        // Start-up reads "tavow.def" from the current directory: an empty one of its own.
        QDir::setCurrent(dir.path());
        // The file holds "AB\r\nC\r\n", so the tests expect the memo to read "AB\nC\n" once the
        // line ends are converted.
        lesson = dir.filePath("LESSON.TXT").toStdString();
        QFile f(QString::fromStdString(lesson));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("AB\r\nC\r\n");
    }

    Program::Hooks hooks()
    {
        // The hooks are, in order: the help file callback, the splash, and the message loop. The 0
        // returned by the message loop is what `program.run` returns. The splash hook records
        // whether the main form already exists at that moment.
        return {
            [this](const std::string& file) { events.push_back("help file " + file); },
            [this] { events.push_back(program.mainForm() == nullptr ? "splash" : "splash after the window"); },
            [this] {
                events.push_back("message loop");
                return 0;
            },
        };
    }

    TMainForm& form() { return *program.mainForm(); }
    bool checked(const char* item) { return form().menus().item(item)->isChecked(); }
    bool enabled(const char* item) { return form().menus().item(item)->isEnabled(); }
    bool allMenusEnabled()
    {
        for (const char* m :
             {"File1", "Translate1", "Edit1", "Options1", "Help1", "File2", "Translate2", "Edit2", "Options2", "Help2"})
            if (!enabled(m))
                return false;
        return true;
    }
    // Only switch-on edges count. Passing -1 therefore asks whether anything sounded at all.
    bool soundedAfter(double seconds) const
    {
        for (const auto& e : world.tone.edges)
            if (e.on && e.calledAt > seconds)
                return true;
        return false;
    }

    ~ProgramFixture() override { QDir::setCurrent(previousDirectory); }

    // This is set before the constructor body changes directory, because members are initialised
    // first. The destructor therefore restores the directory that was current before the test.
    QString previousDirectory = QDir::currentPath();
    QTemporaryDir dir;
    std::string lesson;
    test::FakeWorld world;
    // The declaration order is needed. `services` takes its clock and tone from `shutdown`, so
    // shutting the switch silences the program. `program` comes last because its hooks capture
    // `events` and `this`.
    Shutdown shutdown{world.clock, world.tone};
    platform::Services services{shutdown.clock(), world.pump, shutdown.tone(), world.boxes,
                                world.files,      world.help, world.shell,     world.printer};
    std::vector<std::string> events;
    test::FakeDisplayDialogs dialogs;
    Program program{services, shutdown, dialogs, hooks()};
};

}  // namespace tavo::mainwindow
