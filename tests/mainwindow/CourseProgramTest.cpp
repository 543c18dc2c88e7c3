#include "ProgramFixture.h"
#include "course/CharacterDrillForm.h"
#include "course/CourseCommands.h"
#include "platform/desktop/MemoEdit.h"
#include "sending/EchoDrillForm.h"
#include "sessions/CopyHistory.h"
#include "sessions/KBForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace tavo::mainwindow {
namespace {

// The copy history and the course are the test program's own (its data folder): each test starts without them
// and leaves none behind for the other tests.
struct Forget {
    Forget() { forget(); }
    ~Forget() { forget(); }
    static void forget()
    {
        QFile::remove(sessions::DefaultCopyHistoryPath());
        QFile::remove(course::DefaultCourseProgressPath());
    }
};

struct CourseProgramTest : Forget, ProgramFixture {
    CourseProgramTest() { program.run({}); }
    course::CourseCommands& course() { return *program.course(); }
    void trigger(const char* item) { form().menus().item(item)->trigger(); }
    // The practice text as the run took it from the memo.
    QString sentText()
    {
        QStringList lines;
        for (const std::string& line : program.records().buffer.Lines)
            if (!line.empty())
                lines.append(QString::fromLatin1(line));
        return lines.join(u'\n');
    }
    // Starts the lesson, goes on from its introduction a moment after the character begins to sound, and
    // types `copy(sent text)` into the Keyboard Copy window while the practice text sounds. The messages shown.
    std::vector<std::string> playLesson(int number, const std::function<QString(const QString&)>& copy)
    {
        const double start = world.clock.now();
        world.pump.at(start + 0.2, [this] {
            ASSERT_NE(course().introWindow(), nullptr);
            EXPECT_TRUE(course().introWindow()->isVisible());
            course().introWindow()->StartBtn->click();
        });
        // After the first character of the introduction and the lead-in of the run, the practice text sounds.
        world.pump.at(start + 20.0,
                      [this, copy] { program.keyboardCopyWindow()->CpyWithKBMemo->setPlainText(copy(sentText())); });
        world.boxes.shown.clear();
        course().startLesson(number);
        std::vector<std::string> messages;
        for (const auto& shown : world.boxes.shown)
            messages.push_back(shown.text);
        return messages;
    }
    static bool anyHolds(const std::vector<std::string>& messages, const std::string& part)
    {
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(CourseProgramTest, TheTrainMenuOpensTheCourseAndTheProgress)
{
    trigger("Course1");
    const course::TCourseForm* window = course().courseWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(window->LessonTable->rowCount(), 40);
    EXPECT_EQ(window->LessonTable->item(0, 0)->text(), QStringLiteral("\u25B6 1"));
    EXPECT_EQ(window->LessonTable->item(0, 5)->text(), QStringLiteral("K M"));
    EXPECT_EQ(window->LessonTable->item(39, 1)->text(), QStringLiteral("X"));
    EXPECT_TRUE(window->LessonTable->item(0, 0)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(window->LessonTable->item(1, 0)->flags() & Qt::ItemIsEnabled) << "lesson 2 is not open yet";
    EXPECT_EQ(window->CharacterTable->rowCount(), 2);

    trigger("Progress2");  // the popup's twin
    ASSERT_NE(course().progressWindow(), nullptr);
    EXPECT_TRUE(course().progressWindow()->isVisible());
    EXPECT_TRUE(course().progressWindow()->CourseLabel->text().contains(QStringLiteral("Lesson 1 of 40")));
}

TEST_F(CourseProgramTest, ALessonPassedOpensTheNextAndOneBelowTheMarkIsOfferedAgain)
{
    trigger("Course1");
    course().setMinutes(1);
    const auto perfect = [](const QString& sent) { return sent; };
    std::vector<std::string> messages = playLesson(1, perfect);
    EXPECT_TRUE(anyHolds(messages, "Lesson 1: 100.0 %, pass mark 90.0 %.")) << testing::PrintToString(messages);
    EXPECT_TRUE(anyHolds(messages, "Passed. Lesson 2 is open: it adds \"U\".")) << testing::PrintToString(messages);
    EXPECT_EQ(course().courseWindow()->LessonTable->item(1, 0)->text(), QStringLiteral("\u25B6 2"));
    EXPECT_EQ(course().courseWindow()->LessonTable->item(0, 2)->text(), QStringLiteral("100.0 %"));
    ASSERT_FALSE(program.copyScoring() == nullptr);

    // Every character copied as E: nothing right.
    const auto wrong = [](QString sent) {
        for (QChar& c : sent)
            if (c != u' ' && c != u'\n')
                c = u'E';
        return sent;
    };
    messages = playLesson(2, wrong);
    EXPECT_TRUE(anyHolds(messages, "Lesson 2: 0.0 %")) << testing::PrintToString(messages);
    EXPECT_TRUE(anyHolds(messages, "Below the pass mark: practise this lesson again"))
        << testing::PrintToString(messages);
    EXPECT_EQ(course().courseWindow()->LessonTable->item(1, 3)->text(), QStringLiteral("0.0 %"));
    EXPECT_FALSE(course().courseWindow()->LessonTable->item(2, 0)->flags() & Qt::ItemIsEnabled);

    // With TAVO_SCREENSHOT_DIR set, the Course window is saved there as course.png.
    if (const char* shots = std::getenv("TAVO_SCREENSHOT_DIR")) {
        course::TCourseForm& window = *course().courseWindow();
        window.resize(900, 620);
        window.LessonTable->scrollToTop();
        EXPECT_TRUE(window.grab().save(QString::fromLocal8Bit(shots) + "/course.png"));
    }
}

TEST_F(CourseProgramTest, ACancelledLessonDoesNotCount)
{
    trigger("Course1");
    course().setMinutes(1);
    world.pump.at(world.clock.now() + 25.0, [this] { form().CancelBitBtn->click(); });
    const std::vector<std::string> messages = playLesson(1, [](const QString& sent) { return sent; });
    EXPECT_TRUE(anyHolds(messages, "Lesson 1 was cancelled")) << testing::PrintToString(messages);
    EXPECT_EQ(course().courseWindow()->LessonTable->item(0, 2)->text(), QString());
    EXPECT_FALSE(course().courseWindow()->LessonTable->item(1, 0)->flags() & Qt::ItemIsEnabled);
}

TEST_F(CourseProgramTest, TheIntroductionSoundsTheNewCharacterAndCancelEndsTheLesson)
{
    trigger("Course1");
    const double start = world.clock.now();
    bool seen = false;
    // While the last of the six sounds (a word gap's pause, then K three times, then M three times, about 4.9 s
    // each at 13 wpm spaced to 3): the box waits on the learner's answer once they are over, which a test can
    // give only from inside the engine's waits.
    world.pump.at(start + 26.0, [this, &seen] {
        seen = course().introWindow() != nullptr;
        course().introWindow()->CancelBtn->click();
    });
    world.boxes.shown.clear();
    course().startLesson(1);
    EXPECT_TRUE(seen);
    // Lesson 1 brings in K and M, both new: K (-.-) three times, then M (--), each after a word gap, until the
    // learner cancels.
    EXPECT_EQ(world.tone.pattern(150.0, 2000.0), "-.- -.- -.- -- -- --");
    EXPECT_TRUE(world.boxes.shown.empty());
    EXPECT_FALSE(program.keyboardCopyWindow()->isVisible()) << "no practice run";
}

// Use Suggested Speeds, at the first lesson: characters at 20 wpm, the text at 10 wpm rather than the program's
// own 3 wpm, which leaves almost three seconds between the characters.
TEST_F(CourseProgramTest, UseSuggestedSpeedsSetsTheCharacterAndTheOverallSpeed)
{
    trigger("Course1");
    course::TCourseForm& window = *course().courseWindow();
    EXPECT_EQ(window.SpeedLabel->text(),
              QStringLiteral("Each character is sounded at 13 wpm; the pauses between them stretch the text to 3 wpm. "
                             "The course suggests characters at 20 wpm, stretched to 10 wpm."));
    ASSERT_TRUE(window.SpeedBtn->isEnabled());
    window.SpeedBtn->click();
    const records::TimingState& timing = program.records().timing;
    EXPECT_EQ(timing.Live.CharSpeed, 20);
    EXPECT_EQ(timing.Live.CodeSpeed, 10);
    // Units of 51 and 102 ms (1025 / 10, a tie, to even); 13 % of 50 x 51 is 331.5, rounded as the derivation's
    // 64-bit reals round it, to 332.
    EXPECT_EQ(timing.Live.DurationOfDots, 51);
    EXPECT_EQ(timing.Live.PauseBetweenCharacters, 3 * 102 + 332);
    EXPECT_EQ(timing.DialogAttributes, timing.Live) << "the Code Attributes dialog opens on them";
    EXPECT_TRUE(window.SpeedLabel->text().endsWith(QStringLiteral("That is what the course suggests.")));
    EXPECT_FALSE(window.SpeedBtn->isEnabled());
}

// The Character Drill goes by whether code sounds, not by Translate > Text's check mark, which stays once a
// text run has ended or been cancelled.
TEST_F(CourseProgramTest, TheCharacterDrillStartsAfterATextRunButNotWhileOneSounds)
{
    program.CharDrill1Click();
    course::CharacterDrillForm& drill = *program.characterDrillWindow();
    const auto startAndStop = [this, &drill] {
        world.boxes.shown.clear();
        drill.StartClick();
        const bool started = drill.drill().running();
        if (started)
            drill.StartClick();  // Stop
        return started && world.boxes.shown.empty();
    };
    EXPECT_TRUE(startAndStop()) << "at start-up";

    form().Memo1->setPlainText(QStringLiteral("EE"));
    trigger("Text1");
    ASSERT_TRUE(program.records().run.TextMode);
    EXPECT_TRUE(startAndStop()) << "after a text run";

    bool startedDuringTheRun = true;
    world.pump.at(world.clock.now() + 0.3, [&] {
        drill.StartClick();
        startedDuringTheRun = drill.drill().running();
    });
    world.boxes.shown.clear();
    trigger("Text1");
    EXPECT_FALSE(startedDuringTheRun);
    EXPECT_TRUE(anyHolds(
        [this] {
            std::vector<std::string> texts;
            for (const auto& shown : world.boxes.shown)
                texts.push_back(shown.text);
            return texts;
        }(),
        "Code is sounding"));

    world.pump.at(world.clock.now() + 0.3, [this] { form().CancelBitBtn->click(); });
    trigger("Text1");
    EXPECT_TRUE(startAndStop()) << "after a cancelled run";
}

// The course's progress as a learner left it, written before the program starts: a drill opened before Course
// or Progress asks the lessons' characters all the same.
struct DrillsOnACourseUnderWay : Forget, ProgramFixture {
    void startAtLesson(int reached)
    {
        course::Course kept(course::DefaultCourseProgressPath(), [] { return QDateTime::currentDateTime(); });
        ASSERT_EQ(kept.load(), "");
        course::LessonOutcome outcome = course::LessonOutcome::Again;
        for (int passed = 1; passed < reached; ++passed)
            ASSERT_EQ(kept.recordLesson(passed, 100.0, outcome), "");
        ASSERT_EQ(kept.state().lesson, reached);
        program.run({});
    }
};

TEST_F(DrillsOnACourseUnderWay, TheCharacterDrillOpenedFirstAsksTheLessonsCharacters)
{
    startAtLesson(20);
    form().menus().item("CharDrill1")->trigger();
    course::CharacterDrillForm& drill = *program.characterDrillWindow();
    EXPECT_EQ(drill.SourceCombo->currentIndex(), 0) << "the course's learned characters";
    EXPECT_EQ(drill.chosenCharacters(), "KMURESNAPTLWI.JZ=FOY,");
    drill.StartClick();
    ASSERT_TRUE(drill.drill().running());
    EXPECT_NE(std::string("KMURESNAPTLWI.JZ=FOY,").find(static_cast<char>(drill.drill().current())), std::string::npos);
    drill.close();
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(DrillsOnACourseUnderWay, TheEchoDrillOpenedFirstPromptsTheLessonsCharacters)
{
    startAtLesson(10);
    form().menus().item("EchoDrill1")->trigger();
    auto* echo = form().findChild<sending::TEchoDrillForm*>();
    ASSERT_NE(echo, nullptr);
    echo->KindBox->setCurrentIndex(static_cast<int>(sending::EchoKind::Character));
    const std::string lesson10 = "KMURESNAPTL";
    std::set<char> prompted;
    for (int i = 0; i < 40; ++i) {
        echo->NextClick();
        ASSERT_EQ(echo->prompt().size(), 1U);
        prompted.insert(echo->prompt()[0]);
    }
    for (const char c : prompted)
        EXPECT_NE(lesson10.find(c), std::string::npos) << c;
    EXPECT_GT(prompted.size(), 2U) << "more than lesson 1's K and M";
    EXPECT_TRUE(world.boxes.shown.empty());
}

}  // namespace
}  // namespace tavo::mainwindow
