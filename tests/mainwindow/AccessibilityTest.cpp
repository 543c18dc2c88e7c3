#include "WindowWalk.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainMenus.h"
#include "platform/files/UserSettings.h"
#include "sessions/KBForm.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QFile>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tavo::mainwindow {
namespace {

// What a screen reader would meet without a name: every control of `window` shown now that takes the focus or
// offers an action (a press), by its role and its path of object names.
void collectNameless(QAccessibleInterface* node, const QString& path, std::vector<std::string>& out)
{
    if (node == nullptr || !node->isValid())
        return;
    const QAccessible::State state = node->state();
    if (state.invisible || state.offscreen)
        return;
    const QObject* object = node->object();
    const QString here = path + u'/' +
                         (object == nullptr                ? QStringLiteral("?")
                          : object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                           : object->objectName());
    bool acts = state.focusable;
    if (const QAccessibleActionInterface* actions = node->actionInterface()) {
        for (const QString& action : actions->actionNames())
            acts = acts || action != QAccessibleActionInterface::setFocusAction();
    }
    // An empty cell of a table is content, not a control: the table and its headers name it.
    if (acts && node->role() != QAccessible::Cell && node->text(QAccessible::Name).trimmed().isEmpty())
        out.push_back(here.toStdString() + " (role 0x" + QString::number(node->role(), 16).toStdString() + ")");
    for (int i = 0; i < node->childCount(); ++i)
        collectNameless(node->child(i), here, out);
}

std::vector<std::string> namelessControls(QWidget& window)
{
    std::vector<std::string> out;
    collectNameless(QAccessible::queryAccessibleInterface(&window), window.windowTitle(), out);
    return out;
}

struct AccessibilityTest : WindowWalkFixture {
    void walk(QWidget& window)
    {
        walked.insert(window.windowTitle().toStdString());
        for (const std::string& control : namelessControls(window))
            nameless.insert(control);
    }

    std::set<std::string> walked;
    std::set<std::string> nameless;
};

// A screen reader reads every control of every window by its name: buttons that show a glyph alone, the memos,
// the fields of Code Attributes, the character boxes and panels of the selection dialogs.
TEST_F(AccessibilityTest, EveryControlOfEveryWindowThatTheMenusOpenHasAName)
{
    visitEveryWindow([this](QWidget& window) { walk(window); });

    for (const char* title :
         {"Zarelo", "Keyboard Copy", "Code Attributes", "Standard - Group Selection", "Standard - Custom Selection",
          "Barred Characters - Uppercase", "Copy History", "Copy Score", "About TAVO"})
        EXPECT_EQ(walked.count(title), 1u) << title << " was not opened";
    std::string list;
    for (const std::string& control : nameless)
        list += "\n  " + control;
    EXPECT_TRUE(nameless.empty()) << "controls without a name:" << list;
    std::string opened;
    for (const std::string& title : walked)
        opened += "\n  " + title;
    std::printf("windows walked:%s\n", opened.c_str());
}

// Notes each notification (in the accessibility sense) as it appears, by its name: what a screen reader (Orca)
// says wherever the focus is.
struct NotificationListener : QObject {
    std::vector<std::string> heard;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
            if (iface != nullptr && iface->role() == QAccessible::Notification)
                heard.push_back(iface->text(QAccessible::Name).toStdString());
        }
        return false;
    }
};

// The caption bar is text to a screen reader, read by its caption. With Train > Screen Reader Speech checked
// (off at first, kept in the user's configuration) each character the run echoes is said through it, and the
// caption comes back when the run ends.
TEST_F(AccessibilityTest, TheCaptionIsTextAndScreenReaderSpeechSaysTheEcho)
{
    const auto spoken = [this] {
        return QAccessible::queryAccessibleInterface(form().Panel4)->text(QAccessible::Name).toStdString();
    };
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form().Panel4)->role(), QAccessible::StaticText);
    EXPECT_EQ(spoken(), "TAVO");
    EXPECT_FALSE(checked("ScreenReaderSpeech1"));
    std::vector<std::string> heard;
    for (bool speech : {false, true}) {
        SCOPED_TRACE(speech);
        if (speech) {
            form().menus().item("ScreenReaderSpeech1")->trigger();
            EXPECT_TRUE(checked("ScreenReaderSpeech1"));
            EXPECT_TRUE(form().menus().twin("ScreenReaderSpeech1")->isChecked());
            QSettings saved(platform::UserSettingsPath(), QSettings::IniFormat);
            EXPECT_TRUE(saved.value("Accessibility/ScreenReaderSpeech").toBool());
        }
        heard.clear();
        form().Memo1->setPlainText(QStringLiteral("EE"));
        const double start = world.clock.now();  // [s]
        world.pump.at(start + 0.15, [&] { heard.push_back(spoken()); });
        world.pump.at(start + 0.45, [&] { heard.push_back(spoken()); });
        NotificationListener listener;
        qApp->installEventFilter(&listener);
        form().menus().item("Text1")->trigger();
        qApp->removeEventFilter(&listener);
        const std::vector<std::string> expected =
            speech ? std::vector<std::string>{"E", "E"} : std::vector<std::string>(2, "Translate Text to Code");
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(spoken(), "TAVO");
        // Said wherever the focus is: the caption as the run starts and ends, and the echo when asked for.
        const std::vector<std::string> notified =
            speech ? std::vector<std::string>{"Translate Text to Code", "E", "E", "TAVO"}
                   : std::vector<std::string>{"Translate Text to Code", "TAVO"};
        EXPECT_EQ(listener.heard, notified);
    }
    form().menus().item("ScreenReaderSpeech1")->trigger();
    EXPECT_FALSE(QSettings(platform::UserSettingsPath(), QSettings::IniFormat)
                     .value("Accessibility/ScreenReaderSpeech")
                     .toBool());
}

// A run sent for copying says nothing of its text: with Screen Reader Speech on and Keyboard Copy checked (as a
// lesson checks it), only the caption's changes are said while the text sounds, and the memo stays covered.
TEST_F(AccessibilityTest, ScreenReaderSpeechSaysNothingOfARunSentForCopying)
{
    form().menus().item("ScreenReaderSpeech1")->trigger();
    form().menus().item("KeyboardCopy1")->trigger();
    form().Memo1->setPlainText(QStringLiteral("EE"));
    bool covered = true;
    world.pump.at(world.clock.now() + 2.0, [&] { covered = !form().memoShown(); });
    NotificationListener listener;
    qApp->installEventFilter(&listener);
    form().menus().item("Text1")->trigger();
    qApp->removeEventFilter(&listener);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Translate Text to Code", "TAVO"}));
    EXPECT_TRUE(covered);
    EXPECT_FALSE(form().memoShown()) << "nothing was typed, so nothing was scored";
    form().menus().item("ScreenReaderSpeech1")->trigger();
}

TEST_F(ProgramFixture, EscapeDuringARunTakesTheFocusOutOfTheCoveredMemo)
{
    world.pump.atMs(300, [this] {
        QApplication::setActiveWindow(&form());
        form().Memo1->setFocus();
        QTest::keyClick(form().Memo1, Qt::Key_Escape);
    });
    program.run({lesson});
    EXPECT_FALSE(form().memoShown());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, form().Memo1);
    // Nothing typed now reaches the text the grey panel hides, wherever the focus is.
    QTest::keyClick(focus != nullptr ? focus : &form(), Qt::Key_Tab);
    QTest::keyClick(form().Memo1, Qt::Key_X);
    EXPECT_EQ(form().memoWholeText(), "AB\nC\n");
}

}  // namespace
}  // namespace tavo::mainwindow
