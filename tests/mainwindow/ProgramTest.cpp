#include "ProgramFixture.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/Program.h"
#include "mainwindow/Shutdown.h"
#include "sessions/CopyHistory.h"
#include "sessions/CopyScoreForm.h"
#include "sessions/CopyScoring.h"
#include "sessions/PractiseBar.h"
#include "records/SelectionBoxRules.h"
#include "records/TextBuffer.h"
#include "selection/BarChrFrm.h"
#include "selection/CustomSelectForm.h"
#include "selection/RandomText.h"
#include "sessions/KBForm.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace tavo::mainwindow {
namespace {

using Window = sessions::RunView::Window;
using Button = sessions::RunView::Button;

TEST_F(ProgramFixture, WithoutParametersShowsTheSplashThenTheIdleWindow)
{
    EXPECT_EQ(program.run({}), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"help file tavow.hlp", "splash", "message loop"}));
    EXPECT_EQ(QCoreApplication::applicationName(), "Zarelo");
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().Panel4->caption(), "TAVO");
    EXPECT_FALSE(form().memoShown());
    EXPECT_FALSE(form().StartBitBtn->isEnabled());
    ASSERT_NE(program.keyboardCopyWindow(), nullptr);
    EXPECT_FALSE(program.keyboardCopyWindow()->isVisible());
    EXPECT_TRUE(world.tone.edges.empty());
}

TEST_F(ProgramFixture, AFileOnTheCommandLineIsSoundedBeforeTheMessageLoop)
{
    program.run({lesson});
    EXPECT_EQ(events, (std::vector<std::string>{"help file tavow.hlp", "message loop"}));
    EXPECT_FALSE(world.tone.edges.empty());
    EXPECT_FALSE(world.tone.edges.back().on);
    // The finished view.
    EXPECT_EQ(form().Panel4->caption(), "TAVO");
    EXPECT_TRUE(form().memoShown());
    EXPECT_EQ(form().memoWholeText(), "AB\nC\n");
    for (Window w : {Window::Main, Window::KeyboardCopy})
        for (Button b : {Button::Start, Button::Pause})
            EXPECT_FALSE(form().buttonEnabled(w, b));
    EXPECT_FALSE(form().HelpBitBtn->isEnabled());
    EXPECT_TRUE(allMenusEnabled());
    EXPECT_TRUE(checked("Text1"));
    EXPECT_FALSE(checked("Keyboard1"));
}

TEST_F(ProgramFixture, CancelDuringTheRunLeavesTheCancelledView)
{
    world.pump.atMs(300, [this] { QTest::mouseClick(form().CancelBitBtn, Qt::LeftButton); });
    program.run({lesson});
    EXPECT_EQ(form().Panel4->caption(), "TAVO");
    EXPECT_FALSE(form().memoShown());
    EXPECT_TRUE(form().EditWindowBlankPanel->isVisible());
    EXPECT_EQ(form().memoWholeText(), "AB\nC\n");  // the whole text, restored
    EXPECT_FALSE(form().StartBitBtn->isEnabled());
    EXPECT_FALSE(form().PauseBitBtn->isEnabled());
    EXPECT_TRUE(form().HelpBitBtn->isEnabled());
    EXPECT_TRUE(allMenusEnabled());
    EXPECT_EQ(events.back(), "message loop");
}

TEST_F(ProgramFixture, ClosingTheWindowDuringARunSilencesItAndEndsTheProgram)
{
    const double closedAt = 0.3;  // [s] inside the first character
    world.pump.at(closedAt, [this] { form().close(); });
    EXPECT_EQ(program.run({lesson}), 0);
    EXPECT_TRUE(program.closing());
    EXPECT_FALSE(form().isVisible());
    ASSERT_FALSE(world.tone.edges.empty());
    EXPECT_FALSE(world.tone.edges.back().on);
    EXPECT_FALSE(soundedAfter(closedAt));
    EXPECT_EQ(events.back(), "help file tavow.hlp");  // no message loop
}

// Closing the main window offers to save options changed since start-up, by its frame as by File > Exit, and
// asks once: Cancel keeps the program running, No ends it, and nothing is written without a Yes.
TEST_F(ProgramFixture, ClosingTheMainWindowOffersToSaveChangedOptions)
{
    const auto confirms = [this] {
        return std::count_if(world.boxes.shown.begin(), world.boxes.shown.end(),
                             [](const auto& box) { return box.kind == "confirm"; });
    };
    program.run({});
    form().menus().item("KeyboardCopy1")->trigger();
    for (const char* how : {"by its frame", "by File > Exit"}) {
        SCOPED_TRACE(how);
        world.boxes.shown.clear();
        world.boxes.answers = {platform::Answer::Cancel};
        if (std::string(how) == "by its frame")
            form().close();
        else
            form().menus().item("Exit1")->trigger();
        EXPECT_EQ(confirms(), 1);
        EXPECT_TRUE(form().isVisible());
        EXPECT_FALSE(program.closing());
    }
    // No ends the program without a save.
    world.boxes.shown.clear();
    world.boxes.answers = {platform::Answer::No};
    form().menus().item("Exit1")->trigger();
    EXPECT_EQ(confirms(), 1) << "Exit's closing of the window asks no more";
    EXPECT_TRUE(program.closing());
    EXPECT_FALSE(form().isVisible());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("tavow.def"))));
}

TEST_F(ProgramFixture, AnInvalidCommandLineEndsTheProgramAfterItsBox)
{
    EXPECT_EQ(program.run({"/N"}), 0);
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    EXPECT_EQ(world.boxes.shown[0].helpTopic, 6);
    EXPECT_EQ(events, (std::vector<std::string>{"help file tavow.hlp"}));  // no splash, no message loop
    EXPECT_FALSE(form().isVisible());
}

TEST_F(ProgramFixture, TheUsageRequestShowsItsBoxAndRunsOn)
{
    program.run({"/h"});
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "information");
    EXPECT_EQ(events, (std::vector<std::string>{"help file tavow.hlp", "message loop"}));
    EXPECT_TRUE(world.tone.edges.empty());
}

TEST_F(ProgramFixture, MenuTwinsRunTheSameCommands)
{
    program.run({});
    // Keyboard Copy: both marks and the flag.
    form().menus().item("KeyboardCopy2")->trigger();
    EXPECT_TRUE(checked("KeyboardCopy1"));
    EXPECT_TRUE(checked("KeyboardCopy2"));
    EXPECT_TRUE(program.records().run.KeyboardCopyOn);
    form().menus().item("KeyboardCopy1")->trigger();
    EXPECT_FALSE(checked("KeyboardCopy2"));
    EXPECT_FALSE(program.records().run.KeyboardCopyOn);

    // Help > Contents opens topic 1 of "tavow.hlp".
    events.clear();
    form().menus().item("Contents2")->trigger();
    EXPECT_EQ(world.help.topics, std::vector<int>{1});
    EXPECT_EQ(events, std::vector<std::string>{"help file tavow.hlp"});

    // The popup's Translate > Text sounds the memo.
    form().Memo1->addLine("E");
    form().menus().item("Text2")->trigger();
    EXPECT_FALSE(world.tone.edges.empty());
    EXPECT_TRUE(checked("Text1"));
}

TEST_F(ProgramFixture, ActivatingTheWindowBringsTheCodeGenerationMarksUpToDate)
{
    program.run({});
    program.records().selection.CustomSelected = 1;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form(), &activate);
    EXPECT_TRUE(checked("StandardCustomSelection1"));
    EXPECT_TRUE(checked("StandardCustomSelection2"));
    EXPECT_FALSE(checked("StandardGroupSelection1"));
}

// The run as the user starts it from the window, at the start-up timing (3 and 13 wpm: dot 79 ms, dash 237,
// element pause 79, character gap 2735, word gap 4103), with Pause and Start clicked on the window's buttons at
// exact virtual times. Marks are (start, length) in ms.
TEST_F(ProgramFixture, TheWindowsRunSoundsItsTimelineAndPausesOnItsButtons)
{
    using Marks = std::vector<std::pair<long, long>>;
    struct Case {
        const char* name;
        double pauseAtMs;  // 0: no pause
        double startAtMs;
        Marks marks;
    };
    const Case cases[] = {
        {"A B, a space and C",
         0,
         0,
         {{0, 79},
          {158, 237},
          {3209, 237},
          {3525, 79},
          {3683, 79},
          {3841, 79},
          {10837, 237},
          {11153, 79},
          {11311, 237},
          {11627, 79}}},
        // Pause inside A's dash: the tone stops at the click; after Start the dash's wait has run out, so the
        // run goes on with the pause after the dash and the character gap.
        {"paused during a dash",
         300,
         2000,
         {{0, 79},
          {158, 142},
          {4814, 237},
          {5130, 79},
          {5288, 79},
          {5446, 79},
          {12442, 237},
          {12758, 79},
          {12916, 237},
          {13232, 79}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeWorld w;
        Shutdown sd{w.clock, w.tone};
        platform::Services s{sd.clock(), w.pump, sd.tone(), w.boxes, w.files, w.help, w.shell, w.printer};
        test::FakeDisplayDialogs d;
        Program p{s, sd, d, hooks()};
        QFile f(dir.filePath("SPACE.TXT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("AB C\r\n");
        f.close();
        bool pausedView = false;
        if (c.pauseAtMs > 0) {
            w.pump.atMs(c.pauseAtMs, [&] { QTest::mouseClick(p.mainForm()->PauseBitBtn, Qt::LeftButton); });
            w.pump.atMs(c.startAtMs, [&] {
                pausedView = p.mainForm()->StartBitBtn->isEnabled() && !p.mainForm()->PauseBitBtn->isEnabled();
                QTest::mouseClick(p.mainForm()->StartBitBtn, Qt::LeftButton);
            });
        }
        p.run({f.fileName().toStdString()});

        Marks marks;
        for (const auto& m : w.tone.marks())
            marks.emplace_back(std::lround(m.startMs), std::lround(m.lengthMs));
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(pausedView, c.pauseAtMs > 0);
        EXPECT_EQ(p.mainForm()->memoWholeText(), "AB C\n");
        EXPECT_EQ(p.mainForm()->Panel4->caption(), "TAVO");
    }
}

TEST_F(ProgramFixture, ARunWithKeyboardCopyIsScoredIntoTheUsersHistory)
{
    program.run({});
    form().menus().item("KeyboardCopy1")->trigger();
    form().Memo1->setPlainText(QStringLiteral("EE"));
    sessions::TKBForm& copy = *program.keyboardCopyWindow();
    world.pump.atMs(100, [&copy] { copy.CpyWithKBMemo->insertPlainText(QStringLiteral("E")); });
    program.Text1Click();

    ASSERT_NE(program.copyScoring()->scoreWindow(), nullptr);
    EXPECT_TRUE(program.copyScoring()->scoreWindow()->isVisible());
    EXPECT_EQ(program.copyScoring()->scoreWindow()->AccuracyLabel->text(), QStringLiteral("Accuracy 50.0 %"));
    const QString history = sessions::DefaultCopyHistoryPath();
    EXPECT_TRUE(history.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + u'/')) << history.toStdString();
    EXPECT_TRUE(QFile::exists(history));
    EXPECT_TRUE(copy.ScoreCopy1->isEnabled());
    EXPECT_TRUE(copy.CopyHistory1->isEnabled());

    // The next lesson goes to the program's own Custom Selection dialog.
    sessions::TCopyScoreForm& score = *program.copyScoring()->scoreWindow();
    score.Buttons->PractiseBtn->click();
    EXPECT_TRUE(program.customSelectionDialog()->isVisible());
    EXPECT_EQ(program.records().selection.CustomSet, records::CharSet().set('e'));
}

// Practise Weak Characters proposes the next lesson in the Custom Selection dialog. Cancel gives back the
// user's own selection, even after the user has been to another window and back; with "Generate Barred
// Characters Only" in force the user is told that New would ignore the proposal, and OK switches to it.
TEST_F(ProgramFixture, PractiseWeakCharactersIsAProposalThatCancelTakesBack)
{
    const QString history = sessions::DefaultCopyHistoryPath();
    QFile::remove(history);
    struct Forget {
        QString file;
        ~Forget() { QFile::remove(file); }  // no weak characters left for the other tests
    } forget{history};
    program.run({});
    form().menus().item("KeyboardCopy1")->trigger();
    form().Memo1->setPlainText(QStringLiteral("MQM"));
    sessions::TKBForm& copy = *program.keyboardCopyWindow();
    world.pump.atMs(100, [&copy] { copy.CpyWithKBMemo->insertPlainText(QStringLiteral("NMN")); });
    program.Text1Click();  // M copied wrong twice, Q once
    sessions::TCopyScoreForm& score = *program.copyScoring()->scoreWindow();
    score.Buttons->CountSpin->setValue(2);

    // The user's own selection: K and R, and the barred A alone.
    selection::TCustomSelectForm& custom = *program.customSelectionDialog();
    selection::TBarChrFrm& barred = *program.barredCharactersDialog();
    const auto customBox = [&custom](std::uint8_t code) {
        return custom.CustomChkBox[static_cast<std::size_t>(*records::CustomBoxIndex(code))];
    };
    custom.Open();
    customBox('k')->click();
    customBox('r')->click();
    custom.OKBitBtn->click();
    barred.Open();
    barred.BCCheckBox[records::BoxA]->click();
    barred.GenerateBarredCharactersOnly->trigger();
    barred.OKBitBtn->click();
    const records::CharacterSelection own = program.records().selection;
    ASSERT_EQ(own.BarredOnly, 1);
    world.boxes.shown.clear();

    score.Buttons->PractiseBtn->click();
    EXPECT_TRUE(custom.isVisible());
    EXPECT_EQ(program.records().selection.CustomSet, records::CharSet().set('m').set('q'));
    EXPECT_TRUE(custom.GenerateCustomCharactersOnly->isChecked());
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].text, selection::TCustomSelectForm::kProposedOverBarredOnly);

    // To the main window and back, then Cancel: the user's own selection, every box and flag.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&custom, &activate);
    custom.CancelBitBtn->click();
    EXPECT_FALSE(custom.isVisible());
    EXPECT_EQ(program.records().selection, own);
    EXPECT_TRUE(customBox('k')->isChecked());
    EXPECT_TRUE(customBox('r')->isChecked());
    EXPECT_FALSE(customBox('m')->isChecked());
    EXPECT_FALSE(custom.GenerateCustomCharactersOnly->isChecked());

    // Proposed again and taken with OK: the next lesson holds the weak characters alone.
    score.Buttons->PractiseBtn->click();
    custom.OKBitBtn->click();
    const records::CharacterSelection& now = program.records().selection;
    EXPECT_EQ(now.BarredOnly, 0);
    EXPECT_FALSE(barred.GenerateBarredCharactersOnly->isChecked());
    records::TextBuffer next;
    selection::RandomTextGenerator(now, "Courier").GenerateRandomText(2024, next);
    EXPECT_EQ(QString::fromStdString(next.Lines[0]).remove(u'm').remove(u'q').remove(u' '), QString()) << next.Lines[0];
}

TEST(ShutdownSwitch, PassesThroughUntilThrownThenSilencesAndEndsEveryWait)
{
    test::VirtualClock clock;
    test::RecordingTone tone(clock);
    Shutdown shutdown(clock, tone);
    clock.advanceBy(1.0);
    EXPECT_EQ(shutdown.clock().now(), 1.0);
    shutdown.tone().toneOn(600, 1.0);
    EXPECT_EQ(shutdown.tone().latency(), tone.latency());

    shutdown.shut();
    ASSERT_EQ(tone.edges.size(), 2u);
    EXPECT_FALSE(tone.edges.back().on);
    shutdown.tone().toneOn(600, 2.0);
    shutdown.tone().toneOff(2.0);
    EXPECT_EQ(tone.edges.size(), 2u);
    // Any deadline taken from one reading has passed at the next, however long the wait (2^31 ms at most).
    const double deadline = shutdown.clock().now() + 2147483.647;
    EXPECT_GT(shutdown.clock().now(), deadline);
}

}  // namespace
}  // namespace tavo::mainwindow
