#include "platform/files/FileLock.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace tavo::platform {
namespace {

using std::chrono::milliseconds;

// Two owners of one lock take turns: the second is refused, with the holder named, until the first lets go.
TEST(FileLock, TwoOwnersTakeTurns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.lock"));
    FileLock first(path);
    FileLock second(path);
    ASSERT_TRUE(first.acquire(milliseconds(0)));
    EXPECT_FALSE(second.acquire(milliseconds(0)));
    EXPECT_NE(second.reason().find("Another program holds the lock"), std::string::npos) << second.reason();
    EXPECT_NE(second.reason().find("(process " + std::to_string(::getpid()) + ")"), std::string::npos)
        << second.reason();
    first.release();
    EXPECT_TRUE(second.acquire(milliseconds(0)));
    EXPECT_TRUE(second.held());
}

// A program that died holding the lock does not keep the others out.
TEST(FileLock, ALockLeftByAProgramThatDiedIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.lock"));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto* lock = new FileLock(path);  // never released: the process ends without unlocking
        ::_exit(lock->acquire(milliseconds(0)) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(path)) << "the lock is left behind";
    FileLock mine(path);
    EXPECT_TRUE(mine.acquire(milliseconds(0))) << mine.reason();
}

TEST(FileLock, ALockThatCannotBeMadeSaysWhy)
{
    FileLock nowhere(QStringLiteral("/nonexistent-folder/records.lock"));
    EXPECT_FALSE(nowhere.acquire(milliseconds(0)));
    EXPECT_NE(nowhere.reason().find("\"/nonexistent-folder/records.lock\" cannot be made"), std::string::npos)
        << nowhere.reason();
}

}  // namespace
}  // namespace tavo::platform
