/*
 * Tests the course progress rules: the pass-mark comparison, how RecordLesson advances the lesson
 * reached and accumulates per-lesson results, how ChangeOrder trims progress when the order
 * changes, and the JSON round trip with its validation. A default CourseState uses the default
 * order, as finishing it shows. Results are keyed by lesson number and hold best and last scores
 * with their times and a run count.
 */
#include "course/CourseProgress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tavo::course {
namespace {

// Two fixed UTC instants give each LessonResult time an exact value that does not depend on the
// machine's time zone.
const QDateTime kMonday(QDate(2026, 12, 7), QTime(18, 30), Qt::UTC);
const QDateTime kTuesday(QDate(2026, 12, 8), QTime(19, 0), Qt::UTC);

TEST(PassRule, PassesAtTheMarkAsTheScoreWindowShowsIt)
{
    struct Row {
        double accuracy;
        double mark;
        bool passes;
    };
    // 89.94 fails while 89.95 passes at 90, consistent with accuracy being rounded to one decimal
    // before comparison. 9 of 10 computed in floating point must also pass at 90.
    const Row rows[] = {
        {89.9, 90.0, false},  {90.0, 90.0, true},  {89.94, 90.0, false},
        {89.95, 90.0, true},  {100.0, 90.0, true}, {100.0, 100.0, true},
        {99.9, 100.0, false}, {75.0, 75.0, true},  {100.0 * 9 / 10, 90.0, true},  // 9 of 10 right
    };
    for (const Row& row : rows)
        EXPECT_EQ(Passes(row.accuracy, row.mark), row.passes) << row.accuracy << " against " << row.mark;
}

TEST(PassRule, OpensTheNextLessonOnlyFromTheLessonReached)
{
    CourseState state;
    EXPECT_EQ(RecordLesson(state, 1, 89.9, kMonday), LessonOutcome::Again);
    EXPECT_EQ(state.lesson, 1);
    EXPECT_EQ(RecordLesson(state, 1, 90.0, kTuesday), LessonOutcome::Passed);
    EXPECT_EQ(state.lesson, 2);
    // After a failed 89.9 and a passed 90.0, best and last are both 90.0 at the second time, with
    // two runs counted.
    EXPECT_EQ((state.results[1]), (LessonResult{90.0, kTuesday, 90.0, kTuesday, 2}));
    EXPECT_EQ(RecordLesson(state, 1, 70.0, kTuesday), LessonOutcome::Again);
    EXPECT_EQ(state.lesson, 2) << "a lesson practised again never closes the ones after it";
    EXPECT_EQ((state.results[1]), (LessonResult{90.0, kTuesday, 70.0, kTuesday, 3}));
    EXPECT_EQ(RecordLesson(state, 1, 95.0, kTuesday), LessonOutcome::Passed);
    EXPECT_EQ(state.lesson, 2) << "passing an earlier lesson opens nothing new";

    // Lowering the mark on the state itself makes 80.0 enough to pass lesson 2.
    state.passMark = 80.0;
    EXPECT_EQ(RecordLesson(state, 2, 80.0, kTuesday), LessonOutcome::Passed);
    EXPECT_EQ(state.lesson, 3);
    EXPECT_EQ(RecordLesson(state, 1, 99.0, kTuesday), LessonOutcome::Passed);
    EXPECT_EQ(state.lesson, 3) << "passing an earlier lesson never takes the learner back";

    // Moving straight to the last lesson: passing it reports CourseDone and leaves lesson at 40
    // rather than past the count, and the whole order counts as learned.
    state.lesson = LessonCount(state.order);
    EXPECT_EQ(RecordLesson(state, state.lesson, 99.0, kTuesday), LessonOutcome::CourseDone);
    EXPECT_EQ(state.lesson, 40);
    EXPECT_EQ(LearnedCharacters(state), kDefaultOrder);
}

TEST(CourseProgress, ANewOrderKeepsOnlyTheLessonsWhoseCharactersStay)
{
    CourseState state;
    for (int lesson = 1; lesson <= 5; ++lesson)
        RecordLesson(state, lesson, 95.0, kMonday);
    ASSERT_EQ(state.lesson, 6);
    ChangeOrder(state, "KMURXYZ");  // lessons 1-3 (K M U R) unchanged; lesson 4 now adds X
    // Progress keeps the lessons before the first whose characters differ. That lesson becomes the
    // one reached and later results are dropped, leaving lessons 1 to 3.
    EXPECT_EQ(state.lesson, 4);
    EXPECT_EQ(state.results.size(), 3u);
    // Learned characters follow the lesson reached, so lesson 4 of the new order gives its five
    // characters although it has no result yet.
    EXPECT_EQ(LearnedCharacters(state), "KMURX");
    // Swapping the first two characters changes lesson 1 itself, so nothing is kept and the
    // learner starts again at lesson 1.
    ChangeOrder(state, "MK");
    EXPECT_EQ(state.lesson, 1);
    EXPECT_TRUE(state.results.empty());
}

TEST(CourseProgress, IsWrittenAndReadBack)
{
    CourseState state;
    // The order carries a prosign and the paragraph code, so the written form must keep both.
    // Lesson 2 is recorded as a failure, so an unpassed result must survive the round trip too.
    state.order = ParseOrder("K M <AR> \xB6 R").order;
    state.passMark = 92.5;
    state.minutes = 7;
    RecordLesson(state, 1, 93.0, kMonday);
    RecordLesson(state, 2, 50.0, kTuesday);
    // WriteCourseState adds its fields to an object that already holds the format and version, the
    // shape a whole progress file has.
    QJsonObject root{{"format", kProgressFormat}, {"version", kProgressVersion}};
    WriteCourseState(state, root);
    EXPECT_EQ(ValidateCourseState(root), QString());
    EXPECT_EQ(ReadCourseState(root), state);
    // An object lacking every course field reads as a fresh CourseState and validates without
    // error.
    EXPECT_EQ(ReadCourseState(QJsonObject{}), CourseState{});
    EXPECT_EQ(ValidateCourseState(QJsonObject{}), QString());
}

TEST(CourseProgress, ADamagedStateIsNamed)
{
    CourseState state;
    RecordLesson(state, 1, 93.0, kMonday);
    QJsonObject good;
    WriteCourseState(state, good);
    // Each damaged case is the good object with one key overridden, so it differs from a valid
    // state in that field only.
    const auto with = [&good](const QString& key, const QJsonValue& value) {
        QJsonObject root = good;
        root[key] = value;
        return root;
    };
    // A best score above 100 inside the first lesson entry shows that validation looks into each
    // result, not only the top-level fields.
    QJsonObject badResult = good;
    QJsonArray lessons = good["lessons"].toArray();
    QJsonObject first = lessons[0].toObject();
    first["best"] = 101;
    lessons[0] = first;
    badResult["lessons"] = lessons;
    // Cases: a repeated character, wrong JSON types, lesson 0, a fractional lesson or lesson 41, a
    // pass mark of 49, minutes of 0 or 121, a non-array lessons, and an object holding only a
    // lesson. Each must give a non-empty message.
    const QJsonObject damaged[] = {
        with("order", "K K"),   with("order", 3),   with("lesson", 0),
        with("lesson", 40.5),   with("lesson", 41), with("passMark", 49),
        with("passMark", "90"), with("minutes", 0), with("minutes", 121),
        with("lessons", "x"),   badResult,          QJsonObject{{"lesson", 1}},
    };
    for (const QJsonObject& root : damaged)
        EXPECT_NE(ValidateCourseState(root), QString()) << QJsonDocument(root).toJson().toStdString();
}

}  // namespace
}  // namespace tavo::course
