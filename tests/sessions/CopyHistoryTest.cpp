/*
 * Tests for CopyHistory, which keeps scored copies in a JSON file and reports each problem as a
 * notice string (empty when all went well). The fixture builds a history on a path inside a
 * temporary folder. Its clock is a lambda that returns the member `now`, so moving `now` changes
 * the names given to damaged files that are set aside. Tests go through load and record, check the
 * file on disk, and reread it with a second CopyHistory. The free functions CompactHistory,
 * CopyHistoryBytes and ParseCopyHistory are tested directly for monthly summaries, count limits
 * and the size bound. Lock tests hold RecordsLockPath with a QLockFile or run two processes at
 * once.
 */
#include "sessions/CopyHistory.h"

#include "sessions/WeakCharacters.h"
#include "support/ProgramsAtOnce.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace tavo::sessions {
namespace {

// A history in a temporary folder, on a clock that the test sets.
class CopyHistoryTest : public ::testing::Test {
protected:
    // The file sits one folder below the temporary folder, so the writer must create that folder
    // itself; AFailedWriteIsReported blocks it by putting a plain file in its place.
    QString path() const { return home.filePath(QStringLiteral("zarelo/copy-history.json")); }

    // ScoreCopy's result is dereferenced without a check, so every sent/copied pair passed here
    // must be one it scores.
    static HistoryEntry entry(const QString& isoTime, const char* sent, const char* copied)
    {
        return HistoryEntryOf(*ScoreCopy(sent, QString::fromLatin1(copied)),
                              QDateTime::fromString(isoTime, Qt::ISODate));
    }
    void writeFile(const QByteArray& bytes)
    {
        // The folder is created first so a test can plant a file before the history has ever
        // written one.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        // A fatal assertion in a helper returns only from the helper, so the calling test goes on
        // even if the file could not be opened.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString& name) const
    {
        QFile f(name);
        // A file that cannot be opened reads as an empty array, so a missing aside file compares
        // unequal to the non-empty damaged bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList filesBeside() const
    {
        // Only files are listed, sorted by name, so the expected lists of aside and lock files
        // have a fixed order; a folder standing in for the history file is left out.
        return QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files, QDir::Name);
    }

    // Members are initialised in declaration order: home and now must come before history, whose
    // constructor calls path() and keeps a clock that reads now on every call.
    QTemporaryDir home;
    // Formatted in its own +01:00 offset, this instant gives the stem 20250304-050607 that the
    // aside names below expect.
    QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-04T05:06:07+01:00"), Qt::ISODate);
    CopyHistory history{path(), [this] { return now; }};
};

TEST_F(CopyHistoryTest, AMissingFileIsAnEmptyHistory)
{
    // A missing file is not an error: load returns no notice.
    EXPECT_EQ(history.load(), "");
    EXPECT_TRUE(history.entries().empty());
    EXPECT_FALSE(QFileInfo::exists(path())) << "reading writes nothing";
}

TEST_F(CopyHistoryTest, AppendsAndReadsBackWhatItWrote)
{
    // A time with milliseconds and another with a different offset check that both survive the
    // write and read exactly.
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
    // Both entries carry the same time, and the second replaces the first rather than being added,
    // so after both calls one entry remains, holding the second score of 4 correct.
    history.record(entry(time, "ABCD\n", "AB"));
    history.record(entry(time, "ABCD\n", "ABCD"));
    ASSERT_EQ(history.entries().size(), 1u);
    EXPECT_EQ(history.entries()[0].totals.correct, 4);
}

TEST_F(CopyHistoryTest, AddsToWhatAnotherProgramWroteMeanwhile)
{
    // Two histories on one file: each record reads what the other wrote before it writes, so the
    // third call sees all three entries rather than only its own two.
    CopyHistory other(path(), [this] { return now; });
    history.record(entry(QStringLiteral("2025-03-01T10:00:00Z"), "A\n", "A"));
    other.record(entry(QStringLiteral("2025-03-01T11:00:00Z"), "B\n", "B"));
    history.record(entry(QStringLiteral("2025-03-01T12:00:00Z"), "C\n", "C"));
    EXPECT_EQ(history.entries().size(), 3u);
}

// Whatever the file holds that is not a history is kept aside, whole, and the user told where it went.
TEST_F(CopyHistoryTest, ADamagedFileIsKeptAsideAndANewHistoryBegins)
{
    // Each case must be set aside: text that is cut short or is not JSON, another format, counts
    // that are negative or do not fit together, fields of the wrong type or shape, versions 0 and
    // 2 without a summaries array, and summaries whose months are malformed, reversed, empty of
    // copies or overlapping.
    const QByteArray damaged[] = {
        "{\"format\":\"zarelo copy history\",\"version\":1,\"sessions\":[{\"time\":\"2025-0",  // cut short
        "just some text",
        "{\"format\":\"something else\",\"version\":1,\"sessions\":[]}",
        "{\"format\":\"zarelo copy history\",\"version\":1,\"sessions\":[{\"time\":\"2025-03-01T10:00:00Z\","
        "\"sent\":5,\"copied\":5,\"correct\":5,\"missed\":0,\"extra\":0,\"wrong\":1,\"characters\":{}}]}",
        "{\"format\":\"zarelo copy history\",\"version\":1,\"sessions\":[{\"time\":\"2025-03-01T10:00:00Z\","
        "\"sent\":1,\"copied\":1,\"correct\":1,\"missed\":0,\"extra\":0,\"wrong\":0,"
        "\"characters\":{\"A\":[1,1,0,-1]}}]}",
        // The right words in the wrong shape: read as empty, and written over, they would lose the file.
        R"({"format":"zarelo copy history","version":1,"sessions":{"0":{}}})",
        R"({"format":"zarelo copy history","version":1,"sessions":"none"})",
        R"({"format":"zarelo copy history","version":1})",
        R"({"format":"zarelo copy history","version":1,"sessions":[7]})",
        R"({"format":"zarelo copy history","version":1,"sessions":[{"time":20250301,"sent":0,"copied":0,)"
        R"("correct":0,"missed":0,"extra":0,"wrong":0,"characters":{}}]})",
        R"({"format":"zarelo copy history","version":1,"sessions":[{"time":"2025-03-01T10:00:00Z","sent":"1",)"
        R"("copied":1,"correct":1,"missed":0,"extra":0,"wrong":0,"characters":{"A":[1,1,0,0]}}]})",
        R"({"format":"zarelo copy history","version":1,"sessions":[{"time":"2025-03-01T10:00:00Z","sent":1,)"
        R"("copied":1,"correct":1,"missed":0,"extra":0,"wrong":0,"characters":[["A",1,1,0,0]]}]})",
        R"({"format":"zarelo copy history","version":1,"sessions":[{"time":"2025-03-01T10:00:00Z","sent":1,)"
        R"("copied":1,"correct":1,"missed":0,"extra":0,"wrong":0,"characters":{"A":{"sent":1}}}]})",
        R"([{"format":"zarelo copy history","version":1,"sessions":[]}])",
        R"({"format":"zarelo copy history","version":0,"sessions":[]})",
        R"({"format":"zarelo copy history","version":2,"sessions":[]})",
        R"({"format":"zarelo copy history","version":2,"summaries":{},"sessions":[]})",
        R"({"format":"zarelo copy history","version":2,"sessions":[],"summaries":[{"from":"2025-3","to":"2025-03",)"
        R"("copies":1,"sent":0,"copied":0,"correct":0,"missed":0,"extra":0,"wrong":0,"characters":{}}]})",
        R"({"format":"zarelo copy history","version":2,"sessions":[],"summaries":[{"from":"2025-04","to":"2025-03",)"
        R"("copies":1,"sent":0,"copied":0,"correct":0,"missed":0,"extra":0,"wrong":0,"characters":{}}]})",
        R"({"format":"zarelo copy history","version":2,"sessions":[],"summaries":[{"from":"2025-03","to":"2025-03",)"
        R"("copies":0,"sent":0,"copied":0,"correct":0,"missed":0,"extra":0,"wrong":0,"characters":{}}]})",
        R"({"format":"zarelo copy history","version":2,"sessions":[],"summaries":[{"from":"2025-03","to":"2025-05",)"
        R"("copies":1,"sent":0,"copied":0,"correct":0,"missed":0,"extra":0,"wrong":0,"characters":{}},)"
        R"({"from":"2025-05","to":"2025-06","copies":1,"sent":0,"copied":0,"correct":0,"missed":0,"extra":0,)"
        R"("wrong":0,"characters":{}}]})",
    };
    // The round number goes to SCOPED_TRACE, so a failure names the case.
    int round = 0;
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(round);
        // Advancing the clock one second per round gives each aside file its own name, which the
        // expected path built below repeats.
        now = now.addSecs(1);
        writeFile(bytes);
        // Recording loads first: the damaged file is set aside and a new history begins that holds
        // only this entry.
        const std::string notice = history.record(entry(QStringLiteral("2025-03-05T10:00:00Z"), "E\n", "E"));
        const QString aside = path() + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
        EXPECT_NE(notice.find("cannot be read"), std::string::npos) << notice;
        // The notice names the aside file in the platform's native separators.
        EXPECT_NE(notice.find(QDir::toNativeSeparators(aside).toStdString()), std::string::npos) << notice;
        EXPECT_EQ(readFile(aside), bytes);
        ASSERT_EQ(history.entries().size(), 1u);
        // A fresh reader finds exactly one entry, so the new history was written over the old name
        // and is readable.
        CopyHistory reread(path(), [this] { return now; });
        EXPECT_EQ(reread.load(), "");
        EXPECT_EQ(reread.entries().size(), 1u);
        ++round;
    }
}

TEST_F(CopyHistoryTest, TwoDamagedFilesInOneSecondAreBothKept)
{
    // load alone sets a damaged file aside; no record is needed.
    writeFile("first");
    history.load();
    writeFile("second");
    history.load();
    // The clock never moves in this test, so both asides share the stem, and the second one gets
    // the suffix -2 instead of replacing the first.
    const QString stem = QStringLiteral("copy-history.json.damaged-20250304-050607");
    EXPECT_EQ(filesBeside(), (QStringList{stem, stem + QStringLiteral("-2")}));
}

TEST_F(CopyHistoryTest, AHistoryFromANewerVersionIsLeftAlone)
{
    // Under version 3 the sessions value is not even an array, yet the file is not treated as
    // damaged.
    const QByteArray newer = R"({"format":"zarelo copy history","version":3,"sessions":"elsewhere"})";
    writeFile(newer);
    const std::string notice = history.record(entry(QStringLiteral("2025-03-05T10:00:00Z"), "E\n", "E"));
    EXPECT_NE(notice.find("newer version"), std::string::npos) << notice;
    EXPECT_EQ(readFile(path()), newer);
    // The entry stays in memory only; the second record gives the same notice and still leaves the
    // file byte for byte as it was.
    EXPECT_EQ(history.entries().size(), 1u) << "kept in memory for this run";
    EXPECT_EQ(history.record(entry(QStringLiteral("2025-03-05T11:00:00Z"), "T\n", "T")), notice);
    EXPECT_EQ(readFile(path()), newer);
}

TEST_F(CopyHistoryTest, AFileThatCannotBeReadIsNeitherRenamedNorOverwritten)
{
    // A folder at the file's path is a read failure, not damage.
    QDir().mkpath(path());  // a folder where the file should be
    const std::string notice = history.record(entry(QStringLiteral("2025-03-05T10:00:00Z"), "E\n", "E"));
    EXPECT_NE(notice.find("Cannot read the copy history"), std::string::npos) << notice;
    EXPECT_TRUE(QFileInfo(path()).isDir());
    // No file beside it means nothing was set aside.
    EXPECT_EQ(filesBeside(), QStringList{});
}

TEST_F(CopyHistoryTest, AFailedWriteIsReported)
{
    // A plain file named like the history's folder makes creating that folder, and so saving,
    // fail.
    QDir().mkpath(home.path());
    QFile blocker(home.filePath(QStringLiteral("zarelo")));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::string notice = history.record(entry(QStringLiteral("2025-03-05T10:00:00Z"), "E\n", "E"));
    EXPECT_NE(notice.find("Cannot save the copy history"), std::string::npos) << notice;
}

// Only a regular file is read: a link to an endless device or a pipe nobody writes to would cost all memory or
// hold the window for ever. Each is reported and left as it is, and nothing is written over it.
TEST_F(CopyHistoryTest, WhatIsNoRegularFileIsNeitherReadNorWrittenOver)
{
    // The folder must exist before the link or pipe can be made in it.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    struct Case {
        const char* what;
        std::function<void(const QByteArray&)> make;
    } const cases[] = {
        {"a link to an endless device", [](const QByteArray& p) { ASSERT_EQ(::symlink("/dev/zero", p), 0); }},
        {"a named pipe", [](const QByteArray& p) { ASSERT_EQ(::mkfifo(p, 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The POSIX calls take the path in the file system's encoding.
        const QByteArray native = QFile::encodeName(path());
        c.make(native);
        // A writer that never closes: a read that waits for the end of the pipe would wait for ever.
        const int writer = ::open(native.constData(), O_RDWR | O_NONBLOCK);
        // A fresh history for each case, so nothing loaded in the last case carries over.
        CopyHistory fresh(path(), [this] { return now; });
        const std::string notice = fresh.record(entry(QStringLiteral("2025-03-05T10:00:00Z"), "E\n", "E"));
        EXPECT_NE(notice.find("Cannot read the copy history"), std::string::npos) << notice;
        EXPECT_EQ(fresh.entries().size(), 1u) << "kept in memory for this run";
        // System and hidden entries are listed too, so the link or pipe is counted; seeing only
        // its own name shows that no aside file was made and no lock file left behind.
        EXPECT_EQ(QDir(QFileInfo(path()).absolutePath())
                      .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(path()).fileName()})
            << "nothing set aside or written";
        ::close(writer);
        ::unlink(native.constData());
    }
}

// A file larger than any history the program writes is not read, even when its text would be one: it is set
// aside like any other file that is not a history.
TEST_F(CopyHistoryTest, AFileLargerThanAnyHistoryIsSetAsideUnread)
{
    QByteArray bytes = R"({"format":"zarelo copy history","version":1,"sessions":[]})";
    // The header of N bytes is padded with kMaxHistoryBytes - N + 1 spaces to kMaxHistoryBytes + 1
    // bytes in all; trailing spaces keep it valid JSON, so only its size rejects it.
    bytes.append(QByteArray(static_cast<qsizetype>(kMaxHistoryBytes) - bytes.size() + 1, ' '));
    writeFile(bytes);
    const std::string notice = history.load();
    EXPECT_NE(notice.find("larger than any copy history"), std::string::npos) << notice;
    // now is not moved here, so the aside carries the fixture's stem.
    const QString aside = path() + QStringLiteral(".damaged-20250304-050607");
    EXPECT_EQ(readFile(aside), bytes);

    // Dropping one space leaves exactly kMaxHistoryBytes, which must be read: the bound includes
    // its own value.
    bytes.chop(1);
    writeFile(bytes);
    EXPECT_EQ(history.load(), "") << "the largest file allowed is read";
}

// Copies beyond the latest kKeptEntries are added into the totals of their month, so the file stays bounded
// however long the program is used; the latest copies, which the plots and the weak characters use, stay whole.
TEST_F(CopyHistoryTest, OldCopiesAreKeptAsMonthlyTotals)
{
    // An old history of many copies, as a version without summaries wrote it: the first three in January (one
    // copied wrong), the rest in March.
    QByteArray sessions;
    // kKeptEntries + 4 old copies plus the one recorded below make kKeptEntries + 5, so five go
    // into totals: the three January ones (indices 0 to 2) and two March ones (indices 3 and 4).
    const int count = kKeptEntries + 4;
    for (int i = 0; i < count; ++i) {
        const char* const day = i < 3 ? "2025-01-01T10:00:00Z" : "2025-03-01T10:00:00Z";
        // Adding i seconds gives each copy its own time; copies with the same time would replace
        // one another.
        const QDateTime time = QDateTime::fromString(day, Qt::ISODate).addSecs(i);
        // Only copy 1 is wrong, which gives January totals of 3 sent, 3 copied, 2 correct and 1
        // wrong, and K counts of {3, 2, 0, 1}.
        const int wrong = i == 1 ? 1 : 0;
        sessions += (i > 0 ? "," : "") + QStringLiteral(R"({"time":"%1","sent":1,"copied":1,"correct":%2,"missed":0,)"
                                                        R"("extra":0,"wrong":%3,"characters":{"K":[1,%2,0,%3]}})")
                                             .arg(time.toString(Qt::ISODate))
                                             .arg(1 - wrong)
                                             .arg(wrong)
                                             .toUtf8();
    }
    writeFile(R"({"format":"zarelo copy history","version":1,"sessions":[)" + sessions + "]}");
    ASSERT_EQ(history.load(), "");
    // load does not compact: a long file is held as read until the next write.
    ASSERT_EQ(history.entries().size(), static_cast<std::size_t>(count)) << "read as it is";
    const HistoryEntry latest = entry(QStringLiteral("2025-04-02T10:00:00Z"), "KM\n", "KO");
    // This record writes the file, and the writing compacts it.
    ASSERT_EQ(history.record(latest), "");

    CopyHistory reread(path(), [this] { return now; });
    ASSERT_EQ(reread.load(), "");
    ASSERT_EQ(reread.entries().size(), static_cast<std::size_t>(kKeptEntries));
    EXPECT_EQ(reread.entries().back(), latest);
    // Sent KM and copied KO, so M counts as sent once and wrong once in the entries kept whole.
    EXPECT_EQ(RecentCounts(reread.entries()).at('M'), (CharacterCounts{1, 0, 0, 1})) << "the latest copies whole";
    ASSERT_EQ(reread.summaries().size(), 2u);
    const HistorySummary& january = reread.summaries()[0];
    // Months are numbered as year * 12 plus the zero-based month: January 2025 is 2025 * 12 + 0
    // and March is 2025 * 12 + 2.
    EXPECT_EQ(january.fromMonth, 2025 * 12 + 0);
    EXPECT_EQ(january.toMonth, 2025 * 12 + 0);
    EXPECT_EQ(january.copies, 3);
    EXPECT_EQ(january.totals, (HistorySummary::Totals{3, 3, 2, 0, 0, 1}));
    EXPECT_EQ(january.characters.at('K'), (HistorySummary::Counts{3, 2, 0, 1}));
    EXPECT_EQ(reread.summaries()[1].fromMonth, 2025 * 12 + 2);
    EXPECT_EQ(reread.summaries()[1].copies, 2);
    EXPECT_LT(QFileInfo(path()).size(), 200'000) << "a thousand short copies";
}

TEST(CopyHistoryCompactTest, MonthsBeyondTheKeptSpansJoinTheEarliest)
{
    HistoryData data;
    // One copy a month for 15 months, the clock once set back a year, and one copy far ahead.
    const char* const times[] = {"2024-01-05T10:00:00Z", "2024-02-05T10:00:00Z",      "2024-03-05T10:00:00Z",
                                 "2023-06-05T10:00:00Z", "2024-03-20T10:00:00+05:00", "2024-05-31T23:30:00-05:00",
                                 "9999-12-31T23:59:59Z"};
    for (const char* t : times)
        data.entries.push_back(
            HistoryEntryOf(*ScoreCopy("E\n", QStringLiteral("E")), QDateTime::fromString(t, Qt::ISODate)));
    HistoryData all = data;
    // From the results below, the two numbers act as the entries kept whole (here 1) and the most
    // summary spans (here 10). The latest entry, in 9999, stays whole. 2024-03-20T10:00+05:00 and
    // 2024-03-05 both fall in March (2 copies), and 2024-05-31T23:30-05:00 falls in May by its own
    // date, though it is June in UTC.
    CompactHistory(all, 1, 10);
    std::vector<std::pair<int, int>> spans;
    for (const HistorySummary& s : all.summaries)
        spans.emplace_back(s.fromMonth, s.toMonth);
    const int y2023 = 2023 * 12;
    const int y2024 = 2024 * 12;
    EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{y2023 + 5, y2023 + 5},
                                                       {y2024, y2024},
                                                       {y2024 + 1, y2024 + 1},
                                                       {y2024 + 2, y2024 + 2},
                                                       {y2024 + 4, y2024 + 4}}))
        << "a month by the copy's own date, in month order";
    EXPECT_EQ(all.summaries[3].copies, 2);
    ASSERT_EQ(all.entries.size(), 1u);

    // With no entries kept and at most two spans, the 9999 copy becomes its own span, and the five
    // earlier spans join into one from 2023-06 to 2024-05 with all six copies, each correct.
    CompactHistory(all, 0, 2);
    spans.clear();
    for (const HistorySummary& s : all.summaries)
        spans.emplace_back(s.fromMonth, s.toMonth);
    EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{y2023 + 5, y2024 + 4}, {9999 * 12 + 11, 9999 * 12 + 11}}));
    EXPECT_EQ(all.summaries[0].copies, 6);
    EXPECT_EQ(all.summaries[0].totals.correct, 6);
    EXPECT_TRUE(all.entries.empty());

    // The compacted data must survive a write and parse unchanged.
    const QByteArray bytes = CopyHistoryBytes(all);
    const ParsedHistory back = ParseCopyHistory(bytes);
    ASSERT_EQ(back.kind, ParsedHistory::Kind::History) << back.reason.toStdString();
    EXPECT_EQ(back.data, all);
}

// Counts no practice reaches still cannot make a summary unreadable: the older part gives way.
TEST(CopyHistoryCompactTest, CountsBeyondTheLargestKeepTheNewer)
{
    HistorySummary huge;
    huge.fromMonth = huge.toMonth = 2024 * 12;
    huge.copies = 1;
    // The totals already stand at kLargestSummedCount, so adding the January copy would pass the
    // limit: the older counts are dropped and the summary keeps only the new copy's {1, 1, 1, 0,
    // 0, 0}.
    huge.totals = {kLargestSummedCount, kLargestSummedCount, kLargestSummedCount, 0, 0, 0};
    HistoryData data{{huge},
                     {HistoryEntryOf(*ScoreCopy("E\n", QStringLiteral("E")),
                                     QDateTime::fromString("2024-01-09T10:00:00Z", Qt::ISODate))}};
    CompactHistory(data, 0, 10);
    ASSERT_EQ(data.summaries.size(), 1u);
    EXPECT_EQ(data.summaries[0].totals, (HistorySummary::Totals{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(ParseCopyHistory(CopyHistoryBytes(data)).data, data);

    // So too when two spans are joined.
    HistorySummary later = data.summaries[0];
    later.fromMonth = later.toMonth = 2024 * 12 + 1;
    data.summaries = {huge, later};
    // Joining the two spans would again pass the limit, so the totals of the later span win while
    // the months still cover both.
    CompactHistory(data, 0, 1);
    ASSERT_EQ(data.summaries.size(), 1u);
    EXPECT_EQ(data.summaries[0].totals, later.totals);
    EXPECT_EQ(data.summaries[0].fromMonth, huge.fromMonth) << "the span still covers both";
    EXPECT_EQ(data.summaries[0].toMonth, later.toMonth);
}

// However large each copy (every character, counted in billions), the file written stays within the bound that
// the reader allows, and reads back as it was written.
TEST(CopyHistoryCompactTest, TheFileWrittenStaysWithinTheBound)
{
    HistoryData data;
    HistoryEntry large;
    for (int s = 0; s < 256; ++s) {
        const auto symbol = static_cast<Symbol>(s);
        // Only symbols whose text maps back to the same symbol are used, so every key written can
        // be read back; more than 150 of the 256 values qualify.
        if (SymbolFromText(SymbolText(symbol)) == symbol) {
            large.characters[symbol] = CharacterCounts{999'999'999, 333'333'333, 333'333'333, 333'333'333};
            // Each symbol used adds one to sent, copied and correct.
            large.totals = {large.totals.sent + 1, large.totals.copied + 1, large.totals.correct + 1, 0, 0, 0};
        }
    }
    ASSERT_GT(large.characters.size(), 150u);
    const QDateTime start = QDateTime::fromString("2025-01-01T00:00:00.000Z", Qt::ISODateWithMs);
    for (int i = 0; i < kKeptEntries; ++i) {
        // One hour apart, so no two entries share a time and none replace one another.
        large.time = start.addSecs(3600LL * i);
        data.entries.push_back(large);
    }
    const QByteArray bytes = CopyHistoryBytes(data);
    // data is checked after CopyHistoryBytes, so these checks and the round trip hold for data as
    // that call leaves it: within the bound, more than half of it (so not summarised more than
    // needed), and still at least kRecentSessions entries whole.
    EXPECT_LE(static_cast<std::size_t>(bytes.size()), kMaxHistoryBytes);
    EXPECT_GT(static_cast<std::size_t>(bytes.size()), kMaxHistoryBytes / 2) << "no more summarised than needed";
    EXPECT_GE(data.entries.size(), static_cast<std::size_t>(kRecentSessions));
    const ParsedHistory back = ParseCopyHistory(bytes);
    ASSERT_EQ(back.kind, ParsedHistory::Kind::History) << back.reason.toStdString();
    EXPECT_EQ(back.data, data);
}

// Another program in the middle of a change holds the lock: nothing is written meanwhile, and the score is
// saved with the next one rather than lost.
TEST_F(CopyHistoryTest, WaitsForTheLockAndKeepsWhatCouldNotBeSaved)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    // Taking the lock file stands in for another program in the middle of a change.
    QLockFile other(RecordsLockPath(path()));
    ASSERT_TRUE(other.tryLock(0));
    // A zero wait makes the lock attempt fail at once rather than wait for it.
    CopyHistory busy(
        path(), [this] { return now; }, std::chrono::milliseconds(0));
    const HistoryEntry first = entry(QStringLiteral("2025-03-05T10:00:00Z"), "E\n", "E");
    const std::string notice = busy.record(first);
    EXPECT_NE(notice.find("Another program holds the lock"), std::string::npos) << notice;
    EXPECT_NE(notice.find("saved with the next one"), std::string::npos) << notice;
    // The file is not even created while the lock is held.
    EXPECT_FALSE(QFileInfo::exists(path())) << "written while another program held the lock";
    EXPECT_EQ(busy.entries(), std::vector<HistoryEntry>{first}) << "shown meanwhile";

    other.unlock();
    const HistoryEntry second = entry(QStringLiteral("2025-03-05T11:00:00Z"), "T\n", "T");
    // Once the lock is free, the next record saves both the pending first entry and the second.
    EXPECT_EQ(busy.record(second), "");
    CopyHistory reread(path(), [this] { return now; });
    reread.load();
    EXPECT_EQ(reread.entries(), (std::vector<HistoryEntry>{first, second}));
    // The lock file is removed after the write.
    EXPECT_FALSE(QFileInfo::exists(RecordsLockPath(path()))) << "the lock is released";
}

// A damaged file is set aside only under the lock: another program holding it may be replacing the file with a
// sound one at this moment.
TEST_F(CopyHistoryTest, ADamagedFileIsSetAsideOnlyUnderTheLock)
{
    writeFile("damaged");
    QLockFile other(RecordsLockPath(path()));
    ASSERT_TRUE(other.tryLock(0));
    CopyHistory busy(
        path(), [this] { return now; }, std::chrono::milliseconds(0));
    // load cannot set the damaged file aside without the lock, so it only reports it.
    const std::string notice = busy.load();
    EXPECT_NE(notice.find("left as it is for now"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Another program holds the lock"), std::string::npos) << notice;
    EXPECT_EQ(filesBeside(), (QStringList{QFileInfo(path()).fileName(), QStringLiteral("records.lock")}))
        << "nothing renamed";
    EXPECT_EQ(readFile(path()), "damaged");

    other.unlock();
    // With the lock free, load sets the file aside and says where.
    EXPECT_NE(busy.load().find("It was kept as"), std::string::npos);
    // Only the aside remains: the damaged file was renamed and the lock file removed.
    EXPECT_EQ(filesBeside(), QStringList{QStringLiteral("copy-history.json.damaged-20250304-050607")});
}

// Two programs scoring at once, each many times: every score of both is in the history.
TEST_F(CopyHistoryTest, TwoProgramsScoringAtOnceLoseNoScore)
{
    constexpr int kEach = 40;
    test::RunProgramsAtOnce(2, [this](int w) {
        // A one-minute wait lets each process wait out the other's writes instead of failing.
        CopyHistory mine(
            path(), [this] { return now; }, std::chrono::seconds(60));
        bool ok = true;
        for (int i = 0; i < kEach; ++i) {
            // Times are w * 1000 + i seconds; with i below 40 the two processes never share a
            // time, so no entry replaces another.
            const QDateTime t = QDateTime::fromString("2025-03-01T00:00:00Z", Qt::ISODate).addSecs(w * 1000 + i);
            // The record call comes before && ok, so it still runs after an earlier failure; an
            // empty notice counts as saved.
            ok = mine.record(HistoryEntryOf(*ScoreCopy("E\n", QStringLiteral("E")), t)).empty() && ok;
        }
        return ok;
    });
    ASSERT_EQ(history.load(), "");
    // 2 processes times 40 records each: all 80 must be in the file.
    EXPECT_EQ(history.entries().size(), 2u * kEach);
}

// File names in messages as every box shows them: a character beyond Windows-1252 as \uNNNN, not '?'.
TEST(CopyHistoryMessageTest, NamesTheFileReadably)
{
    QTemporaryDir home;
    // The folder name holds a character outside Windows-1252, which the notice must spell as an
    // escape.
    const QString path = home.filePath(QStringLiteral("\u03a9mega/copy-history.json"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("damaged");
    f.close();
    // In UTC this clock gives the same aside stem, 20250304-050607.
    CopyHistory history(path, [] { return QDateTime::fromString("2025-03-04T05:06:07Z", Qt::ISODate); });
    const std::string notice = history.load();
    EXPECT_NE(notice.find("\\u03A9mega/copy-history.json\""), std::string::npos) << notice;
    EXPECT_NE(notice.find("\\u03A9mega/copy-history.json.damaged-20250304-050607\""), std::string::npos) << notice;
    // No question mark anywhere means no character was replaced in the message.
    EXPECT_EQ(notice.find('?'), std::string::npos) << notice;
}

// Sets an environment variable (or unsets it, for nothing) while it lives.
class ScopedVariable {
public:
    // name_ keeps only the pointer, so the name must outlive the object; here it is always a
    // string literal.
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // The old value is copied into a string, since the pointer from getenv may no longer be
        // valid after setenv.
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // The variable is restored if it was set before, and unset if it was not.
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CopyHistoryPathTest, FollowsTheXdgRulesAndNeverTheRootFolder)
{
    // CopyHistoryPathFor returns the data folder followed by this name, or an empty string when
    // there is no folder.
    const QString file = QStringLiteral("/zarelo/copy-history.json");
    struct Case {
        const char* xdg;
        const char* home;
        const char* userDatabase;
        const char* folder;  // of the file, or nullptr for none
    } const cases[] = {
        {"/data/mine", "/home/u", "/home/p", "/data/mine"},
        {"/data/mine/", "/home/u", "/home/p", "/data/mine"},
        {"", "/home/u", "/home/p", "/home/u/.local/share"},
        {"data", "/home/u", "/home/p", "/home/u/.local/share"},  // relative: ignored
        {"./data", "", "/home/p", "/home/p/.local/share"},
        {"", "", "/home/p", "/home/p/.local/share"},          // HOME unset
        {"", "relative", "/home/p", "/home/p/.local/share"},  // nor a relative one
        {"", "/", "/home/p", "/home/p/.local/share"},         // never the root folder
        {"", "", "/", nullptr},
        {"", "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg) + " | " + c.home + " | " + c.userDatabase);
        EXPECT_EQ(
            CopyHistoryPathFor(QString::fromUtf8(c.xdg), QString::fromUtf8(c.home), QString::fromUtf8(c.userDatabase)),
            c.folder ? QString::fromUtf8(c.folder) + file : QString());
    }
}

TEST(CopyHistoryPathTest, WithoutHomeTheUserDatabaseNamesTheFolder)
{
    // The home folder comes from the user database, cleaned so that it compares with the result.
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const QString userHome = QDir::cleanPath(QFile::decodeName(user->pw_dir));
    // A root home would give no path at all, so the expected path cannot be built.
    if (userHome == QStringLiteral("/"))
        GTEST_SKIP() << "this user's home is the root folder";
    // A relative XDG_DATA_HOME and no HOME leave only the user database to name the folder.
    ScopedVariable xdg("XDG_DATA_HOME", "relative/data");
    ScopedVariable home("HOME", nullptr);
    EXPECT_EQ(DefaultCopyHistoryPath(), userHome + QStringLiteral("/.local/share/zarelo/copy-history.json"));
}

TEST(CopyHistoryPathTest, AHistoryWithNoPlaceWritesNothingAndSaysWhy)
{
    // An empty path gives a history with nowhere to write.
    CopyHistory nowhere(QString(), [] { return QDateTime(); });
    const QDateTime time = QDateTime::fromString("2025-03-04T05:06:07Z", Qt::ISODate);
    const std::string notice = nowhere.record(HistoryEntryOf(*ScoreCopy("E\n", QStringLiteral("E")), time));
    EXPECT_NE(notice.find("no folder for the copy history"), std::string::npos) << notice;
    // The entry is still kept in memory for this run.
    EXPECT_EQ(nowhere.entries().size(), 1u);
}

}  // namespace
}  // namespace tavo::sessions
