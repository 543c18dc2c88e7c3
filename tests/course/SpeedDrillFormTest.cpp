/*
 * Tests the speed drill window on a fake world with virtual time. FakeWorld supplies the clock,
 * event pump, tone, message boxes and help, and the CodeEngine sounds through them. Sources feeds
 * the settings file, the word lists, a fixed seed and a session clock that moves on one minute per
 * call. Tests schedule typed answers on the pump at virtual seconds, press Start, then pump events
 * until the run stops. They then check the feedback, buttons, kept history record, table, plot and
 * settings file.
 */
#include "course/SpeedDrillForm.h"

#include "course/SpeedDrillHistory.h"
#include "course/SpeedDrillPlot.h"
#include "engine/CodeEngine.h"
#include "records/CodeAttributes.h"
#include "support/FakeServices.h"
#include "support/LayoutChecks.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::course {
namespace {

// The window on virtual time, with its history and configuration in a temporary folder and word lists the test
// gives.
class SpeedDrillFormTest : public ::testing::Test {
protected:
    // The user's speeds are 20 and 20 wpm, and the live timing starts as a copy of them. A later
    // check compares Live back against user.
    SpeedDrillFormTest()
    {
        records::Update_Code_Attributes(20, 20, user, timing.DurationsEdited);
        user.CodeSpeed = 20;
        user.CharSpeed = 20;
        timing.Live = user;
    }

    TSpeedDrillForm::Sources sources()
    {
        TSpeedDrillForm::Sources s;
        // Each call opens a new QSettings on the temporary configuration file.
        s.settings = [this] { return std::make_unique<QSettings>(configPath(), QSettings::IniFormat); };
        // The words file name gets the words list; any other name gets the abbreviations.
        s.words = [this](const char* file) { return std::string(file) == kWordsFile ? words : abbreviations; };
        s.seed = [] { return 1u; };
        // Each call moves the counter on, so the first session is dated 10:01 and each later one a
        // minute after the last.
        s.now = [this] { return QDateTime(QDate(2026, 12, 13), QTime(10, 0)).addSecs(60 * ++sessionsDated); };
        return s;
    }
    std::unique_ptr<TSpeedDrillForm> makeForm()
    {
        auto form = std::make_unique<TSpeedDrillForm>(world.services, engine, timing, history, sources());
        form->show();
        return form;
    }
    QString configPath() const { return dir.filePath(QStringLiteral("zarelo.conf")); }
    // Types `text` into the answer field and presses Enter at virtual time `t`.
    void typeAt(double t, TSpeedDrillForm& form, const char* text)
    {
        // The lambda holds the form by reference, so the form must outlive the scheduled event.
        // Every test pumps to the end before its form goes away.
        world.pump.at(t, [&form, text] {
            QTest::keyClicks(form.AnswerEdit, QString::fromLatin1(text));
            QTest::keyClick(form.AnswerEdit, Qt::Key_Return);
        });
    }
    void runToEnd(TSpeedDrillForm& form)
    {
        // Pumps at most 1000 events, so a session that never ends fails the assertion instead of
        // hanging.
        for (int events = 0; form.run().running() && events < 1000; ++events)
            world.pump.waitForEvent();
        ASSERT_FALSE(form.run().running());
    }
    const test::FakeBoxes::Shown* lastBox() const
    {
        // Returns null when no box has been shown. Callers check for null or stream the text only
        // after a failed emptiness check.
        return world.boxes.shown.empty() ? nullptr : &world.boxes.shown.back();
    }

    QTemporaryDir dir;
    test::FakeWorld world;
    records::CodeAttributes user;
    records::TimingState timing;
    // Declared after world and timing, which it takes, so those are constructed first.
    engine::CodeEngine engine{world.clock, world.pump, world.tone, timing.Live};
    SpeedDrillHistory history{dir.filePath(QStringLiteral("speed-drill.json")), [] { return QDateTime(); }};
    // Each list holds one word and an empty message, so every item is ME or CQ.
    DrillWordList words{{"ME"}, {}};
    DrillWordList abbreviations{{"CQ"}, {}};
    int sessionsDated = 0;
};

TEST_F(SpeedDrillFormTest, ASessionTypedInTheWindowIsScoredKeptPlottedAndListed)
{
    auto form = makeForm();
    // Three items, with the speed stepping 2 wpm per answer.
    form->ItemsEdit->setValue(3);
    form->StepEdit->setValue(2);
    form->ListBox->setCurrentIndex(form->ListBox->findText(QStringLiteral("Words")));
    // Each item (M E) sounds in well under a second; the next comes 1 s after a right answer, 2.5 s after a
    // wrong one.
    typeAt(3.0, *form, "me");
    typeAt(8.0, *form, "mi");
    std::string feedbackAfterWrong;
    world.pump.at(8.5, [&] { feedbackAfterWrong = form->FeedbackLabel->text().toStdString(); });
    typeAt(14.0, *form, "ME");
    form->StartClick();
    EXPECT_TRUE(form->StopButton->isEnabled());
    EXPECT_FALSE(form->StartButton->isEnabled());
    EXPECT_FALSE(form->ItemsEdit->isEnabled()) << "the settings hold while a session runs";
    runToEnd(*form);

    // The speeds go 20, then up the step to 22 after the right answer, then back down to 20 after
    // the wrong one. The final right answer lifts endWpm to 22.
    EXPECT_EQ(feedbackAfterWrong, "Wrong: it was ME (you typed \"mi\"). Next at 20 wpm.");
    EXPECT_TRUE(form->StartButton->isEnabled());
    // The live timing is back at the user's speeds once the session ends.
    EXPECT_EQ(timing.Live, user);
    // No box was shown. lastBox() is dereferenced only when this check fails, which is when a box
    // exists.
    EXPECT_TRUE(world.boxes.shown.empty()) << lastBox()->text;
    ASSERT_EQ(history.sessions().size(), 1u);
    const SpeedDrillRecord kept = history.sessions().front();
    EXPECT_EQ(kept.items, 3);
    EXPECT_EQ(kept.right, 2);
    EXPECT_EQ(kept.score, 20 + 20) << "right at 20, wrong at 22, right at 20";
    EXPECT_EQ(kept.bestWpm, 20);
    EXPECT_EQ(kept.startWpm, 20);
    EXPECT_EQ(kept.endWpm, 22);
    EXPECT_EQ(kept.stepWpm, 2);
    EXPECT_EQ(kept.list, "words");
    EXPECT_TRUE(QFile::exists(history.path()));

    ASSERT_EQ(form->Table->rowCount(), 1);
    QStringList row;
    for (int c = 0; c < form->Table->columnCount(); ++c)
        row << form->Table->item(0, c)->text();
    // The columns are session number, time, best speed, score, right out of items, and list.
    EXPECT_EQ(row.join(u'|'), "1|2026-12-13 10:01|20|40|2/3|words");
    EXPECT_EQ(form->Plot->sessions().size(), 1u);
}

// The first item sounds inside Start, before it returns; the last answer ends the session.
TEST_F(SpeedDrillFormTest, TheButtonsShowTheDrillRunningFromItsFirstItemAndNothingFollowsTheLast)
{
    auto form = makeForm();
    form->ItemsEdit->setValue(2);
    form->ListBox->setCurrentIndex(form->ListBox->findText(QStringLiteral("Words")));
    struct Buttons {
        bool start, stop, repeat;
    };
    std::optional<Buttons> whileFirstSounds;
    std::string feedbackAfterFirst;
    // 0.05 s falls while the first item is still sounding.
    world.pump.at(0.05, [&] {
        ASSERT_TRUE(form->run().sounding());
        whileFirstSounds =
            Buttons{form->StartButton->isEnabled(), form->StopButton->isEnabled(), form->RepeatButton->isEnabled()};
    });
    typeAt(3.0, *form, "me");
    world.pump.at(3.5, [&] { feedbackAfterFirst = form->FeedbackLabel->text().toStdString(); });
    typeAt(8.0, *form, "mi");
    form->StartClick();
    runToEnd(*form);

    ASSERT_TRUE(whileFirstSounds.has_value());
    EXPECT_FALSE(whileFirstSounds->start);
    EXPECT_TRUE(whileFirstSounds->stop);
    EXPECT_TRUE(whileFirstSounds->repeat);
    // The default step of 1 takes 20 wpm up to 21 after a right answer.
    EXPECT_EQ(feedbackAfterFirst, "Right: ME. Next at 21 wpm.");
    // After the last answer the feedback has no "Next at" part.
    EXPECT_EQ(form->FeedbackLabel->text().toStdString(), "Wrong: it was ME (you typed \"mi\").")
        << "the session is over: no item comes next";
}

TEST_F(SpeedDrillFormTest, TheSettingsAreKeptInTheSpeedDrillGroupOfTheUsersConfiguration)
{
    {
        auto form = makeForm();
        EXPECT_EQ(form->ItemsEdit->value(), 25);
        EXPECT_EQ(form->StepEdit->value(), 1);
        EXPECT_EQ(form->ListBox->currentText(), "Mixed");
        form->ItemsEdit->setValue(7);
        form->StepEdit->setValue(3);
        form->ListBox->setCurrentIndex(form->ListBox->findText(QStringLiteral("Abbreviations")));
        form->StartClick();
        form->StopClick();
        EXPECT_FALSE(form->run().running());
        EXPECT_EQ(form->StatusLabel->text().toStdString().find("Stopped"), 0u);
    }
    // The session is stopped, not finished, so nothing is added to the history.
    EXPECT_TRUE(history.sessions().empty()) << "a stopped session is not kept";
    QSettings file(configPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("SpeedDrill/Items")).toInt(), 7);
    EXPECT_EQ(file.value(QStringLiteral("SpeedDrill/Step")).toInt(), 3);
    // The list is stored in lower case, while the box shows the capitalised name.
    EXPECT_EQ(file.value(QStringLiteral("SpeedDrill/List")).toString(), "abbreviations");
    auto again = makeForm();
    EXPECT_EQ(again->ItemsEdit->value(), 7);
    EXPECT_EQ(again->StepEdit->value(), 3);
    EXPECT_EQ(again->ListBox->currentText(), "Abbreviations");
}

TEST_F(SpeedDrillFormTest, DamagedSettingsAreReportedAndTheirDefaultsUsed)
{
    struct Case {
        const char* key;
        const char* value;
        const char* says;
    };
    const Case cases[] = {
        {"Items", "lots", "Items"}, {"Items", "0", "Items"}, {"Step", "11", "Step"}, {"List", "everything", "List"}};
    for (const Case& c : cases) {
        // Each case starts from a fresh file holding only the one damaged key.
        QFile::remove(configPath());
        {
            QSettings file(configPath(), QSettings::IniFormat);
            file.setValue(QStringLiteral("SpeedDrill/") + QLatin1String(c.key), QString::fromLatin1(c.value));
        }
        world.boxes.shown.clear();
        auto form = makeForm();
        // Exactly one error box names the damaged key, and all three fields show their defaults.
        ASSERT_EQ(world.boxes.shown.size(), 1u) << c.key << "=" << c.value;
        EXPECT_EQ(world.boxes.shown[0].kind, "error");
        EXPECT_NE(world.boxes.shown[0].text.find(c.says), std::string::npos) << world.boxes.shown[0].text;
        EXPECT_EQ(form->ItemsEdit->value(), 25);
        EXPECT_EQ(form->StepEdit->value(), 1);
        EXPECT_EQ(form->ListBox->currentText(), "Mixed");
    }
}

TEST_F(SpeedDrillFormTest, AMissingWordListIsReportedAndNoDrillStartsWithoutWords)
{
    words = {{}, "The word list \"/x/words.txt\" is missing."};
    auto form = makeForm();
    form->ListBox->setCurrentIndex(form->ListBox->findText(QStringLiteral("Words")));
    form->StartClick();
    EXPECT_FALSE(form->run().running());
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->kind, "error");
    EXPECT_NE(lastBox()->text.find("words.txt\" is missing"), std::string::npos) << lastBox()->text;
    // No tone edges means nothing was sounded.
    EXPECT_TRUE(world.tone.edges.empty());

    // Mixed goes on with the abbreviations and callsigns, and says so.
    world.boxes.shown.clear();
    form->ListBox->setCurrentIndex(form->ListBox->findText(QStringLiteral("Mixed")));
    form->StartClick();
    EXPECT_TRUE(form->run().running());
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "information");
    EXPECT_NE(world.boxes.shown[0].text.find("is missing"), std::string::npos);
    EXPECT_FALSE(world.tone.edges.empty());
    form->StopClick();
}

TEST_F(SpeedDrillFormTest, HelpAndF1OpenTheSpeedDrillTopic)
{
    auto form = makeForm();
    form->HelpButton->click();
    form->activateWindow();
    // The window must be active before F1 is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->AnswerEdit, Qt::Key_F1);
    // The button and F1 must each open the same topic once.
    EXPECT_EQ(world.help.topics, (std::vector<int>{121, 121}));
}

TEST_F(SpeedDrillFormTest, ThePlotDrawsBothSeriesAndTheTableHoldsTheSameValues)
{
    const int bests[] = {12, 13, 13, 15, 14, 16, 17, 17, 19, 18, 20, 22};
    for (int i = 0; i < 12; ++i) {
        SpeedDrillRecord r;
        r.date = QDateTime(QDate(2026, 12, 1 + i), QTime(19, 30));
        r.items = 25;
        r.right = 16 + i % 6;
        r.bestWpm = bests[i];
        // The highest score is i = 11: 16 + 11 % 6 = 21 right times (22 − 2) = 420.
        r.score = r.right * (bests[i] - 2);
        r.startWpm = bests[i] - 3;
        r.endWpm = bests[i] - 1;
        r.stepWpm = 1;
        r.list = i % 3 == 0 ? QStringLiteral("callsigns") : QStringLiteral("mixed");
        ASSERT_EQ(history.add(r), "");
    }
    auto form = makeForm();
    form->resize(640, 680);
    form->Open();
    ASSERT_EQ(form->Table->rowCount(), 12);
    EXPECT_EQ(form->Table->item(11, 2)->text(), "22");
    EXPECT_EQ(form->Table->item(11, 3)->text(), QString::number(history.sessions().back().score));
    EXPECT_EQ(form->Plot->wpmTop(), 30);
    EXPECT_EQ(form->Plot->scoreTop(), 500) << "the highest score, 420, rounded up to a step of 100";

    // The lines, inside the plot area: the scales and the legend, in the same colours, lie at its edges.
    const QImage image = form->Plot->grab().toImage();
    int blue = 0;
    int red = 0;
    // Only the middle three fifths of each side are scanned, so the coloured scales and legend at
    // the edges are not counted.
    for (int y = image.height() / 5; y < image.height() * 4 / 5; ++y) {
        for (int x = image.width() / 5; x < image.width() * 4 / 5; ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as blue or red only when its other two channels are low.
            blue += c.red() < 90 && c.green() < 90 && c.blue() > 150 ? 1 : 0;
            red += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 100) << "the best speeds";
    EXPECT_GT(red, 100) << "the scores";

    // The screenshot is taken only when TAVO_SCREENSHOT_DIR is set. Without it the test ends after
    // the colour checks.
    if (const char* shots = std::getenv("TAVO_SCREENSHOT_DIR")) {
        // A session under way, as the learner sees it after a wrong answer.
        form->ItemsEdit->setValue(25);
        form->StartClick();
        ASSERT_TRUE(form->run().running());
        form->FeedbackLabel->setText(QStringLiteral("Wrong: it was DL2ABC (you typed \"DL2AB\"). Next at 21 wpm."));
        form->FeedbackLabel->setStyleSheet(QStringLiteral("color: #c00000"));
        form->StatusLabel->setText(QStringLiteral("Item 9 of 25 at 21 wpm: type it and press Enter."));
        form->SessionLabel->setText(QStringLiteral("Score 148, best speed 23 wpm, 7 of 8 right."));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_TRUE(form->grab().save(QString::fromLocal8Bit(shots) + "/speed-drill.png"));
    }
}

// With a dozen sessions kept and one under way after a wrong answer, every text shows whole.
TEST_F(SpeedDrillFormTest, NoTextIsClipped)
{
    for (int i = 0; i < 12; ++i) {
        SpeedDrillRecord r;
        r.date = QDateTime(QDate(2026, 12, 1 + i), QTime(19, 30));
        r.items = 25;
        r.right = 16 + i % 6;
        r.bestWpm = 12 + i;
        r.score = r.right * (10 + i);
        r.startWpm = 10 + i;
        r.endWpm = 11 + i;
        r.stepWpm = 1;
        r.list = i % 3 == 0 ? QStringLiteral("callsigns") : QStringLiteral("abbreviations");
        ASSERT_EQ(history.add(r), "");
    }
    auto form = makeForm();
    form->Open();
    form->ItemsEdit->setValue(25);
    form->StartClick();
    ASSERT_TRUE(form->run().running());
    form->FeedbackLabel->setText(QStringLiteral("Wrong: it was DL2ABC (you typed \"DL2AB\"). Next at 21 wpm."));
    form->StatusLabel->setText(QStringLiteral("Item 9 of 25 at 21 wpm: type it and press Enter."));
    form->SessionLabel->setText(QStringLiteral("Score 148, best speed 23 wpm, 7 of 8 right."));
    // Lets the new label texts lay out before clipping is measured.
    QApplication::processEvents();
    ASSERT_EQ(form->Table->rowCount(), 12);
    // ClippedText lists every text that does not show whole, so an empty list is the pass.
    EXPECT_EQ(test::ClippedText(*form), std::vector<std::string>{});
    form->StopClick();
}

}  // namespace
}  // namespace tavo::course
