/*
 * Exercises Course, which keeps a CourseState in a JSON file under a temporary home folder. Each
 * test builds Course objects through the fixture, all sharing one path and one fixed clock. Load
 * reports an empty message on success, and each change is written at once so a later Course reads
 * it back. A damaged file is renamed aside with a clock-stamped suffix. Two objects, or two
 * programs, changing the same file each apply their change to the file as it currently stands.
 */
#include "course/Course.h"

#include "sessions/CopyHistory.h"
#include "support/ProgramsAtOnce.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavo::course {
namespace {

class CourseStoreTest : public ::testing::Test {
protected:
    // Every Course built by the fixture points at this one file, so separate objects act as
    // separate runs or programs sharing it.
    QString path() const { return home.filePath(QStringLiteral("zarelo/course-progress.json")); }
    // The clock lambda captures this, so every result time and damaged-file stamp comes from now.
    // lockWait is passed through, and the concurrent test raises it to 60 seconds.
    Course course(std::chrono::milliseconds lockWait = std::chrono::seconds(3))
    {
        return Course(
            path(), [this] { return now; }, lockWait);
    }
    void writeFile(const QByteArray& bytes)
    {
        // The folder is made first because the temporary home starts empty, and QFile cannot
        // create a file in a missing folder.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Lists only regular files beside the progress file, sorted by name, so a test can see whether
    // the damaged file was renamed or left in place.
    QStringList filesBeside() const
    {
        return QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir home;
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-13T10:20:30Z"), Qt::ISODate);
};

TEST_F(CourseStoreTest, KeepsTheCourseAcrossRuns)
{
    {
        // Every change in this scope is on disk by its end, since the second Course below only
        // loads from the file.
        Course c = course();
        ASSERT_EQ(c.load(), "");
        EXPECT_EQ(c.state(), CourseState{});
        LessonOutcome outcome = LessonOutcome::Again;
        EXPECT_EQ(c.recordLesson(1, 95.0, outcome), "");
        EXPECT_EQ(outcome, LessonOutcome::Passed);
        EXPECT_EQ(c.setPassMark(85.0), "");
        EXPECT_EQ(c.setMinutes(3), "");
        // Passing lesson 1 makes lesson 2 the one reached, so its characters K M U count as
        // learned.
        EXPECT_EQ(c.learnedCharacters(), "KMU");
    }
    Course again = course();
    ASSERT_EQ(again.load(), "");
    EXPECT_EQ(again.state().lesson, 2);
    EXPECT_EQ(again.state().passMark, 85.0);
    EXPECT_EQ(again.state().minutes, 3);
    // Best and last both carry the fixture's fixed time, with one run.
    EXPECT_EQ(again.state().results.at(1), (LessonResult{95.0, now, 95.0, now, 1}));
    // K and M still open the new order, so lesson 2 stays reached and its characters become the
    // first three, KMQ.
    EXPECT_EQ(again.setOrder("KMQ"), "");
    EXPECT_EQ(again.learnedCharacters(), "KMQ");
    EXPECT_EQ(again.resetOrder(), "");
    EXPECT_EQ(again.state().order, kDefaultOrder);
    EXPECT_EQ(again.state().lesson, 2) << "K M, the first lesson's characters, stayed throughout";
}

// A damaged file (not JSON, or JSON of the wrong shape for a course) is set aside, never lost, the user told,
// and the course starts again.
TEST_F(CourseStoreTest, ADamagedFileIsSetAsideAndTheUserTold)
{
    // Three kinds of damage: JSON cut off mid-string, valid JSON with a repeated character, and
    // lesson 7 on a three-character order that has only two lessons.
    const QByteArray damaged[] = {
        "{\"format\": \"zarelo course progress\", \"version\": 1, \"order\": \"K",
        "{\"format\": \"zarelo course progress\", \"version\": 1, \"order\": \"K M K\", \"lesson\": 1, "
        "\"passMark\": 90, \"minutes\": 5, \"lessons\": []}",
        "{\"format\": \"zarelo course progress\", \"version\": 1, \"order\": \"K M U\", \"lesson\": 7, "
        "\"passMark\": 90, \"minutes\": 5, \"lessons\": []}",
    };
    for (const QByteArray& bytes : damaged) {
        // Each case starts from an empty folder, so files set aside by earlier cases are not
        // counted.
        QDir(QFileInfo(path()).absolutePath()).removeRecursively();
        writeFile(bytes);
        Course c = course();
        const std::string message = c.load();
        EXPECT_NE(message.find("course progress"), std::string::npos) << message;
        // The message must name the set-aside file, whose suffix is stamped from the fixture's
        // clock.
        EXPECT_NE(message.find("damaged-20261213"), std::string::npos) << message;
        EXPECT_EQ(c.state(), CourseState{});
        const QStringList files = filesBeside();
        // Exactly one file remains, the damaged one under its new name; no progress file is left
        // at the old path.
        ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        EXPECT_TRUE(files[0].startsWith(QStringLiteral("course-progress.json.damaged-"))) << files[0].toStdString();
        QFile aside(QFileInfo(path()).absolutePath() + u'/' + files[0]);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes) << "kept as it was";
        LessonOutcome outcome = LessonOutcome::Again;
        // The first change after the reset writes a fresh progress file beside the set-aside one.
        EXPECT_EQ(c.recordLesson(1, 90.0, outcome), "");
        EXPECT_TRUE(QFileInfo::exists(path()));
    }
}

// Two programs that read the course at start-up and change it in turn: each change applies itself to the file
// as it stands, not to what its program read before.
TEST_F(CourseStoreTest, EachChangeAppliesToTheFileAsItStands)
{
    // Both objects load the empty course before either changes it, so each holds a stale copy when
    // the other writes.
    Course first = course();
    Course second = course();
    ASSERT_EQ(first.load(), "");
    ASSERT_EQ(second.load(), "");
    LessonOutcome outcome = LessonOutcome::Again;
    ASSERT_EQ(first.recordLesson(1, 95.0, outcome), "");
    ASSERT_EQ(second.setMinutes(9), "");
    // This run of 40 lands on top of first's pass. Runs reach 2, best stays 95 and lesson 2 stays
    // reached, although second never loaded that pass.
    ASSERT_EQ(second.recordLesson(1, 40.0, outcome), "");
    // first's pass-mark change keeps the 9 minutes written by second.
    ASSERT_EQ(first.setPassMark(80.0), "");
    // Each object holds the state of its own last write, so both show the merged results. Only
    // first checks the pass mark, because second wrote before it was set.
    for (const Course* c : {&first, &second}) {
        EXPECT_EQ(c->state().results.at(1).runs, 2);
        EXPECT_EQ(c->state().results.at(1).best, 95.0);
        EXPECT_EQ(c->state().results.at(1).last, 40.0);
        EXPECT_EQ(c->state().lesson, 2);
        EXPECT_EQ(c->state().minutes, 9);
    }
    EXPECT_EQ(first.state().passMark, 80.0);
    // A fresh load must match first, which made the last change.
    Course third = course();
    ASSERT_EQ(third.load(), "");
    EXPECT_EQ(third.state(), first.state());
}

// Two programs at once: each change reads the file again under the lock, so both programs' results count.
TEST_F(CourseStoreTest, TwoProgramsRecordingAtOnceLoseNothing)
{
    // RunProgramsAtOnce runs the callback in two programs, w 0 and w 1. Each returns true only if
    // its load and every change gave an empty message.
    constexpr int kEach = 25;
    test::RunProgramsAtOnce(2, [this](int w) {
        // A long lock wait lets each change outlast the other program's hold instead of failing.
        Course mine = course(std::chrono::seconds(60));
        bool ok = mine.load().empty();
        for (int i = 0; i < kEach; ++i) {
            LessonOutcome outcome = LessonOutcome::Again;
            // The first program passes lesson 1 each time; the second practises it below the mark and sets the
            // minutes, which the first never touches.
            ok = mine.recordLesson(1, w == 0 ? 95.0 : 50.0, outcome).empty() && ok;
            if (w == 1)
                ok = mine.setMinutes(10 + i % 3).empty() && ok;
        }
        return ok;
    });
    // 50 runs in all show that no write was lost. The minutes equal the second program's last
    // setting, 10 + 24 % 3 = 10.
    Course c = course();
    ASSERT_EQ(c.load(), "");
    ASSERT_TRUE(c.state().results.contains(1));
    EXPECT_EQ(c.state().results.at(1).runs, 2 * kEach);
    EXPECT_EQ(c.state().results.at(1).best, 95.0);
    EXPECT_EQ(c.state().lesson, 2);
    EXPECT_EQ(c.state().minutes, 10 + (kEach - 1) % 3);
}

}  // namespace
}  // namespace tavo::course
