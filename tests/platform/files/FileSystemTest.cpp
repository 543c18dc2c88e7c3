#include "platform/files/FileSystem.h"
#include "platform/files/ReplacingFile.h"
#include "platform/files/Utf8.h"

#include <QByteArrayView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace tavo::platform {
namespace {

TEST(FileSystem, ShowsAnyNameReadablyOnOneLine)
{
    struct Case {
        std::string bytes;
        std::string shown;  // Windows-1252
    };
    const Case cases[] = {
        {"lesson.txt", "lesson.txt"},
        {"caf\xC3\xA9.txt", "caf\xE9.txt"},      // UTF-8 é, shown as the Windows-1252 é
        {"caf\xE9.txt", "caf\\xE9.txt"},         // a byte that is not UTF-8
        {"\xE2\x82\xAC", "\x80"},                // the euro sign has a Windows-1252 code
        {"\xCE\xB1\xCE\xB2", "\\u03B1\\u03B2"},  // Greek has none
        {"\xF0\x9F\x98\x80", "\\u1F600"},        // nor has an emoji
        {"two\nlines\t", "two\\x0Alines\\x09"},  // control characters
        {"\xC2\x85", "\\u0085"},                 // a C1 control
        {"\xC0\xAF", "\\xC0\\xAF"},              // an overlong form is no UTF-8
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},     // nor is a surrogate
        {"\xE2\x82", "\\xE2\\x82"},              // a character cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadableName(c.bytes), c.shown) << c.bytes;
}

TEST(FileSystem, NamesAFileInAMessageBetweenQuotes)
{
    EXPECT_EQ(QuotedName("lesson.txt"), "\"lesson.txt\"");
    EXPECT_EQ(QuotedName("caf\xC3\xA9\n.txt"), "\"caf\xE9\\x0A.txt\"");
    EXPECT_EQ(QuotedName(""), "\"\"");
}

// A whole text is checked with Qt's QByteArrayView::isValidUtf8(), a text cut at a length with ours: the two,
// and the decoder that shows names, must hold the same rules.
TEST(FileSystem, TellsValidUtf8FromACharacterCutOffAtTheEnd)
{
    const auto decodesWhole = [](std::string_view bytes) {
        while (!bytes.empty()) {
            const auto c = DecodeUtf8(bytes);
            if (!c)
                return false;
            bytes.remove_prefix(c->length);
        }
        return true;
    };
    for (const std::string_view bytes :
         {"a\xC5\x82", "a\xC5", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF"}) {
        EXPECT_EQ(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8(), decodesWhole(bytes))
            << bytes;
        if (decodesWhole(bytes)) {
            EXPECT_TRUE(IsUtf8AllowingCutEnd(bytes)) << bytes;
        }
    }
    EXPECT_TRUE(IsUtf8AllowingCutEnd("a\xC5"));
    EXPECT_TRUE(IsUtf8AllowingCutEnd("a\xF0\x9F\x98"));
    EXPECT_FALSE(IsUtf8AllowingCutEnd("a\xE0\x80"));  // could only become an overlong form
    EXPECT_FALSE(IsUtf8AllowingCutEnd("a\xC5"
                                      "b"));         // cut short before more text
    EXPECT_FALSE(IsUtf8AllowingCutEnd("\xF4\x90"));  // beyond U+10FFFF
}

class ReplacingFileTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    static std::string read(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static unsigned modeOf(const std::string& p)
    {
        struct stat s {};
        ::lstat(p.c_str(), &s);
        return s.st_mode & 07777u;
    }
    QTemporaryDir dir;
};

TEST_F(ReplacingFileTest, ReplacesTheTargetOfALinkAndKeepsPermissions)
{
    std::ofstream(path("target.txt")) << "old";
    ::chmod(path("target.txt").c_str(), 0640);
    ASSERT_EQ(::symlink("target.txt", path("link.txt").c_str()), 0);
    {
        ReplacingFile file(path("link.txt"));
        ASSERT_TRUE(file.isOpen()) << file.reason();
        EXPECT_EQ(file.target(), path("target.txt"));
        ASSERT_TRUE(file.write("new", 3));
        EXPECT_EQ(read(path("target.txt")), "old");  // nothing changes before the commit
        ASSERT_TRUE(file.commit()) << file.reason();
    }
    EXPECT_EQ(read(path("target.txt")), "new");
    EXPECT_EQ(modeOf(path("target.txt")), 0640u);
    char target[64] = {};
    EXPECT_EQ(std::string(target, static_cast<std::size_t>(::readlink(path("link.txt").c_str(), target, 63))),
              "target.txt");
}

TEST_F(ReplacingFileTest, ANewFileGetsTheUsualPermissionsAndACancelLeavesNothing)
{
    const mode_t mask = ::umask(022);
    {
        ReplacingFile file(path("new.txt"));
        ASSERT_TRUE(file.write("text", 4));
        ASSERT_TRUE(file.commit());
    }
    {
        ReplacingFile file(path("dropped.txt"));
        ASSERT_TRUE(file.write("text", 4));
    }  // never committed
    ::umask(mask);
    EXPECT_EQ(modeOf(path("new.txt")), 0644u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"new.txt"});
}

// After the rename the folder is synced: that works where folders live in memory as on disk.
TEST_F(ReplacingFileTest, ACommitSyncsItsFolderOnDiskAndInMemory)
{
    QTemporaryDir inMemory(QStringLiteral("/dev/shm/tavo-test-XXXXXX"));
    ASSERT_TRUE(inMemory.isValid()) << "no /dev/shm";
    for (const QString& folder : {inMemory.path(), dir.path()}) {
        const std::string name = folder.toStdString() + "/kept.txt";
        std::ofstream(name) << "old";
        ReplacingFile file(name);
        ASSERT_TRUE(file.write("new", 3));
        EXPECT_TRUE(file.commit()) << file.reason();
        EXPECT_EQ(file.reason(), "");
        EXPECT_EQ(read(name), "new");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.txt"});
    }
}

// A folder this user may write but not read cannot be opened to be synced: the rename stands all the same.
TEST_F(ReplacingFileTest, ACommitStandsInAFolderThatCannotBeRead)
{
    std::ofstream(path("kept.txt")) << "old";
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as the superuser, who may read any folder: the unreadable folder is not checked";
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0300), 0);
    ReplacingFile file(path("kept.txt"));
    ASSERT_TRUE(file.write("newer", 5));
    const bool committed = file.commit();
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
    EXPECT_TRUE(committed) << file.reason();
    EXPECT_EQ(read(path("kept.txt")), "newer");
}

// A rename that fails leaves no temporary file and gives the system's reason.
TEST_F(ReplacingFileTest, AFailedRenameSaysWhyAndLeavesNothing)
{
    const QString folder = dir.filePath("gone");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::string name = folder.toStdString() + "/file.txt";
    ReplacingFile file(name);
    ASSERT_TRUE(file.write("text", 4));
    // Replace the target's name by a folder that holds something: rename(2) cannot put a file over it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(name) + "/inside"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.reason(), "Is a directory.");
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ReplacingFileTest, TellsTwoNamesOfOneFileApart)
{
    std::ofstream(path("a.txt")) << "a";
    ASSERT_EQ(::link(path("a.txt").c_str(), path("hard.txt").c_str()), 0);
    EXPECT_TRUE(SameFile(path("a.txt"), path("hard.txt")));
    EXPECT_TRUE(SameFile(path("a.txt"), dir.path().toStdString() + "/./a.txt"));
    EXPECT_TRUE(SameFile(path("new.txt"),
                         dir.path().toStdString() + "/../" + QDir(dir.path()).dirName().toStdString() + "/new.txt"));
    EXPECT_FALSE(SameFile(path("a.txt"), path("new.txt")));
    EXPECT_FALSE(SameFile(path("new.txt"), path("other.txt")));
}

// Only a regular file within the bound is read; nothing else is read at all, and nothing can hold the caller.
TEST(FileSystem, ReadsOnlyARegularFileWithinItsBound)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const auto write = [](const std::string& path, const std::string& bytes) { std::ofstream(path) << bytes; };
    write(folder + "/ten", "0123456789");
    write(folder + "/empty", "");
    ASSERT_EQ(::symlink("/dev/zero", (folder + "/zero").c_str()), 0);
    ASSERT_EQ(::symlink((folder + "/gone").c_str(), (folder + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    // A writer that never closes the pipe: reading it to its end would wait for ever.
    const int writer = ::open((folder + "/pipe").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "x", 1), 1);

    using S = RegularFileRead::Status;
    struct Case {
        const char* name;
        std::size_t bound;
        S status;
        const char* bytes;
    } const cases[] = {
        {"ten", 10, S::Ok, "0123456789"}, {"ten", 9, S::TooLarge, ""},      {"empty", 0, S::Ok, ""},
        {"missing", 10, S::Missing, ""},  {"dangling", 10, S::Missing, ""}, {"zero", 10, S::NotOpened, ""},
        {"pipe", 10, S::NotOpened, ""},   {"", 10, S::NotOpened, ""},  // the folder itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegularFileRead read = ReadRegularFile(folder + "/" + c.name, c.bound);
        EXPECT_EQ(read.status, c.status) << read.reason;
        EXPECT_EQ(read.bytes, QByteArray(c.bytes));
        EXPECT_EQ(read.reason.empty(), c.status == S::Ok) << read.reason;
    }
    ::close(writer);
}

}  // namespace
}  // namespace tavo::platform
