#include "sessions/CopyHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavo::sessions {
namespace {

// A history in a temporary folder, on a clock that the test sets.
class CopyHistoryTest : public ::testing::Test {
protected:
    QString path() const { return home.filePath(QStringLiteral("zarelo/copy-history.json")); }

    static HistoryEntry entry(const QString& isoTime, const char* sent, const char* copied)
    {
        return HistoryEntryOf(*ScoreCopy(sent, QString::fromLatin1(copied)), QDateTime::fromString(isoTime, Qt::ISODate));
    }
    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString& name) const
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList filesBeside() const
    {
        return QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir home;
    QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-04T05:06:07+01:00"), Qt::ISODate);
    CopyHistory history{path(), [this] { return now; }};
};

TEST_F(CopyHistoryTest, AMissingFileIsAnEmptyHistory)
{
    EXPECT_EQ(history.load(), "");
    EXPECT_TRUE(history.entries().empty());
    EXPECT_FALSE(QFileInfo::exists(path())) << "reading writes nothing";
}

TEST_F(CopyHistoryTest, AppendsAndReadsBackWhatItWrote)
{
    const HistoryEntry first = entry(QStringLiteral("2025-03-01T10:00:00.250+01:00"), "PARIS <SK>\n", "PARIS <sk>");
    const HistoryEntry second = entry(QStringLiteral("2025-03-02T11:30:00-05:00"), "ABC \xb6\n", "AC \xb6X");
    EXPECT_EQ(history.record(first), "");
    EXPECT_EQ(history.record(second), "");

    CopyHistory reread(path(), [this] { return now; });
    EXPECT_EQ(reread.load(), "");
    ASSERT_EQ(reread.entries().size(), 2u);
    EXPECT_EQ(reread.entries()[0], first);
    EXPECT_EQ(reread.entries()[1], second);
    EXPECT_EQ(reread.entries()[1].characters.at(20), (CharacterCounts{1, 1, 0, 0}));
}

TEST_F(CopyHistoryTest, ScoringTheSameCopyAgainReplacesItsEntry)
{
    const QString time = QStringLiteral("2025-03-01T10:00:00+01:00");
    history.record(entry(time, "ABCD\n", "AB"));
    history.record(entry(time, "ABCD\n", "ABCD"));
    ASSERT_EQ(history.entries().size(), 1u);
    EXPECT_EQ(history.entries()[0].totals.correct, 4);
}

TEST_F(CopyHistoryTest, AddsToWhatAnotherProgramWroteMeanwhile)
{
    CopyHistory other(path(), [this] { return now; });
    history.record(entry(QStringLiteral("2025-03-01T10:00:00Z"), "A\n", "A"));
    other.record(entry(QStringLiteral("2025-03-01T11:00:00Z"), "B\n", "B"));
    history.record(entry(QStringLiteral("2025-03-01T12:00:00Z"), "C\n", "C"));
    EXPECT_EQ(history.entries().size(), 3u);
}

// Whatever the file holds that is not a history is kept aside, whole, and the user told where it went.
TEST_F(CopyHistoryTest, ADamagedFileIsKeptAsideAndANewHistoryBegins)
{
    const QByteArray damaged[] = {
        "{\"format\":\"zarelo copy history\",\"version\":1,\"sessions\":[{\"time\":\"2025-0",  // cut short
        "just some text",
        "{\"format\":\"something else\",\"version\":1,\"sessions\":[]}",
        "{\"format\":\"zarelo copy history\",\"version\":1,\"sessions\":[{\"time\":\"2025-03-01T10:00:00Z\","
        "\"sent\":5,\"copied\":5,\"correct\":5,\"missed\":0,\"extra\":0,\"wrong\":1,\"characters\":{}}]}",
        "{\"format\":\"zarelo copy history\",\"version\":1,\"sessions\":[{\"time\":\"2025-03-01T10:00:00Z\","
        "\"sent\":1,\"copied\":1,\"correct\":1,\"missed\":0,\"extra\":0,\"wrong\":0,"
        "\"characters\":{\"A\":[1,1,0,-1]}}]}",
    };
    int round = 0;
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(round);
        now = now.addSecs(1);
        writeFile(bytes);
        const std::string notice = history.record(entry(QStringLiteral("2025-03-05T10:00:00Z"), "E\n", "E"));
        const QString aside = path() + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
        EXPECT_NE(notice.find("cannot be read"), std::string::npos) << notice;
        EXPECT_NE(notice.find(QDir::toNativeSeparators(aside).toStdString()), std::string::npos) << notice;
        EXPECT_EQ(readFile(aside), bytes);
        ASSERT_EQ(history.entries().size(), 1u);
        CopyHistory reread(path(), [this] { return now; });
        EXPECT_EQ(reread.load(), "");
        EXPECT_EQ(reread.entries().size(), 1u);
        ++round;
    }
}

TEST_F(CopyHistoryTest, TwoDamagedFilesInOneSecondAreBothKept)
{
    writeFile("first");
    history.load();
    writeFile("second");
    history.load();
    const QString stem = QStringLiteral("copy-history.json.damaged-20250304-050607");
    EXPECT_EQ(filesBeside(), (QStringList{stem, stem + QStringLiteral("-2")}));
}

TEST_F(CopyHistoryTest, AHistoryFromANewerVersionIsLeftAlone)
{
    const QByteArray newer = R"({"format":"zarelo copy history","version":2,"sessions":"elsewhere"})";
    writeFile(newer);
    const std::string notice = history.record(entry(QStringLiteral("2025-03-05T10:00:00Z"), "E\n", "E"));
    EXPECT_NE(notice.find("newer version"), std::string::npos) << notice;
    EXPECT_EQ(readFile(path()), newer);
    EXPECT_EQ(history.entries().size(), 1u) << "kept in memory for this run";
    EXPECT_EQ(history.record(entry(QStringLiteral("2025-03-05T11:00:00Z"), "T\n", "T")), notice);
    EXPECT_EQ(readFile(path()), newer);
}

TEST_F(CopyHistoryTest, AFileThatCannotBeReadIsNeitherRenamedNorOverwritten)
{
    QDir().mkpath(path());  // a folder where the file should be
    const std::string notice = history.record(entry(QStringLiteral("2025-03-05T10:00:00Z"), "E\n", "E"));
    EXPECT_NE(notice.find("Cannot open the copy history"), std::string::npos) << notice;
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_EQ(filesBeside(), QStringList{});
}

TEST_F(CopyHistoryTest, AFailedWriteIsReported)
{
    QDir().mkpath(home.path());
    QFile blocker(home.filePath(QStringLiteral("zarelo")));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::string notice = history.record(entry(QStringLiteral("2025-03-05T10:00:00Z"), "E\n", "E"));
    EXPECT_NE(notice.find("Cannot save the copy history"), std::string::npos) << notice;
}

}  // namespace
}  // namespace tavo::sessions
