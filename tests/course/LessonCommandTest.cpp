/*
 * Runs the built tavow program as a separate process with --generate and --lesson, and checks the
 * lesson file it writes against the text the Course window's code makes from the same records.
 * Each run gets HOME, XDG_DATA_HOME and XDG_CONFIG_HOME inside a temporary home and starts in a
 * temporary working folder. The user's copy history and course progress are set up by writing them
 * with CopyHistory and Course into that data folder before tavow starts. windowText loads the
 * start-up records from the same working folder and builds the request with CourseLesson, so both
 * sides share the seed, speeds and history. Letter counts then check how the dealing weights show
 * in the text.
 */
#include "course/LessonCommand.h"

#include "course/Course.h"
#include "sessions/ConsoleBoxes.h"
#include "sessions/CopyHistory.h"
#include "sessions/StartupRecords.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace tavo::course {
namespace {

// The program run as a user runs it, in a folder of its own with a home and data folder of its own (no options
// file: the start-up speeds).
class LessonCommandTest : public ::testing::Test {
protected:
    // exitCode stays -1 unless the process ended normally.
    struct Result {
        int exitCode = -1;
        std::string out;
        std::string err;
    };
    Result tavow(const QStringList& arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Every location the program could read or write user files from is inside the temporary
        // home.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work.path());
        p.start(QStringLiteral(TAVO_PROGRAM), arguments);
        // Waits up to 120 s. A timeout is recorded, but the test goes on and reads whatever output
        // there is.
        EXPECT_TRUE(p.waitForFinished(120'000)) << "tavow did not end";
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
                p.readAllStandardError().toStdString()};
    }
    QString dataHome() const { return home.filePath(QStringLiteral("data")); }
    QString dataFile(const char* name) const { return dataHome() + QStringLiteral("/zarelo/") + QLatin1String(name); }

    // Splits on LF, drops empty pieces and strips a trailing CR, so the comparison holds for LF or
    // CRLF endings. Blank lines in the file are not kept.
    std::vector<std::string> writtenLines(const QString& name) const
    {
        QFile f(work.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        std::vector<std::string> lines;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty())
                lines.push_back(line.chopped(line.endsWith('\r') ? 1 : 0).toStdString());
        return lines;
    }
    // The text the Course window makes for the lesson with this seed, from the start-up records.
    std::vector<std::string> windowText(const CourseState& state, int lesson, std::uint32_t seed,
                                        const std::vector<sessions::HistoryEntry>& history, int minutes)
    {
        // LoadStartupRecords runs with the working folder current, as the program's own start
        // does, and the test's folder is restored straight after.
        const QString here = QDir::currentPath();
        QDir::setCurrent(work.path());
        sessions::ConsoleBoxes boxes;
        const sessions::StartupRecords records = sessions::LoadStartupRecords(boxes);
        QDir::setCurrent(here);
        LessonRequest request = CourseLesson(state, lesson, history, seed, records.timing.Live, records.selection);
        // Overrides the course's minutes, as --minutes does on the command line.
        request.minutes = minutes;
        const LessonText text = MakeLessonText(request);
        EXPECT_EQ(text.error, "");
        return text.lines;
    }
    // Counts every character except spaces. The lesson files hold lower-case letters, which is why
    // the checks look up 'k', 'm' and 'u'.
    static std::map<char, int> counted(const std::vector<std::string>& lines)
    {
        std::map<char, int> n;
        for (const std::string& line : lines)
            for (const char c : line)
                if (c != ' ')
                    ++n[c];
        return n;
    }

    QTemporaryDir home;
    QTemporaryDir work;
};

TEST_F(LessonCommandTest, WritesTheLessonAsTheWindowMakesItWithNoHistoryOnlyTheNewCharacterFavoured)
{
    // Lesson 2 of the default order holds K, M and U, with U the new character.
    const Result r = tavow({"--generate", "lesson.txt", "--lesson", "2", "--seed", "7", "--minutes", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("lesson 2 (K M U)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("seed 7"), std::string::npos) << r.out;
    const std::vector<std::string> lines = writtenLines(QStringLiteral("lesson.txt"));
    // CourseState{} and an empty history stand for a user with no progress file and no copy
    // history.
    EXPECT_EQ(lines, windowText(CourseState{}, 2, 7, {}, 3));
    // Dealt from bags of K, M and three U: whole bags have exactly these shares.
    const auto n = counted(lines);
    // Exactly three distinct characters means nothing outside the lesson was written.
    ASSERT_EQ(n.size(), 3u);
    // The tolerance allows for a last bag dealt only in part. For example, after 20 whole bags
    // there are 20 K and 60 U, and a partial bag can add up to three more U.
    EXPECT_NEAR(n.at('u'), 3 * n.at('k'), 3);
    EXPECT_NEAR(n.at('k'), n.at('m'), 1);

    // A second run with the same arguments must write the same lines.
    EXPECT_EQ(tavow({"--generate", "again.txt", "--lesson", "2", "--seed", "7", "--minutes", "3"}).exitCode, 0);
    EXPECT_EQ(writtenLines(QStringLiteral("again.txt")), lines) << "the same seed, the same text";
}

TEST_F(LessonCommandTest, TheWeakestCharactersComeFromTheUsersHistory)
{
    // The history file lies in the data folder the program is given. Loading it when it is absent
    // must succeed.
    sessions::CopyHistory history(dataFile("copy-history.json"), [] { return QDateTime::currentDateTime(); });
    ASSERT_EQ(history.load(), "");
    sessions::HistoryEntry entry;
    entry.time = QDateTime::fromString(QStringLiteral("2026-12-12T10:00:00Z"), Qt::ISODate);
    entry.characters = {{'K', {10, 4, 6, 0}}, {'M', {10, 10, 0, 0}}, {'U', {10, 9, 1, 0}}};
    // The entry is written before tavow starts, so the program finds it in the history file.
    ASSERT_EQ(history.record(entry), "");

    const Result r = tavow({"--generate", "weak.txt", "--lesson", "2", "--seed", "7", "--minutes", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = writtenLines(QStringLiteral("weak.txt"));
    EXPECT_EQ(lines, windowText(CourseState{}, 2, 7, history.entries(), 3));
    // K and U were missed: K now twice in each bag, U (the new one) three times, M once.
    const auto n = counted(lines);
    // The tolerances of 2 and 3 cover one part-dealt bag of weights K 2, M 1, U 3.
    EXPECT_NEAR(n.at('k'), 2 * n.at('m'), 2);
    EXPECT_NEAR(n.at('u'), 3 * n.at('m'), 3);
}

TEST_F(LessonCommandTest, TheCoursesOwnOrderDecidesTheLessons)
{
    // The progress file is saved in the program's data folder before the run.
    Course course(dataFile("course-progress.json"), [] { return QDateTime::currentDateTime(); });
    ASSERT_EQ(course.load(), "");
    // With the four-character order EITM there are three lessons, and lesson 3 holds all four
    // characters, as the check at n.size shows.
    ASSERT_EQ(course.setOrder("EITM"), "");
    // No --minutes is given below, so the course's one minute must be used.
    ASSERT_EQ(course.setMinutes(1), "");

    const Result r = tavow({"--generate", "own.txt", "--lesson", "3", "--seed", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto n = counted(writtenLines(QStringLiteral("own.txt")));
    EXPECT_EQ(n.size(), 4u);
    EXPECT_EQ(writtenLines(QStringLiteral("own.txt")), windowText(course.state(), 3, 1, {}, 1))
        << "the course's minutes when --minutes is not given";

    // A lesson beyond the course's own count must fail with exit code 2, and no file is written.
    const Result beyond = tavow({"--generate", "no.txt", "--lesson", "4"});
    EXPECT_EQ(beyond.exitCode, 2);
    EXPECT_NE(beyond.err.find("\"--lesson 4\": the course has lessons 1 to 3"), std::string::npos) << beyond.err;
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("no.txt"))));
}

TEST_F(LessonCommandTest, WrongParametersAreNamed)
{
    struct Row {
        QStringList arguments;
        const char* named;
    };
    // Lesson 41 is one past the 40 lessons of the default order. The minutes 0, 121 and -5 fall
    // outside the accepted range. The last three rows misuse options rather than giving bad
    // values.
    const Row rows[] = {
        {{"--generate", "x.txt", "--lesson", "41"}, "\"--lesson 41\""},
        {{"--generate", "x.txt", "--lesson", "0"}, "\"--lesson 0\""},
        {{"--generate", "x.txt", "--lesson", "two"}, "\"--lesson two\""},
        {{"--generate", "x.txt", "--lesson", "1", "--minutes", "0"}, "\"--minutes 0\""},
        {{"--generate", "x.txt", "--lesson", "1", "--minutes", "121"}, "\"--minutes 121\""},
        {{"--generate", "x.txt", "--lesson", "1", "--minutes", "-5"}, "\"--minutes -5\""},
        {{"--lesson", "1"}, "\"--lesson\" goes with --generate"},
        {{"--generate", "x.txt", "--minutes", "5"}, "\"--minutes\" goes with --lesson"},
        {{"--generate", "x.txt", "--lesson", "1", "--lesson", "2"}, "\"--lesson\": the option is given twice"},
    };
    for (const Row& row : rows) {
        const Result r = tavow(row.arguments);
        EXPECT_EQ(r.exitCode, 2) << row.arguments.join(u' ').toStdString();
        EXPECT_NE(r.err.find(row.named), std::string::npos) << r.err;
        // The same x.txt is checked after every row, so no refused call may leave a file behind.
        EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("x.txt"))));
    }
}

}  // namespace
}  // namespace tavo::course
