#pragma once

#include "ProgramFixture.h"
#include "course/Course.h"
#include "course/CourseCommands.h"
#include "course/CourseForms.h"
#include "platform/desktop/QtHelpEngine.h"
#include "mainwindow/DesktopPrinter.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainMenus.h"
#include "platform/files/UserSettings.h"
#include "sessions/KBForm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMarginsF>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSize>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace tavo::mainwindow {

// Every item of `menu` (and its submenus) that opens something and changes nothing else.
inline void collectOpeners(const QMenu* menu, std::vector<QAction*>& out)
{
    static const std::set<QString> kLeaveOut{"Exit1", "Text1", "Keyboard1", "OSShell1", "MainMenuoff1", "New1"};
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isEnabled() || kLeaveOut.count(a->objectName()) != 0)
            continue;
        if (a->menu() != nullptr)
            collectOpeners(a->menu(), out);
        else
            out.push_back(a);
    }
}

// Each test starts from a user without a configuration file (the program reads it as it starts), and without a
// course (the walk starts a lesson); it leaves no course behind.
struct NoUserSettings {
    NoUserSettings()
    {
        QFile::remove(platform::UserSettingsPath());
        QFile::remove(course::DefaultCourseProgressPath());
    }
    ~NoUserSettings() { QFile::remove(course::DefaultCourseProgressPath()); }
};

// The running program, and a walk through every window its menus open: `visit` sees each window while it is
// shown (a modal one from inside its own event loop, before it is closed).
struct WindowWalkFixture : NoUserSettings, ProgramFixture {
    WindowWalkFixture() { program.run({}); }

    // Chooses `item` and visits every window it leaves open; a modal one is visited and closed from inside.
    void chooseAndVisit(QAction* item, const std::function<void(QWidget&)>& visit)
    {
        QTimer modal;
        modal.setInterval(0);
        QObject::connect(&modal, &QTimer::timeout, [&visit, &modal] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                modal.stop();
                visit(*w);
                w->close();
            }
        });
        modal.start();
        item->trigger();
        modal.stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<QMenu*>(w) == nullptr)
                visit(*w);
    }

    // The main window, then every window the menu bar opens, the Keyboard Copy window and the windows that a
    // run copied in it opens (Copy Score as it ends, Copy History from the window's own menu), the introduction
    // of the course's first lesson, the help window and the page set-up of File > Print Setup (the tests' printer
    // is a double, so it is made here as the desktop's printer makes it).
    void visitEveryWindow(const std::function<void(QWidget&)>& visit)
    {
        std::vector<QAction*> items;
        for (QAction* top : form().menuBar()->actions())
            collectOpeners(top->menu(), items);
        ASSERT_GT(items.size(), 20u);
        visit(form());
        // The Keyboard Copy window opens with a run while Options > Keyboard Copy is checked.
        form().showCopyWindow();
        for (QAction* item : items) {
            SCOPED_TRACE(item->objectName().toStdString());
            chooseAndVisit(item, visit);
        }
        sessions::TKBForm& copy = *program.keyboardCopyWindow();
        form().menus().item("KeyboardCopy1")->trigger();
        form().Memo1->setPlainText(QStringLiteral("EE"));
        // The main window and the Keyboard Copy window are visited during the run as well: their run view shows
        // other controls.
        world.pump.atMs(50, [this, &copy, &visit] {
            visit(form());
            visit(copy);
        });
        world.pump.atMs(100, [&copy] { copy.CpyWithKBMemo->insertPlainText(QStringLiteral("E")); });
        chooseAndVisit(form().menus().item("Text1"), visit);
        for (QAction* item : copy.PopupMenu1->actions())
            if (!item->isSeparator() && item->menu() == nullptr && item->isEnabled() && item->text().contains(u"Cop"))
                chooseAndVisit(item, visit);

        world.pump.at(world.clock.now() + 0.2, [this, &visit] {
            course::TLessonIntroForm* intro = program.course()->introWindow();
            ASSERT_NE(intro, nullptr);
            visit(*intro);
            intro->CancelBtn->click();
        });
        program.course()->startLesson(1);

        platform::QtHelpEngine help;
        help.showTopic(7);
        ASSERT_NE(help.window(), nullptr);
        visit(*help.window());

        PageSetupForm pageSetup(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                            QPageLayout::Millimeter),
                                &form());
        pageSetup.show();
        visit(pageSetup);
        pageSetup.close();
    }
};

}  // namespace tavo::mainwindow
