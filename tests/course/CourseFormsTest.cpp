// The course's windows lay out whole with a course well under way: every lesson listed with its results, the
// learned characters scored.
#include "course/CourseForms.h"
#include "course/CourseOrder.h"
#include "support/FakeServices.h"
#include "support/FontSets.h"
#include "support/LayoutChecks.h"

#include <QApplication>
#include <QTableWidget>
#include <gtest/gtest.h>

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
    TLessonIntroForm first(1, NewCharacter(state.order, 1), LessonCharacters(state.order, 1), help, [](Symbol) {});
    first.show();
    TLessonIntroForm later(last, NewCharacter(state.order, last), LessonCharacters(state.order, last), help,
                           [](Symbol) {});
    later.show();
    QApplication::processEvents();
    ASSERT_EQ(course.LessonTable->rowCount(), last);
    ASSERT_GT(progress.CharacterTable->rowCount(), 20);
    for (const QWidget* window : {static_cast<QWidget*>(&course), static_cast<QWidget*>(&progress),
                                  static_cast<QWidget*>(&first), static_cast<QWidget*>(&later)}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_EQ(test::ClippedText(*window), std::vector<std::string>{});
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
