/*
 * Tests RecordsFile, a JSON store read with load() and written with change(), through a fixture
 * whose file holds an array of tallies under a temporary home. Each test builds one or two
 * RecordsFile objects on the same path and checks their in-memory root against the raw bytes on
 * disk. The cases cover a missing file, a damaged file set aside, a newer version left untouched,
 * a held lock or a failed write that defers a save, and two workers appending at once. A second
 * instance calling load() is how a test proves what was really written.
 */
#include "sessions/RecordsFile.h"

#include "sessions/CopyHistory.h"
#include "support/ProgramsAtOnce.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

namespace tavo::sessions {
namespace {

// A file of "tallies": an array of numbers, each change appends one.
class RecordsFileTest : public ::testing::Test {
protected:
    // The zarelo folder does not exist in a new temporary home; the first test shows change()
    // creating it, and writeFile creates it for planted files.
    QString path() const { return home.filePath(QStringLiteral("zarelo/tallies.json")); }
    RecordsFile file(std::chrono::milliseconds lockWait = RecordsFile::kLockWait)
    {
        // Builds the file with format name "zarelo tallies" and version 2, and a clock that
        // returns the fixture's fixed now; a test passes lockWait to shorten the wait for the
        // lock.
        return RecordsFile(
            path(), QStringLiteral("tallies"), QStringLiteral("zarelo tallies"), 2,
            [](const QJsonObject& root) {
                // The validator returns an empty string when the root is acceptable and a reason
                // otherwise; load's notice repeats that reason.
                return root.value(QStringLiteral("tallies")).isArray() ? QString()
                                                                       : QStringLiteral("it holds no tallies");
            },
            [this] { return now; }, lockWait);
    }
    static std::function<void(QJsonObject&)> append(int n)
    {
        // toArray returns a copy, so the grown array must be inserted back or the change would be
        // lost.
        return [n](QJsonObject& root) {
            QJsonArray a = root.value(QStringLiteral("tallies")).toArray();
            a.append(n);
            root.insert(QStringLiteral("tallies"), a);
        };
    }
    // Reads only the in-memory root, not the disk.
    static QJsonArray tallies(const RecordsFile& f) { return f.root().value(QStringLiteral("tallies")).toArray(); }
    // Plants raw bytes, damaged or newer, before a RecordsFile loads them.
    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile() const
    {
        QFile f(path());
        // A missing file reads as an empty QByteArray.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList filesBeside() const
    {
        // Lists every regular file in the folder by name, so the check that follows also proves
        // load left no new tallies.json or any other file beside the one set aside.
        return QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir home;
    // A fixed instant, so the name given to a set-aside file is the same in every run.
    QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-04T05:06:07Z"), Qt::ISODate);
};

TEST_F(RecordsFileTest, WritesWhatChangedAndReadsItBack)
{
    RecordsFile f = file();
    ASSERT_EQ(f.load(), "") << "a missing file is an empty one";
    EXPECT_EQ(f.root().value(QStringLiteral("format")).toString(), QStringLiteral("zarelo tallies"));
    EXPECT_EQ(f.change(append(1)), "");
    EXPECT_EQ(f.change(append(2)), "");
    RecordsFile again = file();
    ASSERT_EQ(again.load(), "");
    EXPECT_EQ(tallies(again), (QJsonArray{1, 2}));
    // The version written is the one passed to the constructor, not one taken from the file.
    EXPECT_EQ(again.root().value(QStringLiteral("version")).toInt(), 2);
}

// Whatever is wrong with the file, it is kept aside under its own name and a new one begins.
TEST_F(RecordsFileTest, AFileThatIsNotOneIsSetAsideAndANewOneBegins)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    // Each reason is a substring that load's notice must contain.
    const Case cases[] = {
        {"not JSON", "{\"format\": \"zarelo tal", "it is not JSON"},
        {"no object", "[1, 2]", "it holds no object"},
        {"another format", R"({"format": "zarelo copy history", "version": 1, "tallies": []})",
         "not a file of tallies"},
        {"no version", R"({"format": "zarelo tallies", "tallies": []})", "version"},
        {"a broken version", R"({"format": "zarelo tallies", "version": 1.5, "tallies": []})", "version"},
        {"the wrong shape", R"({"format": "zarelo tallies", "version": 1, "tallies": 3})", "it holds no tallies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock never moves, so every case sets its file aside under the same name; clearing
        // the folder keeps one case from seeing another's file.
        QDir(QFileInfo(path()).absolutePath()).removeRecursively();
        writeFile(c.bytes);
        RecordsFile f = file();
        const std::string notice = f.load();
        EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
        EXPECT_NE(notice.find("It was kept as"), std::string::npos) << notice;
        // The name is the file name plus ".damaged-" and a timestamp taken from the fixture's now.
        const QString aside = QStringLiteral("tallies.json.damaged-20250304-050607");
        EXPECT_EQ(filesBeside(), QStringList{aside});
        QFile kept(QFileInfo(path()).absolutePath() + QLatin1Char('/') + aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes) << "kept byte for byte";
        // After the damaged file is set aside, change starts from an empty root, so only 7 is
        // present.
        EXPECT_EQ(f.change(append(7)), "");
        EXPECT_EQ(tallies(f), QJsonArray{7});
    }
}

TEST_F(RecordsFileTest, AFileOfANewerVersionIsLeftAloneAndChangesStayInMemory)
{
    const QByteArray newer = R"({"format": "zarelo tallies", "version": 3, "tallies": [9]})";
    writeFile(newer);
    RecordsFile f = file();
    const std::string notice = f.load();
    EXPECT_NE(notice.find("newer version"), std::string::npos) << notice;
    EXPECT_NE(f.change(append(1)).find("not saved"), std::string::npos);
    // The newer file's 9 is not loaded, so memory holds [1], not [9, 1].
    EXPECT_EQ(tallies(f), QJsonArray{1}) << "shown while the program runs";
    EXPECT_EQ(readFile(), newer);
}

// A change made while another program holds the lock is kept, shown, and saved with the next one, once each.
TEST_F(RecordsFileTest, AChangeThatCannotBeSavedNowIsSavedWithTheNext)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    // Holds the lock as another program would; tryLock(0) does not wait.
    QLockFile other(RecordsLockPath(path()));
    ASSERT_TRUE(other.tryLock(0));
    // A lock wait of 0 makes change give up at once instead of blocking.
    RecordsFile f = file(std::chrono::milliseconds(0));
    const std::string notice = f.change(append(1));
    EXPECT_NE(notice.find("saved with the next one"), std::string::npos) << notice;
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_EQ(tallies(f), QJsonArray{1});

    other.unlock();
    EXPECT_EQ(f.change(append(2)), "");
    // 1 appears once: the deferred change is written with the next one and not applied a second
    // time.
    EXPECT_EQ(tallies(f), (QJsonArray{1, 2}));
    RecordsFile again = file();
    again.load();
    EXPECT_EQ(tallies(again), (QJsonArray{1, 2}));
}

// A change whose write fails is applied once in memory, not again when the file has been read anew.
TEST_F(RecordsFileTest, AFailedWriteKeepsTheChangeOnce)
{
    RecordsFile f = file();
    ASSERT_EQ(f.change(append(1)), "");
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner));  // refused even for the superuser
    EXPECT_NE(f.change(append(2)).find("saved with the next one"), std::string::npos);
    EXPECT_EQ(tallies(f), (QJsonArray{1, 2}));
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Once the file is writable again the next change writes all three, and 2 still appears only
    // once.
    EXPECT_EQ(f.change(append(3)), "");
    EXPECT_EQ(tallies(f), (QJsonArray{1, 2, 3}));
}

TEST_F(RecordsFileTest, TwoProgramsChangingAtOnceLoseNothing)
{
    constexpr int kEach = 40;
    // Each worker w appends w * 1000 + i, so the two workers' tallies never collide.
    test::RunProgramsAtOnce(2, [this](int w) {
        // A 60 s lock wait makes each worker wait for the other rather than defer its save.
        RecordsFile mine = file(std::chrono::seconds(60));
        bool ok = true;
        for (int i = 0; i < kEach; ++i)
            ok = mine.change(append(w * 1000 + i)).empty() && ok;
        return ok;
    });
    RecordsFile f = file();
    ASSERT_EQ(f.load(), "");
    // 80 entries means neither worker overwrote the other's appends.
    EXPECT_EQ(tallies(f).size(), 2 * kEach);
}

TEST(RecordsPathTest, LiesBesideTheCopyHistory)
{
    // The test is skipped when DefaultCopyHistoryPath is empty, since there is then no folder to
    // compare.
    const QString history = DefaultCopyHistoryPath();
    if (history.isEmpty())
        GTEST_SKIP() << "no home folder";
    EXPECT_EQ(RecordsPath(QStringLiteral("x.json")), QFileInfo(history).absolutePath() + QStringLiteral("/x.json"));
}

}  // namespace
}  // namespace tavo::sessions
