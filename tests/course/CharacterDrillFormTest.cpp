#include "course/CharacterDrillForm.h"
#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "support/FakeServices.h"
#include "support/LayoutChecks.h"
#include "support/LearnedCourse.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace tavo::course {

namespace {

// The drill's window on the virtual clock: keys are typed into it at exact virtual times.
struct DrillFormRig {
    QTemporaryDir dir;
    test::FakeWorld world;
    records::CodeAttributes live;
    records::CharacterSelection selection;
    engine::CodeEngine engine{world.clock, world.pump, world.tone, live};
    // The course on disk, read as the program reads it: lesson 4 reached (K M U R E) unless a test says otherwise.
    int reached = 4;
    std::string order;
    std::unique_ptr<test::LearnedCourse> course;
    std::unique_ptr<CharacterDrillForm> form;

    QString settingsFile() const { return dir.filePath(QStringLiteral("zarelo.conf")); }
    QString recordsFile() const { return dir.filePath(QStringLiteral("zarelo/character-drill.json")); }

    void make(bool withCourse = true)
    {
        CharacterDrillForm::Sources sources;
        if (withCourse) {
            course = std::make_unique<test::LearnedCourse>(world, reached, order);
            sources.learnedCharacters = [this] { return course->learned(); };
        }
        sources.openSettings = [this] { return std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat); };
        sources.recordsPath = recordsFile();
        sources.now = [] { return QDateTime(QDate(2026, 12, 13), QTime(16, 0), Qt::UTC); };
        form = std::make_unique<CharacterDrillForm>(world.services, engine, selection, std::move(sources), 11);
        form->open();
    }
};

TEST(CharacterDrillForm, KeysTypedIntoTheWindowAreTimedKeptAndShownPerCharacter)
{
    DrillFormRig rig;
    rig.make();
    EXPECT_EQ(rig.form->SourceCombo->currentIndex(), 0) << "the course's learned set by default";
    EXPECT_EQ(rig.form->chosenCharacters(), "KMURE");
    // Each character answered some time after it has sounded (the slower, the harder it is for this learner),
    // R and E wrongly every third time, for a minute and a half.
    const std::map<std::uint8_t, double> delay{{'K', 0.25}, {'M', 0.35}, {'R', 0.8}, {'E', 1.3}, {'U', 0.5}};
    std::map<std::uint8_t, int> nth;
    std::map<std::uint8_t, std::vector<bool>> rightBy;  // each character's answers, right or not, in order
    int asked = 0;
    int wrong = 0;
    rig.form->StartClick();
    ASSERT_TRUE(rig.form->drill().running());
    EXPECT_EQ(rig.form->StartBtn->text(), QStringLiteral("&Stop"));
    EXPECT_FALSE(rig.form->SourceCombo->isEnabled());
    // The first character has sounded; from now on answer whatever is asked, each time the drill waits.
    for (int i = 0; i < 60; ++i) {
        // Until the next character has sounded (a gap, or a correction and a gap, in 50 ms steps).
        for (int step = 0; step < 100 && !rig.form->drill().waiting(); ++step)
            rig.world.pump.waitUntil(rig.world.clock.now() + 0.05);
        ASSERT_TRUE(rig.form->drill().waiting());
        const std::uint8_t c = rig.form->drill().current();
        const bool miss = (c == 'R' || c == 'E') && ++nth[c] % 3 == 0;
        const double at = rig.world.clock.now() + delay.at(c);
        rig.world.pump.at(at, [&, c, miss] {
            ++asked;
            wrong += miss ? 1 : 0;
            rightBy[c].push_back(!miss);
            QTest::keyClick(rig.form.get(), miss ? '#' : static_cast<char>(c - 'A' + 'a'));
        });
        rig.world.pump.waitUntil(at);
    }
    const int lastAnswers = asked;
    rig.form->StartClick();  // Stop
    EXPECT_FALSE(rig.form->drill().running());
    EXPECT_EQ(rig.form->StartBtn->text(), QStringLiteral("&Start"));
    ASSERT_GE(lastAnswers, 40);

    // The table holds every character asked, with the same values as the plot.
    QTableWidget& table = *rig.form->Table;
    ASSERT_EQ(table.rowCount(), 5);
    int rightTotal = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString accuracy = table.item(row, 1)->text();
        EXPECT_TRUE(accuracy.contains(QLatin1Char('%'))) << accuracy.toStdString();
        EXPECT_FALSE(table.item(row, 2)->text().isEmpty());
        rightTotal += accuracy.section(QLatin1Char('('), 1).section(QLatin1Char('/'), 0, 0).toInt();
    }
    // The results count each character's latest 20 answers.
    int rightInTheLatest = 0;
    for (const auto& [c, answers] : rightBy) {
        const std::size_t from = answers.size() > 20 ? answers.size() - 20 : 0;
        rightInTheLatest +=
            static_cast<int>(std::count(answers.begin() + static_cast<std::ptrdiff_t>(from), answers.end(), true));
    }
    EXPECT_EQ(rightTotal, rightInTheLatest);
    EXPECT_GT(wrong, 0);

    // The answers went into the file: a new window reads them back.
    CharacterDrillRecords again(rig.recordsFile(), [] { return QDateTime::currentDateTime(); });
    ASSERT_EQ(again.load(), "");
    int kept = 0;
    for (const auto& [c, answers] : again.history())
        kept += static_cast<int>(answers.size());
    EXPECT_EQ(kept, asked);

    if (const char* dir = std::getenv("TAVO_SCREENSHOT_DIR")) {
        rig.form->resize(760, 520);
        rig.form->StatusLabel->setText(QStringLiteral("Right: K in 0.42 s."));
        rig.form->PromptLabel->setText(QStringLiteral("K"));
        EXPECT_TRUE(rig.form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/character-drill.png")));
    }
}

// With a dozen characters drilled, some known, some slow, one never answered in time, and a prompt and a
// status shown, every text shows whole.
TEST(CharacterDrillForm, NoTextIsClipped)
{
    DrillFormRig rig;
    {
        CharacterDrillRecords kept(rig.recordsFile(), [] { return QDateTime(QDate(2026, 12, 12), QTime(9, 0)); });
        ASSERT_EQ(kept.load(), "");
        int n = 0;
        for (const char c : std::string("KMRSUEANPTL0")) {
            for (int i = 0; i < 12; ++i, ++n) {
                DrillAnswer a;
                a.character = static_cast<std::uint8_t>(c);
                a.typed = i % (3 + n % 4) == 0 ? '#' : a.character;
                if (c != '0')
                    a.responseSeconds = 0.3 + 0.15 * (n % 11);
                ASSERT_EQ(kept.add(a), "");
            }
        }
    }
    rig.reached = 11;
    rig.make();
    rig.form->show();
    rig.form->PromptLabel->setText(QStringLiteral("M"));
    rig.form->StatusLabel->setText(QStringLiteral("Wrong: you typed N. It was M (\u2013 \u2013)."));
    QApplication::processEvents();
    ASSERT_EQ(rig.form->Table->rowCount(), 12);
    EXPECT_EQ(test::ClippedText(*rig.form), std::vector<std::string>{});
}

// A screen reader reads a label by its accessible name: the status must be read as what it says, at the start
// and after each answer, not as a fixed caption.
TEST(CharacterDrillForm, AScreenReaderReadsTheStatusAsItsText)
{
    DrillFormRig rig;
    rig.make();
    const auto spoken = [&rig] {
        return QAccessible::queryAccessibleInterface(rig.form->StatusLabel)->text(QAccessible::Name).toStdString();
    };
    EXPECT_EQ(spoken(), rig.form->StatusLabel->text().toStdString());
    rig.form->StartClick();
    ASSERT_TRUE(rig.form->drill().waiting());
    QTest::keyClick(rig.form.get(), '#');
    EXPECT_EQ(rig.form->StatusLabel->text().left(6), QStringLiteral("Wrong:"));
    EXPECT_EQ(spoken(), rig.form->StatusLabel->text().toStdString());
}

TEST(CharacterDrillForm, SettingsAreKeptInTheUsersConfiguration)
{
    DrillFormRig rig;
    rig.make();
    rig.form->LimitSpin->setValue(5.0);
    rig.form->TargetSpin->setValue(0.7);
    rig.form->SourceCombo->setCurrentIndex(1);
    rig.form.reset();
    QSettings stored(rig.settingsFile(), QSettings::IniFormat);
    const CharacterDrillSettings back = LoadCharacterDrillSettings(stored);
    EXPECT_DOUBLE_EQ(back.limitSeconds, 5.0);
    EXPECT_DOUBLE_EQ(back.targetSeconds, 0.7);
    EXPECT_EQ(back.source, CharacterDrillSettings::Source::Custom);
    rig.make();
    EXPECT_DOUBLE_EQ(rig.form->LimitSpin->value(), 5.0);
    EXPECT_EQ(rig.form->SourceCombo->currentIndex(), 1);
}

TEST(CharacterDrillForm, SaysWhyItCannotStart)
{
    DrillFormRig rig;
    rig.reached = 1;
    rig.order = {static_cast<char>(records::ProsignSK), 'K'};  // a prosign has no key: one character to drill
    rig.make();
    rig.form->StartClick();
    EXPECT_FALSE(rig.form->drill().running());
    ASSERT_EQ(rig.world.boxes.shown.size(), 1U);
    EXPECT_NE(rig.world.boxes.shown[0].text.find("learned"), std::string::npos);

    // The Custom Selection: letters are kept in lower case; prosigns have no key.
    rig.form->SourceCombo->setCurrentIndex(1);
    rig.selection.CustomSet.set('k');
    rig.selection.CustomSet.set(records::ProsignSK);
    rig.form->StartClick();
    EXPECT_FALSE(rig.form->drill().running());
    ASSERT_EQ(rig.world.boxes.shown.size(), 2U);
    EXPECT_NE(rig.world.boxes.shown[1].text.find("Custom Selection"), std::string::npos);
    rig.selection.CustomSet.set('5');
    EXPECT_EQ(rig.form->chosenCharacters(), "5K");

    // Start pressed while code sounds (an element of a text run, say: the press comes inside its wait).
    bool startedWhileSounding = true;
    rig.world.pump.at(rig.world.clock.now() + 0.01, [&rig, &startedWhileSounding] {
        rig.form->StartClick();
        startedWhileSounding = rig.form->drill().running();
    });
    rig.engine.SendDash();
    EXPECT_FALSE(startedWhileSounding);
    ASSERT_EQ(rig.world.boxes.shown.size(), 3U);
    EXPECT_NE(rig.world.boxes.shown[2].text.find("Code is sounding"), std::string::npos);
    // Once it has sounded the drill starts.
    rig.form->StartClick();
    EXPECT_TRUE(rig.form->drill().running());
    rig.form->close();
    EXPECT_FALSE(rig.form->drill().running()) << "closing the window stops the drill";
}

// A results file's times are range-checked when read; the plot bounds its scale all the same, so that no value
// makes its painting long (a loop over ticks driven by a median of 10^12 s held the program at full load).
TEST(CharacterDrillPlot, AbsurdMediansPaintInBoundedTime)
{
    const double absurd[] = {
        1e12,  -1e300, 1e308, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        600.0, 4.0};
    std::vector<CharacterResult> results;
    std::uint8_t c = 'A';
    for (const double median : absurd) {
        CharacterResult r;
        r.character = c++;
        r.answers = 5;
        r.right = 5;
        r.accuracy = 100.0;
        r.medianSeconds = median;
        results.push_back(r);
    }
    CharacterDrillPlot plot;
    plot.resize(440, 260);
    plot.setResults(results, 1.0, 3.0);
    EXPECT_FALSE(plot.grab().isNull());
}

struct ScaleRow {
    const char* what;
    std::vector<double> medians;
    double limit;
    int maxTicks;
    DrillPlotScale scale;
};

TEST(CharacterDrillPlot, TheScaleHoldsLimitTargetAndMediansWithinTheLongestLimitAndItsTicks)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<ScaleRow> rows{
        {"the limit on top, a tick every half second", {0.4, 1.2}, 3.0, 20, {3.0, 0.5, 6}},
        {"a median over the limit", {3.3}, 3.0, 20, {3.5, 0.5, 7}},
        {"a low plot: fewer, wider steps", {0.4}, 3.0, 4, {3.0, 1.0, 3}},
        {"an absurd median: the longest limit", {1e12}, 3.0, 20, {10.0, 0.5, 20}},
        {"and a low plot", {1e308}, 3.0, 3, {10.0, 5.0, 2}},
        {"negative, infinite, no number: left at the foot", {-1e300, inf, -inf, std::nan("")}, 3.0, 20, {3.0, 0.5, 6}},
        {"a limit that is no number", {}, std::nan(""), 20, {1.0, 0.5, 2}},
        {"room for no tick: one step", {2.0}, 3.0, 0, {5.0, 5.0, 1}},
    };
    for (const ScaleRow& row : rows) {
        std::vector<CharacterResult> results;
        for (const double m : row.medians) {
            CharacterResult r;
            r.medianSeconds = m;
            results.push_back(r);
        }
        const DrillPlotScale scale = CharacterDrillPlotScale(results, 1.0, row.limit, row.maxTicks);
        EXPECT_DOUBLE_EQ(scale.top, row.scale.top) << row.what;
        EXPECT_DOUBLE_EQ(scale.step, row.scale.step) << row.what;
        EXPECT_EQ(scale.ticks, row.scale.ticks) << row.what;
    }
}

TEST(CharacterDrillForm, WithoutACourseOnlyTheCustomSelectionIsOffered)
{
    DrillFormRig rig;
    rig.make(false);
    EXPECT_EQ(rig.form->SourceCombo->currentIndex(), 1);
    const auto* model = qobject_cast<const QStandardItemModel*>(rig.form->SourceCombo->model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(0)->isEnabled());
}

TEST(CharacterDrillForm, ADamagedResultsFileIsSetAsideAndTheUserTold)
{
    DrillFormRig rig;
    QDir().mkpath(QFileInfo(rig.recordsFile()).absolutePath());
    QFile f(rig.recordsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    rig.make();
    ASSERT_EQ(rig.world.boxes.shown.size(), 1U);
    EXPECT_EQ(rig.world.boxes.shown[0].kind, std::string("error"));
    EXPECT_NE(rig.world.boxes.shown[0].text.find("damaged"), std::string::npos) << rig.world.boxes.shown[0].text;
    EXPECT_EQ(rig.form->Table->rowCount(), 0);
}

TEST(CharacterDrillForm, F1AndHelpOpenItsTopic)
{
    DrillFormRig rig;
    rig.make();
    rig.form->HelpBtn->click();
    rig.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.form.get()));
    QTest::keyClick(rig.form->LimitSpin, Qt::Key_F1);
    EXPECT_EQ(rig.world.help.topics, (std::vector<int>{111, 111}));
}

}  // namespace

}  // namespace tavo::course
