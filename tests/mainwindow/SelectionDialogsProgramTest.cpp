/*
 * Runs the complete program, idle after start-up, to test the Custom Selection and Barred
 * Characters dialogs. It checks that they are owned by the main window and opened by both menu
 * twins, and that their check marks reach the menus at once. It also checks that changes committed
 * during a run affect only the characters not yet started, and that pressing a panel during a run
 * leaves the sounded timeline untouched. ProgramRig is a plain struct so that each case can build
 * a fresh, independent program inside one test.
 */
#include "FakeDisplayDialogs.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/Program.h"
#include "mainwindow/Shutdown.h"
#include "records/SelectionBoxRules.h"
#include "selection/BarChrFrm.h"
#include "selection/CodeGenForm.h"
#include "selection/CustomSelectForm.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavo::mainwindow {
namespace {

using records::BarredBox;

// The whole program, idle after start-up without parameters, on virtual time at the start-up timing (dot 79 ms,
// dash 237, 79 after each element, character gap 2735).
struct ProgramRig {
    // It starts with no parameters, so the program shows its idle window and the empty
    // message-loop hook returns at once.
    ProgramRig() { program.run({}); }

    TMainForm& form() { return *program.mainForm(); }
    selection::TCustomSelectForm& custom() { return *program.customSelectionDialog(); }
    selection::TBarChrFrm& barred() { return *program.barredCharactersDialog(); }
    // BarredBox values index the dialog's checkbox array directly.
    QCheckBox* barredBox(BarredBox b) { return barred().BCCheckBox[static_cast<std::size_t>(b)]; }
    bool checked(const char* item) { return form().menus().item(item)->isChecked(); }
    // Sounds `text` from the memo as Translate > Text does.
    void sound(const char* text)
    {
        form().Memo1->addLine(text);
        // Text1Click runs the whole text on virtual time and returns only when the run has
        // finished.
        program.Text1Click();
    }
    // Mark times are rounded to whole milliseconds so they can be compared exactly.
    std::vector<std::pair<long, long>> marks() const
    {
        std::vector<std::pair<long, long>> out;
        for (const auto& m : world.tone.marks())
            out.emplace_back(std::lround(m.startMs), std::lround(m.lengthMs));
        return out;
    }

    test::FakeWorld world;
    Shutdown shutdown{world.clock, world.tone};
    platform::Services services{shutdown.clock(), world.pump, shutdown.tone(), world.boxes,
                                world.files,      world.help, world.shell,     world.printer};
    test::FakeDisplayDialogs dialogs;
    // The hooks do nothing: these tests do not look at the start-up order.
    Program program{services, shutdown, dialogs, {[](const std::string&) {}, [] {}, [] { return 0; }}};
};

// The rig comes after the gtest base, so its program is built before each TEST_F body runs.
struct SelectionProgramFixture : ::testing::Test, ProgramRig {};

TEST_F(SelectionProgramFixture, TheDialogsExistFromStartUpAndTheMenusOpenThem)
{
    for (QDialog* d : {static_cast<QDialog*>(&custom()), static_cast<QDialog*>(&barred())}) {
        EXPECT_FALSE(d->isVisible());
        // The parent check ties each dialog's lifetime and stacking to the main window.
        EXPECT_EQ(d->parentWidget(), &form()) << "in front of the main window, and gone with it";
    }
    form().menus().item("StandardCustomSelection1")->trigger();
    EXPECT_TRUE(custom().isVisible());
    custom().CancelBitBtn->click();
    form().menus().item("StandardCustomSelection2")->trigger();
    EXPECT_TRUE(custom().isVisible());
    custom().CancelBitBtn->click();
    form().menus().item("BarredCharactersUppercase1")->trigger();
    EXPECT_TRUE(barred().isVisible());
    barred().CancelBitBtn->click();
    form().menus().item("BarredCharactersUppercase2")->trigger();
    EXPECT_TRUE(barred().isVisible());
    barred().CancelBitBtn->click();

    // The Group Selection dialog's popup switches to the Custom Selection dialog.
    form().menus().item("StandardGroupSelection1")->trigger();
    // The Group Selection dialog has no accessor, so it is found among the form's children.
    auto* group = form().findChild<selection::TCodeGenForm*>();
    ASSERT_NE(group, nullptr);
    group->Customselection1->trigger();
    EXPECT_FALSE(group->isVisible());
    EXPECT_TRUE(custom().isVisible());

    // With TAVO_SCREENSHOT_DIR set, the screen with the dialog over the main window is saved there as
    // custom-selection-in-front.png.
    if (const char* dir = std::getenv("TAVO_SCREENSHOT_DIR")) {
        // The form is moved to the top-left corner so that a grab of the whole screen contains
        // both windows.
        form().move(0, 0);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&custom()));
        QCoreApplication::processEvents();  // the paint that exposure asked for
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(QString::fromLocal8Bit(dir) + "/custom-selection-in-front.png"));
    }
}

TEST_F(SelectionProgramFixture, TheCheckMarksFollowEachCommandAtOnce)
{
    form().menus().item("StandardCustomSelection1")->trigger();
    // Ticking a single box is enough to move the check mark from Group Selection to Custom
    // Selection.
    custom().CustomChkBox[0]->click();
    for (const char* item : {"StandardCustomSelection1", "StandardCustomSelection2"})
        EXPECT_TRUE(checked(item)) << item;
    EXPECT_FALSE(checked("StandardGroupSelection2"));
    custom().Unselect2->trigger();
    EXPECT_FALSE(checked("StandardCustomSelection1"));
    EXPECT_TRUE(checked("StandardGroupSelection1"));

    // The options file's way in: the boxes of both dialogs.
    program.selectionBoxes().setBarredBox(records::BoxM, true);
    EXPECT_TRUE(barredBox(records::BoxM)->isChecked());
    EXPECT_TRUE(checked("BarredCharactersUppercase2"));
}

// The barred dialog is open beside the run; what it commits reaches the text from the next character on.
TEST_F(SelectionProgramFixture, ChangesReachARunningTextAtTheNextCharacter)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<BarredBox> before;            // ticked and committed before the run
        // The `during` action runs while the first character is still sounding.
        std::function<void(ProgramRig&)> during;  // inside the first character
        // `sounded` is the tone pattern, with characters separated by spaces.
        std::string sounded;
    };
    // In each case the first character was already started and keeps the old form; the second and
    // third use the committed change. For example, "AAA" with A newly barred sounds ".-", then
    // ".-.-" twice.
    const Case cases[] = {
        {"OK switches to barred mode",
         "AAA",
         {},
         [](auto& f) {
             f.barredBox(records::BoxA)->click();
             f.barred().OKBitBtn->click();
         },
         ".- .-.- .-.-"},
        {"a variant box, even before OK",
         "RRR",
         {records::BoxR1},
         [](auto& f) { f.barredBox(records::BoxR2)->click(); },
         ".-.-. .-...- .-...-"},
        {"Unselect and OK switch back",
         "AAA",
         {records::BoxA},
         [](auto& f) {
             f.barred().Unselect1->trigger();
             f.barred().OKBitBtn->click();
         },
         ".-.- .- .-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own program, so barred state from one case cannot carry into the
        // next.
        ProgramRig f;
        f.form().menus().item("BarredCharactersUppercase1")->trigger();
        for (BarredBox b : c.before)
            f.barredBox(b)->click();
        f.barred().OKBitBtn->click();
        // The dialog is reopened so that it stays open beside the run that follows.
        f.form().menus().item("BarredCharactersUppercase1")->trigger();
        // The clock is in seconds and the pump in milliseconds. The action is scheduled 100 ms
        // after the current time, which falls inside the first character.
        f.world.pump.atMs(f.world.clock.now() * 1000.0 + 100, [&] { c.during(f); });
        f.sound(c.text);
        EXPECT_EQ(f.world.tone.pattern(150, 1000), c.sounded);
    }
}

// Pressing a panel while a text sounds shows the pattern and leaves the run's timeline as it was.
TEST_F(SelectionProgramFixture, APanelPressedDuringARunDoesNotDisturbIt)
{
    // A fresh rig is built for each call, so the quiet and pressed runs start from the same state.
    const auto run = [](bool press) {
        ProgramRig f;
        f.form().menus().item("StandardCustomSelection1")->trigger();
        if (press) {
            for (double ms : {200.0, 1000.0}) {
                f.world.pump.atMs(ms, [&f] {
                    // Each press checks that the dot-dash panel appears while the button is held.
                    // The release comes before the next event, so nothing stays pressed across the
                    // run.
                    QTest::mousePress(f.custom().Panel[10], Qt::LeftButton);
                    EXPECT_TRUE(f.custom().DotDashPanel->isVisible());
                    QTest::mouseRelease(f.custom().Panel[10], Qt::LeftButton);
                });
            }
        }
        f.sound("EK");
        return f.marks();
    };
    const auto quiet = run(false);
    // E is a dot of 79 ms at 0. Adding the element pause (79) and the character gap (2735) gives
    // 158 + 2735 = 2893, where K's dash (237) starts. K's dot starts at 2893 + 237 + 79 = 3209,
    // and its last dash at 3209 + 79 + 79 = 3367.
    EXPECT_EQ(quiet, (std::vector<std::pair<long, long>>{{0, 79}, {2893, 237}, {3209, 79}, {3367, 237}}));
    EXPECT_EQ(run(true), quiet);
}

}  // namespace
}  // namespace tavo::mainwindow
