#include "sessions/CopyScoring.h"

#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"
#include "records/TextBuffer.h"
#include "sessions/CopyHistory.h"
#include "sessions/CopyHistoryForm.h"
#include "sessions/CopyScoreForm.h"
#include "sessions/KBForm.h"
#include "sessions/KeyboardCopyRun.h"
#include "sessions/KeyboardTestDoubles.h"
#include "sessions/PractiseBar.h"
#include "sessions/TextRun.h"
#include "selection/CustomSelectForm.h"
#include "selection/RandomText.h"
#include "selection/SelectionTestDoubles.h"
#include "records/SelectionBoxRules.h"
#include "support/FakeServices.h"
#include "support/FontSets.h"
#include "support/LayoutChecks.h"

#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QChartView>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tavo::sessions {
namespace {

using Window = RunView::Window;

// A text run with Options > Keyboard Copy checked, the real Keyboard Copy window, and copy scoring wired to
// both as the program wires them, with its history in a temporary folder.
class CopyScoringTest : public ::testing::Test, protected kbtest::KeyboardCopyRun {
protected:
    CopyScoringTest()
    {
        copy.setScoringHooks([this] { scoring.ScoreCopyClick(); }, [this] { scoring.CopyHistoryClick(); });
    }

    // Types `text` at the end of the copy at `ms` into the run.
    void typeAt(double ms, const QString& text)
    {
        world.pump.atMs(ms, [this, text] {
            copy.CpyWithKBMemo->moveCursor(QTextCursor::End);
            copy.CpyWithKBMemo->insertPlainText(text);
        });
    }
    // Translate > Text as the program runs it: the run, then scoring at its end.
    void runText(const QString& text)
    {
        view.memo.setPlainText(text);
        textRun.Text1Click();
        scoring.RunEnded();
    }
    std::vector<HistoryEntry> saved()
    {
        CopyHistory file(historyPath(), [this] { return now; });
        file.load();
        return file.entries();
    }
    // Two weeks of practice scored, fewer mistakes each day, a wrong character or a missed one in turn; then a run
    // copied with three mistakes, scored, and the history opened.
    void scoreTwoWeeksAndARun()
    {
        const char* lessons[] = {"KMRSU", "QXZ5.", "PARIS"};
        for (int day = 0; day < 14; ++day) {
            QString sent, copied;
            for (int g = 0; g < 10; ++g) {
                const QString group = QString::fromLatin1(lessons[(day + g) % 3]);
                sent += group + u' ';
                if (g >= 7 - day / 2)
                    copied += group + u' ';
                else if (g % 2 == 0)
                    copied += group.left(3) + u'H' + group.mid(4) + u' ';
                else
                    copied += group.left(2) + group.mid(3) + u' ';
            }
            now = now.addDays(1);
            history.record(HistoryEntryOf(*ScoreCopy(sent.toStdString(), copied), now));
        }
        scoring.setCustomSelection([](const std::vector<std::uint8_t>&) {});
        now = now.addDays(1);
        typeAt(100, QStringLiteral("KMRSU QXZ5, PARIS KMRSU\nQXZS. PARIS KMRU QXZ5. PARIS"));
        runText(QStringLiteral("KMRSU QXZ5. PARIS KMRSU\nQXZ5. PARIS KMRSU QXZ5. PARIS"));
        copy.CopyHistory1->trigger();
    }
    QString historyPath() const { return home.filePath(QStringLiteral("copy-history.json")); }

    QTemporaryDir home;
    QDateTime now = QDateTime::fromString(QStringLiteral("2025-05-06T19:30:00+02:00"), Qt::ISODate);
    CopyHistory history{historyPath(), [this] { return now; }};
    CopyScoring scoring{textRun, copy, history, world.boxes, world.help, [this] { return now; }};
};

TEST_F(CopyScoringTest, TheCopyIsScoredWhenTheRunEndsAndAgainOnRequest)
{
    typeAt(100, QStringLiteral("paris pars"));
    runText(QStringLiteral("PARIS PARIS"));

    TCopyScoreForm* w = scoring.scoreWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->AccuracyLabel->text(), QStringLiteral("Accuracy 90.0 %"));
    EXPECT_EQ(w->AboutLabel->text(), QStringLiteral("The run finished: 10 characters sent."));
    EXPECT_EQ(w->CharacterTable->item(0, 0)->text(), QStringLiteral("I")) << "the weakest first";
    EXPECT_EQ(w->CharacterTable->item(0, 3)->text(), QStringLiteral("1")) << "missed";
    // The marks are explained in words beside their colours, and a screen reader is told each difference.
    EXPECT_TRUE(w->AlignmentView->toPlainText().startsWith(
        QStringLiteral("Marks: x copied wrong, - missed, + typed but not sent\n")));
    EXPECT_EQ(w->AlignmentView->accessibleDescription(), QStringLiteral("Line 1: I missed."));
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(saved()[0].totals, (CopyTotals{10, 9, 9, 1, 0, 0}));

    // The copier catches up after the end and asks again: the run's entry is replaced, not added to.
    copy.CpyWithKBMemo->setPlainText(QStringLiteral("PARIS PARIS"));
    const QDateTime firstScored = now;
    now = now.addSecs(40);
    ASSERT_TRUE(copy.ScoreCopy1->isEnabled());
    copy.ScoreCopy1->trigger();
    EXPECT_EQ(w->AccuracyLabel->text(), QStringLiteral("Accuracy 100.0 %"));
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(saved()[0].time, firstScored);
    EXPECT_EQ(saved()[0].totals.correct, 10);

    // The next run is a new entry.
    typeAt(100, QStringLiteral("E"));
    runText(QStringLiteral("E"));
    EXPECT_EQ(saved().size(), 2u);
    EXPECT_TRUE(world.boxes.shown.empty());
}

// A run sent for copying (Options > Keyboard Copy checked, as a course lesson checks it) shows the learner no
// answers: the main window's memo stays covered and echoes nothing while the text sounds, and shows the whole
// text once the copy is scored. A run without the Keyboard Copy window echoes each character as it sounds.
TEST_F(CopyScoringTest, ARunSentForCopyingShowsItsTextOnlyOnceTheCopyIsScored)
{
    struct Seen {
        QString memo;
        bool shown = false;
    };
    const auto seenAt = [this](double ms, Seen& seen) {
        world.pump.atMs(ms, [this, &seen] {
            seen.memo = view.memo.toPlainText();
            seen.shown = view.memoVisible && !view.blankVisible;
        });
    };
    const QString text = QStringLiteral("PARIS PARIS");
    for (bool copying : {true, false}) {
        SCOPED_TRACE(copying);
        run.KeyboardCopyOn = copying;
        if (!copying)
            copy.close();
        const double start = world.clock.now() * 1000;
        Seen early, late;
        seenAt(start + 4000, early);  // the first characters have sounded
        seenAt(start + 14000, late);
        if (copying)
            typeAt(start + 1000, QStringLiteral("PARIS PARIS"));
        view.memo.setPlainText(text);
        textRun.Text1Click();
        EXPECT_EQ(textRun.sentText().forCopying, copying);
        if (copying) {
            EXPECT_FALSE(early.memo.contains(u'P')) << early.memo.toStdString();
            EXPECT_FALSE(late.memo.contains(u'P')) << late.memo.toStdString();
            EXPECT_FALSE(early.shown || late.shown);
            // Ended, not yet scored: the memo holds the text again, still covered.
            EXPECT_FALSE(view.memoVisible && !view.blankVisible);
            EXPECT_EQ(view.memo.toPlainText().trimmed(), text);
            scoring.RunEnded();
            ASSERT_NE(scoring.scoreWindow(), nullptr);
            EXPECT_TRUE(view.memoVisible);
            EXPECT_FALSE(view.blankVisible);
        } else {
            EXPECT_TRUE(early.shown);
            EXPECT_TRUE(early.memo.startsWith(u'P')) << early.memo.toStdString();
            EXPECT_GT(late.memo.size(), early.memo.size());
            EXPECT_TRUE(view.memoVisible && !view.blankVisible);
        }
        EXPECT_EQ(view.memo.toPlainText().trimmed(), text);
    }
}

// Cancelled, a run sent for copying keeps its text covered as well, until its part of a copy is scored; a copy
// with nothing typed is not scored and leaves it covered.
TEST_F(CopyScoringTest, ACancelledOrUncopiedRunSentForCopyingStaysCovered)
{
    world.pump.atMs(4000, [this] { textRun.CancelBitBtnClick(); });
    runText(QStringLiteral("PARIS PARIS"));
    EXPECT_TRUE(textRun.sentText().cancelled);
    EXPECT_TRUE(view.blankVisible);
    EXPECT_EQ(view.memo.toPlainText().trimmed(), QStringLiteral("PARIS PARIS"));
    ASSERT_EQ(world.boxes.shown.size(), 1u);  // nothing typed: nothing scored
    EXPECT_EQ(scoring.scoreWindow(), nullptr);

    copy.CpyWithKBMemo->setPlainText(QStringLiteral("PA"));
    copy.ScoreCopy1->trigger();
    ASSERT_NE(scoring.scoreWindow(), nullptr);
    EXPECT_FALSE(view.blankVisible);
    EXPECT_TRUE(view.memoVisible);
}

// With Screen Reader Speech on, the score is also said as the window shows it; off, the label is read as shown.
TEST_F(CopyScoringTest, TheScoreIsSaidToAScreenReaderOnlyWhenAsked)
{
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        scoring.setAnnounceScores(on);
        typeAt(world.clock.now() * 1000 + 100, QStringLiteral("paris pars"));
        runText(QStringLiteral("PARIS PARIS"));
        ASSERT_NE(scoring.scoreWindow(), nullptr);
        EXPECT_EQ(scoring.scoreWindow()->AccuracyLabel->accessibleName(),
                  on ? QStringLiteral("Accuracy 90.0 %. Sent 10, right 9, missed 1, wrong 0, extra 0.") : QString());
    }
}

// The text sent is what the run passed to the senders: exactly what sounded, up to the cancel.
TEST_F(CopyScoringTest, ACancelledRunIsScoredUpToWhereItStopped)
{
    // At 3 wpm a character gap is 2.7 s: the third E sounds from 7286 ms, and the cancel comes during it.
    world.pump.atMs(7300, [this] { textRun.CancelBitBtnClick(); });
    typeAt(1700, QStringLiteral("EE"));
    runText(QStringLiteral("EEEEEEEE EEEEEEEE"));

    const SentText& sent = textRun.sentText();
    EXPECT_TRUE(sent.cancelled);
    EXPECT_TRUE(sent.ended);
    const auto sounded = static_cast<long>(world.tone.marks().size());
    EXPECT_EQ(sounded, 3) << "the character under way when Cancel came sounds whole";
    EXPECT_EQ(std::count(sent.codes.begin(), sent.codes.end(), 'E'), sounded);
    ASSERT_NE(scoring.scoreWindow(), nullptr);
    EXPECT_EQ(scoring.scoreWindow()->AboutLabel->text(),
              QStringLiteral("The run was cancelled after %1 characters.").arg(sounded));
}

TEST_F(CopyScoringTest, NothingIsScoredWithoutACopyOrATextSent)
{
    copy.ScoreCopy1->trigger();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "information");
    EXPECT_NE(world.boxes.shown[0].text.find("No text has been sent yet"), std::string::npos);

    runText(QStringLiteral("PARIS"));  // nothing typed
    run.KeyboardCopyOn = false;
    copy.close();
    typeAt(100, QStringLiteral("PARIS"));
    runText(QStringLiteral("PARIS"));  // the window was closed
    EXPECT_EQ(scoring.scoreWindow(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
}

// A run that ends with nothing typed in the open Keyboard Copy window, and Score Copy on an empty copy, say that
// there is nothing to score.
TEST_F(CopyScoringTest, AnEmptyCopyIsNotScoredAndTheUserIsTold)
{
    runText(QStringLiteral("PARIS"));
    copy.CpyWithKBMemo->setPlainText(QStringLiteral(" \n "));
    copy.ScoreCopy1->trigger();
    ASSERT_EQ(world.boxes.shown.size(), 2u);
    for (const auto& box : world.boxes.shown) {
        EXPECT_EQ(box.kind, "information");
        EXPECT_EQ(box.text, "Nothing has been typed in the Keyboard Copy window: there is no copy to score. Type "
                            "there what you hear while the text sounds.");
    }
    EXPECT_EQ(scoring.scoreWindow(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
}

// The copy is scored as typed: a no-break space is a character that was not sent, not a word gap.
TEST_F(CopyScoringTest, ANoBreakSpaceInTheCopyIsScoredAsTyped)
{
    typeAt(100, QStringLiteral("PARIS\u00A0PARIS"));
    runText(QStringLiteral("PARIS PARIS"));
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(saved()[0].totals.sent, 10);
    EXPECT_EQ(saved()[0].totals.correct, 10);
    EXPECT_EQ(saved()[0].totals.extra, 1);
}

// The Keyboard Copy window stays on top of every other window. The windows that scoring opens while it is
// shown stay on top too, so that they come in front of it; once it is closed, they are ordinary windows
// again.
TEST_F(CopyScoringTest, TheScoreAndTheHistoryComeInFrontOfTheKeyboardCopyWindow)
{
    typeAt(100, QStringLiteral("PARIS"));
    runText(QStringLiteral("PARIS"));
    ASSERT_TRUE(copy.isVisible());
    ASSERT_TRUE(copy.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    TCopyScoreForm* score = scoring.scoreWindow();
    ASSERT_NE(score, nullptr);
    auto staysOnTop = [](QWidget* w) {
        return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
               w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    EXPECT_TRUE(score->isVisible());
    EXPECT_TRUE(staysOnTop(score));
    EXPECT_TRUE(QTest::qWaitForWindowActive(score));

    copy.CopyHistory1->trigger();
    TCopyHistoryForm* plot = scoring.historyWindow();
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(staysOnTop(plot));
    EXPECT_TRUE(QTest::qWaitForWindowActive(plot));
    EXPECT_TRUE(score->isVisible()) << "the window system was told, the window was not made anew";

    // Closed, the Keyboard Copy window covers nothing: shown again, the score and the history are ordinary
    // windows.
    copy.close();
    copy.ScoreCopy1->trigger();
    copy.CopyHistory1->trigger();
    QCoreApplication::processEvents();  // the activations that the window system reports
    for (QWidget* w : {static_cast<QWidget*>(score), static_cast<QWidget*>(plot)}) {
        EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    }
    EXPECT_TRUE(plot->isActiveWindow());

    // The Keyboard Copy window shown again by the next run, the user activates the score: it comes in front.
    copy.showAndRaise();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&copy));
    EXPECT_FALSE(staysOnTop(score));
    score->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(score));
    EXPECT_TRUE(staysOnTop(score));
}

// The accuracy plot marks every scored copy, the first one too, whatever its score.
TEST_F(CopyScoringTest, TheAccuracyPlotMarksASingleScoredCopy)
{
    for (const char* copied : {"PARIS PARIS", "PARIS PAR", "PAR"}) {
        SCOPED_TRACE(copied);
        QTemporaryDir folder;
        CopyHistory one{folder.filePath(QStringLiteral("h.json")), [this] { return now; }};
        one.record(HistoryEntryOf(*ScoreCopy("PARIS PARIS", QString::fromLatin1(copied)), now));
        TCopyHistoryForm plot{world.help};
        plot.showHistory(one.data());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
        const QImage image = plot.AccuracyChart->grab().toImage();
        if (const char* dir = std::getenv("TAVO_SCREENSHOT_DIR"))
            image.save(QString::fromLocal8Bit(dir) + "/one-" + QString::number(std::strlen(copied)) + ".png");
        int marked = 0;  // pixels in the series' blue, or nearly (the marker's edge is smoothed)
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                marked += c.red() < 90 && c.green() < 90 && c.blue() > 150 ? 1 : 0;
            }
        }
        EXPECT_GE(marked, 12) << "pixels of the marker";
    }
}

TEST(KBFormScoringItems, AreDisabledUntilScoringIsWired)
{
    test::FakeWorld world;
    records::CodeAttributes timing;
    engine::CodeEngine engine{world.clock, world.pump, world.tone, timing};
    kbtest::ScriptedFonts fonts;
    kbtest::ScriptedColors colors;
    TKBForm copy{world.services, engine, fonts, colors};
    EXPECT_FALSE(copy.ScoreCopy1->isEnabled());
    EXPECT_FALSE(copy.CopyHistory1->isEnabled());
    EXPECT_EQ(copy.PopupMenu1->actions().last(), copy.CopyHistory1) << "after the window's own items";
}

// The next lesson: exactly the weakest characters ticked in the Custom Selection dialog, which opens on them
// for OK; File > New then draws from them.
TEST_F(CopyScoringTest, PractiseTicksExactlyTheWeakestInTheCustomSelection)
{
    selection::FakeItems items;
    selection::TCustomSelectForm custom{selection, engine, world.boxes, world.help, items};
    custom.setCustomBox(*records::CustomBoxIndex('a'), true);  // a selection of the user's own
    typeAt(100, QStringLiteral("KNK MMM"));
    runText(QStringLiteral("KMK MQM"));  // M copied as N once in three, Q as M: the two weakest

    TCopyScoreForm* w = scoring.scoreWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Buttons->PractiseBtn->isEnabled()) << "no dialog to tick yet";
    scoring.setCustomSelection([&custom](const std::vector<std::uint8_t>& codes) { custom.ProposeBoxes(codes); });
    ASSERT_TRUE(w->Buttons->PractiseBtn->isEnabled());
    w->Buttons->CountSpin->setValue(2);
    w->Buttons->PractiseBtn->click();

    EXPECT_TRUE(custom.isVisible());
    std::vector<std::uint8_t> ticked;
    for (int i = 0; i < records::CustomSelectionBoxes::kCustomBoxCount; ++i)
        if (custom.customBox(i))
            ticked.push_back(records::CustomBoxCode(i));
    EXPECT_EQ(ticked, (std::vector<std::uint8_t>{'m', 'q'}));
    EXPECT_TRUE(items.itemChecked(records::CodeGenerationItem::CustomSelection));

    custom.OKBitBtn->click();
    EXPECT_FALSE(custom.isVisible());
    records::TextBuffer lesson;
    selection::RandomTextGenerator(selection, "Courier").GenerateRandomText(12345, lesson);
    EXPECT_EQ(QString::fromStdString(lesson.Lines[0]).remove(u'm').remove(u'q').remove(u' '), QString());

    // With fewer weak characters than asked for, only those; with none, a message and no dialog.
    custom.hide();
    w->Buttons->CountSpin->setValue(10);
    w->Buttons->PractiseBtn->click();
    EXPECT_TRUE(custom.isVisible());
    EXPECT_EQ(selection.CustomSet.count(), 2u);
}

// The proposal is the dialog's to confirm: Cancel gives back the user's own ticks and flags, even after the
// user has been to another window and back, or has asked for a proposal twice.
TEST_F(CopyScoringTest, CancelAfterPractiseGivesBackTheUsersOwnTicks)
{
    selection::FakeItems items;
    selection::TCustomSelectForm custom{selection, engine, world.boxes, world.help, items};
    scoring.setCustomSelection([&custom](const std::vector<std::uint8_t>& codes) { custom.ProposeBoxes(codes); });
    custom.Open();
    custom.setCustomBox(*records::CustomBoxIndex('a'), true);
    custom.setCustomBox(*records::CustomBoxIndex(records::ProsignAR), true);
    custom.OKBitBtn->click();
    const records::CharacterSelection own = selection;
    typeAt(100, QStringLiteral("KNK MMM"));
    runText(QStringLiteral("KMK MQM"));
    TCopyScoreForm& w = *scoring.scoreWindow();

    w.Buttons->CountSpin->setValue(1);
    w.Buttons->PractiseBtn->click();
    EXPECT_EQ(selection.CustomSet, records::CharSet().set('q'));
    w.Buttons->CountSpin->setValue(2);
    w.Buttons->PractiseBtn->click();  // asked again, with the dialog still open
    EXPECT_EQ(selection.CustomSet, records::CharSet().set('m').set('q'));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&custom, &activate);  // back from the main window
    custom.CancelBitBtn->click();

    EXPECT_EQ(selection, own);
    for (int i = 0; i < records::CustomSelectionBoxes::kCustomBoxCount; ++i)
        EXPECT_EQ(custom.customBox(i), own.CustomSet.test(records::CustomBoxCode(i))) << i;
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(CopyScoringTest, PractiseWithNothingWeakSaysSo)
{
    bool proposed = false;
    scoring.setCustomSelection([&proposed](const std::vector<std::uint8_t>&) { proposed = true; });
    typeAt(100, QStringLiteral("PARIS"));
    runText(QStringLiteral("PARIS"));
    scoring.scoreWindow()->Buttons->PractiseBtn->click();
    EXPECT_FALSE(proposed);
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_NE(world.boxes.shown[0].text.find("nothing to practise"), std::string::npos);
}

// With TAVO_SCREENSHOT_DIR set, the score and history windows are saved as copy-score.png and
// copy-history.png there.
TEST_F(CopyScoringTest, TheWindowsShowAScoreAndItsHistory)
{
    scoreTwoWeeksAndARun();

    TCopyScoreForm* score = scoring.scoreWindow();
    TCopyHistoryForm* plot = scoring.historyWindow();
    ASSERT_NE(score, nullptr);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(score->AccuracyLabel->text(), QStringLiteral("Accuracy 93.3 %"));
    EXPECT_EQ(plot->AccuracySeries->count(), 15);
    EXPECT_NEAR(plot->AccuracySeries->at(14).y(), 100.0 * 42 / 45, 1e-9);
    EXPECT_GT(plot->ErrorRates->count(), 0);
    if (const char* dir = std::getenv("TAVO_SCREENSHOT_DIR")) {
        EXPECT_TRUE(score->grab().save(QString::fromLocal8Bit(dir) + "/copy-score.png"));
        EXPECT_TRUE(plot->grab().save(QString::fromLocal8Bit(dir) + "/copy-history.png"));
    }
}

// Copies older than those kept in full are counted in the history window's summary line, not lost from it.
TEST_F(CopyScoringTest, TheHistoryWindowCountsTheCopiesKeptAsTotals)
{
    HistoryData data;
    HistorySummary older;
    older.fromMonth = 2024 * 12;
    older.toMonth = 2024 * 12 + 5;
    older.copies = 37;
    older.totals = {100, 90, 80, 10, 0, 10};
    data.summaries.push_back(older);
    data.entries.push_back(HistoryEntryOf(*ScoreCopy("PARIS\n", QStringLiteral("PARIS")), now));
    QFile file(historyPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CopyHistoryBytes(data));
    file.close();

    copy.CopyHistory1->trigger();
    TCopyHistoryForm* plot = scoring.historyWindow();
    ASSERT_NE(plot, nullptr);
    const QString text = plot->SummaryLabel->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Scored copies: 1,"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("37 copies"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("monthly totals: accuracy 80.0 %"))) << text.toStdString();
    EXPECT_EQ(plot->AccuracySeries->count(), 1);
}

// The Keyboard Copy window with a copy typed, the score of a run and two weeks of history show every text whole.
TEST_F(CopyScoringTest, NoTextIsClippedInTheCopyWindows)
{
    scoreTwoWeeksAndARun();
    copy.showAndRaise();
    TCopyScoreForm* score = scoring.scoreWindow();
    TCopyHistoryForm* plot = scoring.historyWindow();
    ASSERT_NE(score, nullptr);
    ASSERT_NE(plot, nullptr);
    ASSERT_GT(score->CharacterTable->rowCount(), 0);
    QApplication::processEvents();
    for (const QWidget* window :
         {static_cast<QWidget*>(&copy), static_cast<QWidget*>(score), static_cast<QWidget*>(plot)}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_EQ(test::ClippedText(*window), std::vector<std::string>{});
    }
}

// The same under every font set the tests know that the machine has.
TEST(FontSets, NoTextIsClippedInTheCopyWindowsUnderEverySet)
{
    EXPECT_GE(test::RunUnderEveryFontSet(QStringLiteral("CopyScoringTest.NoTextIsClippedInTheCopyWindows")), 2);
}

}  // namespace
}  // namespace tavo::sessions
