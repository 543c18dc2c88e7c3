// The course's windows lay out whole with a course well under way: every lesson listed with its results, the
// learned characters scored.
#include "course/CourseForms.h"
#include "course/CourseOrder.h"
#include "support/FakeServices.h"
#include "support/FontSets.h"
#include "support/LayoutChecks.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavo::course {
namespace {

// Twenty-four lessons reached, each passed after a try or two below the mark, the latest tried once; the
// learned characters' counts as copy scoring leaves them, a few often missed.
CourseState CourseUnderWay()
{
    CourseState state;
    QDateTime at(QDate(2026, 11, 2), QTime(19, 30), Qt::UTC);
    for (int lesson = 1; lesson < 24; ++lesson) {
        RecordLesson(state, lesson, 70.0 + lesson % 9, at);
        at = at.addDays(1);
        RecordLesson(state, lesson, 90.0 + lesson % 10, at);
    }
    RecordLesson(state, 24, 83.4, at.addDays(1));
    return state;
}

CharacterCounts CountsOf(const std::string& learned)
{
    CharacterCounts counts;
    int n = 0;
    for (const char c : learned) {
        sessions::CharacterCounts k;
        k.sent = 40 + 7 * (n % 5);
        k.missed = n % 4;
        k.wrong = n % 3 == 0 ? 5 : 0;
        k.correct = k.sent - k.missed - k.wrong;
        counts.emplace(static_cast<Symbol>(c), k);
        ++n;
    }
    return counts;
}

TEST(CourseForms, NoTextIsClipped)
{
    test::FakeHelp help;
    const CourseState state = CourseUnderWay();
    ASSERT_EQ(state.lesson, 24);
    const CharacterCounts counts = CountsOf(LearnedCharacters(state));

    TCourseForm course(help, {});
    course.showCourse(state, counts, 18, 12);  // the speed that the course suggests otherwise: the longest line
    course.show();
    TProgressForm progress(help);
    progress.showProgress(state, counts);
    progress.show();
    const int last = LessonCount(state.order);
    TLessonIntroForm first(1, IntroducedCharacters(state.order, 1), LessonCharacters(state.order, 1), help,
                           [](Symbol) {});
    first.show();
    TLessonIntroForm later(last, IntroducedCharacters(state.order, last), LessonCharacters(state.order, last), help,
                           [](Symbol) {});
    later.show();
    // A beginner's course window: the speeds told in full, with the course's suggestion.
    TCourseForm beginning(help, {});
    beginning.showCourse(CourseState{}, {}, 13, 3);
    beginning.show();
    QApplication::processEvents();
    ASSERT_EQ(course.LessonTable->rowCount(), last);
    ASSERT_GT(progress.CharacterTable->rowCount(), 20);
    for (const QWidget* window :
         {static_cast<QWidget*>(&course), static_cast<QWidget*>(&progress), static_cast<QWidget*>(&first),
          static_cast<QWidget*>(&later), static_cast<QWidget*>(&beginning)}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_EQ(test::ClippedText(*window), std::vector<std::string>{});
    }
}

// Lesson 1 brings in two characters, both new to the learner: each is shown large with its pattern and sounded
// in turn, the other greyed meanwhile. A later lesson presents the one it adds.
TEST(CourseForms, TheFirstLessonPresentsBothItsCharactersAndALaterOneItsNewCharacter)
{
    test::FakeHelp help;
    struct Row {
        int lesson;
        std::vector<QString> characters, patterns;
        std::string sounded;
        QString about;  // part of the sentence beneath
    };
    const std::vector<Row> rows{
        {1,
         {QStringLiteral("K"), QStringLiteral("M")},
         {QStringLiteral("\u2013 \u00B7 \u2013"), QStringLiteral("\u2013 \u2013")},
         "KKKMMM",
         QStringLiteral("Lesson 1 brings in your first characters, K and M.")},
        {2, {QStringLiteral("U")}, {QStringLiteral("\u00B7 \u00B7 \u2013")}, "UUU", QStringLiteral("Lesson 2 adds U.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lesson);
        std::string sounded;
        std::vector<bool> othersGreyed;
        TLessonIntroForm* shown = nullptr;
        TLessonIntroForm intro(row.lesson, IntroducedCharacters(kDefaultOrder, row.lesson),
                               LessonCharacters(kDefaultOrder, row.lesson), help, [&](Symbol s) {
                                   sounded.push_back(static_cast<char>(s));
                                   for (std::size_t i = 0; i < shown->CharacterLabels.size(); ++i) {
                                       const bool sounding = shown->CharacterLabels[i]->text() == QChar(s);
                                       othersGreyed.push_back(shown->CharacterLabels[i]->isEnabled() == sounding &&
                                                              shown->PatternLabels[i]->isEnabled() == sounding);
                                   }
                               });
        shown = &intro;
        ASSERT_EQ(intro.CharacterLabels.size(), row.characters.size());
        ASSERT_EQ(intro.PatternLabels.size(), row.patterns.size());
        for (std::size_t i = 0; i < row.characters.size(); ++i) {
            EXPECT_EQ(intro.CharacterLabels[i]->text(), row.characters[i]);
            EXPECT_EQ(intro.PatternLabels[i]->text(), row.patterns[i]);
            EXPECT_GT(intro.CharacterLabels[i]->font().pointSizeF(), 3 * intro.AboutLabel->font().pointSizeF());
        }
        EXPECT_TRUE(intro.AboutLabel->text().startsWith(row.about)) << intro.AboutLabel->text().toStdString();
        intro.soundRepeatedly();
        EXPECT_EQ(sounded, row.sounded);
        EXPECT_EQ(std::count(othersGreyed.begin(), othersGreyed.end(), false), 0);
        for (const QLabel* label : intro.CharacterLabels)
            EXPECT_TRUE(label->isEnabled()) << "all in full colour once the sound is over";
    }
}

// The table's New column names what each lesson brings in: both of lesson 1's characters, then one a lesson.
TEST(CourseForms, TheLessonTableNamesBothCharactersOfTheFirstLessonAsNew)
{
    test::FakeHelp help;
    TCourseForm course(help, {});
    course.showCourse(CourseUnderWay(), {}, 18, 12);
    ASSERT_GE(course.LessonTable->rowCount(), 3);
    const std::vector<QString> expected{QStringLiteral("K M"), QStringLiteral("U"), QStringLiteral("R")};
    for (std::size_t row = 0; row < expected.size(); ++row)
        EXPECT_EQ(course.LessonTable->item(static_cast<int>(row), 1)->text(), expected[row]) << "lesson " << row + 1;
}

// The speeds in words a beginner follows, and the course's suggestion: characters at 20 wpm, the text stretched
// to 10 wpm for one who starts lower, a faster learner's own overall speed kept.
TEST(CourseForms, TheSpeedsAreToldInPlainWordsWithTheCoursesSuggestion)
{
    struct Row {
        int charSpeed, codeSpeed;
        CourseSpeeds suggested;
        QString text;
    };
    const std::vector<Row> rows{
        {13,
         3,
         {20, 10},
         QStringLiteral("Each character is sounded at 13 wpm; the pauses between them stretch the text to 3 wpm. The "
                        "course suggests characters at 20 wpm, stretched to 10 wpm.")},
        {20,
         10,
         {20, 10},
         QStringLiteral("Each character is sounded at 20 wpm; the pauses between them stretch the text to 10 wpm. "
                        "That is what the course suggests.")},
        {20,
         14,
         {20, 14},
         QStringLiteral("Each character is sounded at 20 wpm; the pauses between them stretch the text to 14 wpm. "
                        "That is what the course suggests.")},
        {18,
         12,
         {20, 12},
         QStringLiteral("Each character is sounded at 18 wpm; the pauses between them stretch the text to 12 wpm. The "
                        "course suggests characters at 20 wpm.")},
        {25,
         25,
         {20, 20},
         QStringLiteral("Each character, and each pause between characters, is sounded at 25 wpm. The course "
                        "suggests characters at 20 wpm.")},
    };
    test::FakeHelp help;
    int applied = 0;
    TCourseForm::Actions actions;
    actions.suggestedSpeed = [&applied] { ++applied; };
    TCourseForm window(help, actions);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(SuggestedSpeeds(row.codeSpeed), row.suggested);
        window.showCourse(CourseState{}, {}, row.charSpeed, row.codeSpeed);
        EXPECT_EQ(window.SpeedLabel->text(), row.text);
        const bool offered = row.suggested != CourseSpeeds{row.charSpeed, row.codeSpeed};
        EXPECT_EQ(window.SpeedBtn->isEnabled(), offered);
        window.SpeedBtn->click();
        EXPECT_EQ(applied, offered ? 1 : 0);
        applied = 0;
    }
}

// The course's windows and the drills' under every font set the tests know that the machine has.
TEST(FontSets, NoTextIsClippedInTheCourseWindowsUnderEverySet)
{
    EXPECT_GE(test::RunUnderEveryFontSet(QStringLiteral("CourseForms.NoTextIsClipped:"
                                                        "CharacterDrillForm.NoTextIsClipped:"
                                                        "SpeedDrillFormTest.NoTextIsClipped")),
              2);
}

}  // namespace
}  // namespace tavo::course
