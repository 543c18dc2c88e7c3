/*
 * Exercises CharacterDrillRecords, which keeps drill answers per character in a JSON file. A
 * fixture gives each test a temporary directory, a fixed clock and helpers to write raw bytes and
 * list set-aside copies. Tests add answers and read them back through a fresh object, check the
 * per-character cap, and run two programs adding at once. Damaged files must be renamed aside
 * intact with a message, and response times at the ±600000 ms bounds must be accepted. The last
 * test checks that drill settings round-trip through QSettings and fall back to defaults when
 * stored values are out of range or not numbers.
 */
#include "course/CharacterDrillRecords.h"
#include "support/ProgramsAtOnce.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavo::course {

namespace {

class CharacterDrillRecordsTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("zarelo/character-drill.json")); }
    CharacterDrillRecords records() const
    {
        return CharacterDrillRecords(path(), [] { return QDateTime(QDate(2026, 12, 13), QTime(15, 0), Qt::UTC); });
    }
    void writeFile(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Damaged files are renamed to character-drill.json.damaged-* beside the original; this lists
    // those names so tests can count and read them.
    QStringList setAside() const
    {
        return QDir(QFileInfo(path()).absolutePath())
            .entryList({QStringLiteral("character-drill.json.damaged-*")}, QDir::Files);
    }
    QTemporaryDir dir;
};

TEST_F(CharacterDrillRecordsTest, KeepsEachAnswerWithItsResponseTime)
{
    CharacterDrillRecords first = records();
    ASSERT_EQ(first.load(), "");
    // A DrillAnswer holds the character asked, the key typed and an optional response time; a
    // negative time, meaning a key pressed before the heard end, is kept as it is.
    EXPECT_EQ(first.add(DrillAnswer{'K', 'K', 0.41234}), "");
    EXPECT_EQ(first.add(DrillAnswer{'K', 'M', -0.0321}), "");
    // Typed 0 with no time stands for no key within the limit; it is kept too, under its own
    // character.
    EXPECT_EQ(first.add(DrillAnswer{'?', 0, std::nullopt}), "");

    // A second object reads the file anew, so the checks see what was written, not what the first
    // object held in memory.
    CharacterDrillRecords again = records();
    ASSERT_EQ(again.load(), "");
    const DrillHistory h = again.history();
    ASSERT_EQ(h.size(), 2U);
    ASSERT_EQ(h.at('K').size(), 2U);
    EXPECT_TRUE(h.at('K')[0].right());
    EXPECT_NEAR(*h.at('K')[0].responseSeconds, 0.41234, 0.0001);
    EXPECT_EQ(h.at('K')[1].typed, 'M');
    EXPECT_NEAR(*h.at('K')[1].responseSeconds, -0.0321, 0.0001);
    ASSERT_EQ(h.at('?').size(), 1U);
    EXPECT_EQ(h.at('?')[0].typed, 0);
    EXPECT_FALSE(h.at('?')[0].responseSeconds.has_value());
}

TEST_F(CharacterDrillRecordsTest, KeepsOnlyTheLatestAnswersOfEachCharacter)
{
    CharacterDrillRecords r = records();
    ASSERT_EQ(r.load(), "");
    for (int i = 0; i < kKeptAnswers + 5; ++i)
        ASSERT_EQ(r.add(DrillAnswer{'E', 'E', i / 1000.0}), "");
    const auto answers = r.history().at('E');
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(kKeptAnswers));
    // After kKeptAnswers + 5 adds with times i/1000 s, the answers for i = 0..4 are dropped, so
    // the oldest one left has 5/1000 = 0.005 s.
    EXPECT_NEAR(*answers.front().responseSeconds, 0.005, 1e-9) << "the oldest five went";
}

// Two copies of the program drilling at once both keep every answer.
TEST_F(CharacterDrillRecordsTest, TwoProgramsAddingAtOnceLoseNothing)
{
    constexpr int kEach = 20;
    test::RunProgramsAtOnce(2, [this](int w) {
        CharacterDrillRecords mine = records();
        bool ok = mine.load().empty();
        for (int i = 0; i < kEach; ++i)
            ok = mine.add(DrillAnswer{w == 0 ? std::uint8_t{'K'} : std::uint8_t{'M'}, 'K', i / 100.0}).empty() && ok;
        return ok;
    });
    CharacterDrillRecords r = records();
    ASSERT_EQ(r.load(), "");
    const DrillHistory h = r.history();
    // Each character holding all 20 of its answers shows that neither program's writes replaced
    // the other's.
    ASSERT_EQ(h.size(), 2U);
    EXPECT_EQ(h.at('K').size(), static_cast<std::size_t>(kEach));
    EXPECT_EQ(h.at('M').size(), static_cast<std::size_t>(kEach));
}

struct DamageRow {
    const char* what;
    QByteArray bytes;
};

TEST_F(CharacterDrillRecordsTest, ADamagedFileIsSetAsideAndTheUserTold)
{
    const std::vector<DamageRow> rows{
        {"not JSON", "{\"format\": \"zarelo character drill\", \"vers"},
        {"characters not by character", R"({"format": "zarelo character drill", "version": 1, "characters": [1, 2]})"},
        {"a key that is no character",
         R"({"format": "zarelo character drill", "version": 1, "characters": {"KM": []}})"},
        {"an answer of the wrong shape",
         R"({"format": "zarelo character drill", "version": 1, "characters": {"K": [{"typed": 5}]}})"},
        {"a response time that is no number",
         R"({"format": "zarelo character drill", "version": 1, "characters": {"K": [{"typed": "K", "ms": "x"}]}})"},
        {"a response time of 10^15 ms",
         R"({"format": "zarelo character drill", "version": 1, "characters": {"K": [{"typed": "K", "ms": 1e15}]}})"},
        {"a response time of -10^300 ms",
         R"({"format": "zarelo character drill", "version": 1, "characters": {"K": [{"typed": "K", "ms": -1e300}]}})"},
        {"a response time just over the longest",
         R"({"format": "zarelo character drill", "version": 1, "characters": {"K": [{"typed": "K", "ms": 600000.1}]}})"},
    };
    for (const auto& row : rows) {
        // Copies set aside by earlier rows are removed, so the count below sees only this row's
        // copy.
        for (const QString& name : setAside())
            QFile::remove(QFileInfo(path()).absolutePath() + QLatin1Char('/') + name);
        writeFile(row.bytes);
        CharacterDrillRecords r = records();
        const std::string message = r.load();
        EXPECT_NE(message.find("character drill results"), std::string::npos) << row.what << ": " << message;
        EXPECT_TRUE(r.history().empty()) << row.what;
        ASSERT_EQ(setAside().size(), 1U) << row.what;
        QFile kept(QFileInfo(path()).absolutePath() + QLatin1Char('/') + setAside().front());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), row.bytes) << row.what << ": never lost";
        EXPECT_EQ(r.add(DrillAnswer{'K', 'K', 0.3}), "") << row.what << ": a new file starts";
    }
}

// The longest times a learner can give are kept: a key pressed as a slow character began, one at the limit.
TEST_F(CharacterDrillRecordsTest, ResponseTimesWithinTheLongestAreKept)
{
    // Times in the file are in milliseconds; -600000 and 600000 sit exactly on the bounds the
    // loader accepts, and -145000.5 ms reads as -145.0005 s.
    writeFile(R"({"format": "zarelo character drill", "version": 1, "characters": {"K": [)"
              R"({"typed": "K", "ms": -600000}, {"typed": "K", "ms": -145000.5}, {"typed": "K", "ms": 10250},)"
              R"({"typed": "K", "ms": 600000}]}})");
    CharacterDrillRecords r = records();
    ASSERT_EQ(r.load(), "");
    ASSERT_EQ(r.history().at('K').size(), 4U);
    EXPECT_DOUBLE_EQ(*r.history().at('K')[1].responseSeconds, -145.0005);
    EXPECT_TRUE(setAside().isEmpty());
}

TEST(CharacterDrillSettings, KeepsLimitTargetAndChoiceAndRefusesValuesOutOfRange)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zarelo.conf"));
    {
        QSettings s(file, QSettings::IniFormat);
        const CharacterDrillSettings defaults = LoadCharacterDrillSettings(s);
        EXPECT_EQ(defaults.limitSeconds, 3.0);
        EXPECT_EQ(defaults.targetSeconds, 1.0);
        EXPECT_EQ(defaults.source, CharacterDrillSettings::Source::Learned);
        SaveCharacterDrillSettings(s, {4.5, 0.8, CharacterDrillSettings::Source::Custom});
    }
    {
        QSettings s(file, QSettings::IniFormat);
        const CharacterDrillSettings back = LoadCharacterDrillSettings(s);
        EXPECT_DOUBLE_EQ(back.limitSeconds, 4.5);
        EXPECT_DOUBLE_EQ(back.targetSeconds, 0.8);
        EXPECT_EQ(back.source, CharacterDrillSettings::Source::Custom);
        // Limit and target are stored in milliseconds; 60000 ms for the limit is outside the
        // accepted range and a non-numeric target cannot be read, so both fall back to the
        // defaults.
        s.setValue(QStringLiteral("CharacterDrill/LimitMs"), 60000);
        s.setValue(QStringLiteral("CharacterDrill/TargetMs"), QStringLiteral("fast"));
    }
    QSettings s(file, QSettings::IniFormat);
    const CharacterDrillSettings damaged = LoadCharacterDrillSettings(s);
    EXPECT_EQ(damaged.limitSeconds, 3.0);
    EXPECT_EQ(damaged.targetSeconds, 1.0);
}

}  // namespace

}  // namespace tavo::course
