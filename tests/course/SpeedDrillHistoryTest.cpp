/*
 * Tests for SpeedDrillHistory, which keeps drill session records in a JSON file under a temporary
 * home folder. Each history is built from a path and a clock function, and optionally a cap on how
 * many sessions it keeps. load and add return an empty string on success and a message otherwise.
 * The tests check three things: two histories on one file each add without losing the other's
 * session, a damaged file is set aside with a message and a new history begun, and only the latest
 * sessions are kept.
 */
#include "course/SpeedDrillHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace tavo::course {
namespace {

class SpeedDrillHistoryTest : public ::testing::Test {
protected:
    // The history sits in a subfolder of the temporary home, which does not exist until writeFile
    // or the history creates it.
    QString path() const { return home.filePath(QStringLiteral("zarelo/speed-drill.json")); }
    // Every history gets this fixed clock, so the name of a set-aside damaged file can be
    // predicted; it is an hour after the record's time.
    QDateTime now() const { return QDateTime(QDate(2026, 12, 13), QTime(12, 0)); }
    // Every field but the score is fixed, so a record read back can be compared field by field,
    // and record(0).date gives the expected time alone.
    static SpeedDrillRecord record(int score)
    {
        SpeedDrillRecord r;
        r.date = QDateTime(QDate(2026, 12, 13), QTime(11, 0));
        r.items = 25;
        r.right = 20;
        r.score = score;
        r.bestWpm = 23;
        r.startWpm = 18;
        r.endWpm = 22;
        r.stepWpm = 1;
        r.list = QStringLiteral("mixed");
        return r;
    }
    void writeFile(const QByteArray& bytes)
    {
        // QFile::open does not create missing folders, so the folder is made first.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The sorted names of the files in the history's folder, used to find the set-aside copy and
    // to empty the folder between cases.
    QStringList filesBeside() const
    {
        return QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files, QDir::Name);
    }

    // Removed with its content when the fixture ends, so each test starts with no history file.
    QTemporaryDir home;
};

TEST_F(SpeedDrillHistoryTest, KeepsEverySessionOfTwoProgramsAndReadsThemBack)
{
    // Both histories load the empty file before either adds, so the second's add would drop the
    // first's session if it wrote its own stale list.
    SpeedDrillHistory one(path(), [this] { return now(); });
    SpeedDrillHistory two(path(), [this] { return now(); });
    EXPECT_EQ(one.load(), "");
    EXPECT_EQ(two.load(), "");
    EXPECT_EQ(one.add(record(300)), "");
    EXPECT_EQ(two.add(record(420)), "") << "the second reads the file again under the lock";
    SpeedDrillHistory reader(path(), [this] { return now(); });
    EXPECT_EQ(reader.load(), "");
    // Sessions come back in the order they were added, whichever history added them.
    const auto sessions = reader.sessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].score, 300);
    EXPECT_EQ(sessions[1].score, 420);
    const SpeedDrillRecord& r = sessions[1];
    EXPECT_EQ(r.date, record(0).date);
    EXPECT_EQ(std::vector<int>({r.items, r.right, r.bestWpm, r.startWpm, r.endWpm, r.stepWpm}),
              std::vector<int>({25, 20, 23, 18, 22, 1}));
    EXPECT_EQ(r.list, "mixed");
}

TEST_F(SpeedDrillHistoryTest, ADamagedFileIsSetAsideTheUserToldAndANewHistoryBegun)
{
    // Each entry is damaged in another way: JSON cut off, sessions an object instead of a list, a
    // negative right count, or a session with no date.
    const QByteArray damaged[] = {
        "{\"format\":\"zarelo-speed-drill\",\"version\":1,\"sessions\":[{\"date\":\"x\"",  // cut short
        "{\"format\":\"zarelo-speed-drill\",\"version\":1,\"sessions\":{}}",               // no list
        "{\"format\":\"zarelo-speed-drill\",\"version\":1,\"sessions\":[{\"date\":\"2026-12-13T11:00:00\","
        "\"items\":25,\"right\":-3,\"score\":1,\"bestWpm\":1,\"startWpm\":1,\"endWpm\":1,\"stepWpm\":1}]}",
        "{\"format\":\"zarelo-speed-drill\",\"version\":1,\"sessions\":[{\"items\":25}]}",  // no date
    };
    for (const QByteArray& bytes : damaged) {
        // Removes the previous case's file and set-aside copy, so the copy checked below is this
        // case's own.
        for (const QString& f : filesBeside())
            QFile::remove(QFileInfo(path()).absolutePath() + u'/' + f);
        writeFile(bytes);
        SpeedDrillHistory history(path(), [this] { return now(); });
        const std::string message = history.load();
        EXPECT_NE(message.find("It was kept as"), std::string::npos) << bytes.toStdString() << ": " << message;
        EXPECT_TRUE(history.sessions().empty());
        // The set-aside copy is the file's name plus a suffix built from now() to the second.
        EXPECT_TRUE(filesBeside().contains(QStringLiteral("speed-drill.json.damaged-20261213-120000")))
            << filesBeside().join(u' ').toStdString();
        // A history that has set its file aside adds at once, starting from an empty list.
        EXPECT_EQ(history.add(record(100)), "");
        EXPECT_EQ(history.sessions().size(), 1u);
    }
}

TEST_F(SpeedDrillHistoryTest, KeepsTheLatestSessionsOnly)
{
    constexpr int kept = 5;
    SpeedDrillHistory history(
        path(), [this] { return now(); }, kept);
    // Eight records with scores 0 to 7 are added to a history that keeps 5, so the first three (0,
    // 1, 2) are dropped, leaving 3 at the front and 7 at the back.
    for (int i = 0; i < kept + 3; ++i)
        ASSERT_EQ(history.add(record(i)), "");
    const auto sessions = history.sessions();
    ASSERT_EQ(sessions.size(), static_cast<std::size_t>(kept));
    EXPECT_EQ(sessions.front().score, 3);
    EXPECT_EQ(sessions.back().score, kept + 2);
}

}  // namespace
}  // namespace tavo::course
