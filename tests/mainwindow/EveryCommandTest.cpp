#include "ProgramFixture.h"
#include "course/CourseCommands.h"
#include "course/CharacterDrillForm.h"
#include "documents/TextDocument.h"
#include "mainwindow/EditCommands.h"
#include "records/CodeAttributes.h"
#include "selection/BarChrFrm.h"
#include "selection/CodeGenerationMenu.h"
#include "selection/CustomSelectForm.h"
#include "sessions/KBForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>

namespace tavo::mainwindow {
namespace {

// How many handlers a signal has (QObject::receivers is protected; a pointer to it taken through a class that
// makes it public reads it from any object).
struct SignalPeek : QObject {
    using QObject::receivers;
};
int handlersOf(const QObject* object, const char* signal) { return (object->*(&SignalPeek::receivers))(signal); }

// A menu or menu bar connects itself to every item it holds: an item has a handler of its window's own only when
// it has more than those.
int ownHandlersOf(const QAction* item)
{
    int menus = 0;
    for (const QObject* holder : item->associatedObjects())
        menus += qobject_cast<const QMenu*>(holder) != nullptr || qobject_cast<const QMenuBar*>(holder) != nullptr;
    return handlersOf(item, SIGNAL(triggered(bool))) - menus;
}

// Every item of `menu` and of its submenus that can be chosen now: no separators, no submenus, none greyed.
void collectChoosable(const QMenu* menu, std::vector<const QAction*>& out)
{
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu() != nullptr)
            collectChoosable(a->menu(), out);
        else if (a->isEnabled())
            out.push_back(a);
    }
}

struct CommandsTest : ProgramFixture {
    CommandsTest() { program.run({}); }
    sessions::TKBForm& copy() { return *program.keyboardCopyWindow(); }
    void trigger(const char* item) { form().menus().item(item)->trigger(); }
    QStringList memoLines() const
    {
        QStringList lines = program.mainForm()->memoWholeText().split(u'\n');
        if (lines.last().isEmpty())
            lines.removeLast();  // a text that ends in a line break has no further line
        return lines;
    }
};

TEST_F(CommandsTest, NoEnabledMenuItemOrButtonOfAnyWindowIsADeadEnd)
{
    trigger("StandardGroupSelection1");  // the Group Selection dialog, with its popup menu
    const QWidget* groupSelection = program.mainForm()->findChild<selection::TCodeGenForm*>();
    ASSERT_NE(groupSelection, nullptr);

    trigger("Course1");
    trigger("Progress1");
    const std::vector<const QWidget*> windows{&form(),
                                              &copy(),
                                              groupSelection,
                                              static_cast<const QWidget*>(program.customSelectionDialog()),
                                              static_cast<const QWidget*>(program.barredCharactersDialog()),
                                              static_cast<const QWidget*>(program.course()->courseWindow()),
                                              static_cast<const QWidget*>(program.course()->progressWindow())};
    // The main window's menus run what the program's table of handlers holds for each item.
    std::vector<const QAction*> mainItems;
    collectChoosable(form().PopupMenu1(), mainItems);
    for (const QAction* top : form().menuBar()->actions())
        collectChoosable(top->menu(), mainItems);
    ASSERT_GT(mainItems.size(), 50u);
    for (const QAction* a : mainItems)
        EXPECT_TRUE(form().menus().handled(a->objectName().toStdString()))
            << a->objectName().toStdString() << " \"" << a->text().toStdString() << "\"";

    // Any other menu connects its items itself, but for a check mark of its own, which choosing it toggles (as
    // a selection dialog's Sound Off, read when a pattern is shown).
    std::vector<const QAction*> items;
    for (const QWidget* window : windows)
        for (const QMenu* menu : window->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            if (menu != form().PopupMenu1())
                collectChoosable(menu, items);
    ASSERT_GT(items.size(), 5u);
    for (const QAction* a : items)
        EXPECT_TRUE(a->isCheckable() || ownHandlersOf(a) > 0)
            << a->objectName().toStdString() << " \"" << a->text().toStdString() << "\"";

    for (const QWidget* window : windows)
        for (const QPushButton* b : window->findChildren<QPushButton*>())
            EXPECT_GT(handlersOf(b, SIGNAL(clicked(bool))), 0) << b->text().toStdString();

    // What is not built yet is greyed, not quiet.
    for (const char* item : {"EuropeanLatin1", "Esperanto2"})
        EXPECT_FALSE(enabled(item)) << item;
}

// Train > Character Drill opens the drill's window, whose every button does something.
TEST_F(CommandsTest, TrainCharacterDrillOpensItsWindow)
{
    QTemporaryDir config;  // the drill's preferences go to the user's configuration
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    form().menus().twin("CharDrill1")->trigger();
    course::CharacterDrillForm* drill = program.characterDrillWindow();
    ASSERT_NE(drill, nullptr);
    EXPECT_TRUE(drill->isVisible());
    for (const QPushButton* b : drill->findChildren<QPushButton*>())
        EXPECT_GT(handlersOf(b, SIGNAL(clicked(bool))), 0) << b->text().toStdString();
    drill->close();
    trigger("CharDrill1");
    EXPECT_EQ(program.characterDrillWindow(), drill) << "made once, shown again";
    EXPECT_TRUE(drill->isVisible());
    drill->close();
    if (before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
}

TEST_F(CommandsTest, OsShellSaysSoWhenNoTerminalStarts)
{
    trigger("OSShell1");
    EXPECT_EQ(world.shell.started, 1);
    EXPECT_TRUE(world.boxes.shown.empty());
    world.shell.succeeds = false;
    trigger("OSshell2");
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    EXPECT_EQ(world.boxes.shown[0].text, EditCommands::kNoShell);
}

TEST_F(CommandsTest, PrintSendsTheMemoLinesAsShownInTheMemoFont)
{
    form().Memo1->setWholeText(QStringLiteral("CQ CQ\nDE TAVO"));
    world.printer.copies = 3;
    trigger("Print2");
    ASSERT_EQ(world.printer.jobs.size(), 1u);
    EXPECT_EQ(world.printer.jobs[0].lines, (QStringList{"CQ CQ", "DE TAVO"}));
    EXPECT_EQ(world.printer.jobs[0].font, form().Memo1->font());
    EXPECT_EQ(world.printer.jobs[0].copies, 3);
    trigger("PrintSetup1");
    EXPECT_EQ(world.printer.setups, 1);

    copy().CpyWithKBMemo->setWholeText(QStringLiteral("PARIS"));
    copy().Print1->trigger();
    ASSERT_EQ(world.printer.jobs.size(), 2u);
    EXPECT_EQ(world.printer.jobs[1].lines, QStringList{"PARIS"});
    EXPECT_EQ(world.printer.presets, (std::vector<int>{0, 1})) << "the Keyboard Copy window presets one copy";

    world.printer.failure = "Cannot open the printer output.";
    trigger("Print1");
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
}

TEST_F(CommandsTest, NewShowsOneHundredLinesOfFiftyNineCharactersAtTheDefaultFont)
{
    form().Memo1->setModified(true);
    world.boxes.answers = {platform::Answer::No};
    trigger("New1");
    EXPECT_EQ(form().memoLineCount(), 100);
    const auto lines = form().memoLines();
    ASSERT_EQ(lines.size(), 100u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text.size(), 59) << i;
        EXPECT_FALSE(lines[i].continued) << i;
    }
    if (const char* shots = std::getenv("TAVO_SCREENSHOT_DIR")) {
        form().show();
        trigger("Edit3");  // the memo in view, as Edit shows it
        EXPECT_TRUE(form().grab().save(QString::fromLocal8Bit(shots) + "/practice-text.png"));
    }
    // Generated text is nothing typed: Exit asks nothing.
    EXPECT_FALSE(form().memoModified());
    world.boxes.shown.clear();
    trigger("Exit1");
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(CommandsTest, SoundingALineWiderThanTheMemoKeepsTheTextAndItsMark)
{
    records::TimingState& t = program.records().timing;
    records::Update_Code_Attributes(30, 30, t.Live, t.DurationsEdited);
    QStringList groups;
    for (int i = 0; i < 20; ++i)
        groups.append(QStringLiteral("AB%1C").arg(i, 2, 10, QChar('0')));
    const QString wide = groups.join(u' ');  // 119 characters: two display lines and a bit
    for (bool modified : {false, true}) {
        for (bool cancelled : {false, true}) {
            SCOPED_TRACE(std::string(modified ? "modified" : "unmodified") + (cancelled ? ", cancelled" : ""));
            form().Memo1->setWholeText(wide + QStringLiteral("\nEND"));
            form().Memo1->setModified(modified);
            const int shown = form().memoLineCount();
            ASSERT_GT(shown, 2);  // the wide line takes two display lines or more
            if (cancelled)
                world.pump.at(world.clock.now() + 1.0, [this] { form().CancelBitBtn->click(); });
            trigger("Text1");
            EXPECT_EQ(memoLines(), (QStringList{wide, "END"}));
            EXPECT_EQ(form().memoModified(), modified);
            EXPECT_EQ(form().memoLineCount(), shown);
        }
    }
}

TEST_F(CommandsTest, F1OpensTheTopicOfAGreyedItemAndOfTheWindow)
{
    form().show();
    QMenu* codeGeneration = form().menus().menu("CodeGeneration1");
    codeGeneration->popup(form().mapToGlobal(QPoint(10, 10)));
    codeGeneration->setActiveAction(form().menus().item("EuropeanLatin1"));
    QTest::keyClick(codeGeneration, Qt::Key_F1);
    codeGeneration->hide();
    EXPECT_EQ(world.help.topics, std::vector<int>{49});

    world.help.topics.clear();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    QTest::keyClick(form().CancelBitBtn, Qt::Key_F1);
    copy().show();
    copy().windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &copy(); }));
    copy().HelpBitBtn->setEnabled(false);  // as during a run: F1 still opens the window's topic
    QTest::keyClick(copy().CpyWithKBMemo, Qt::Key_F1);
    EXPECT_EQ(world.help.topics, (std::vector<int>{7, 52}));
}

TEST_F(CommandsTest, TheMemosRightClickMenuIsTheWindowsPopupMenu)
{
    form().show();
    trigger("Edit1");
    const QWidget* shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activePopupWidget();
        if (shown != nullptr)
            const_cast<QWidget*>(shown)->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), form().Memo1->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form().Memo1->viewport(), &click);
    EXPECT_EQ(shown, form().PopupMenu1());
}

}  // namespace
}  // namespace tavo::mainwindow
