/*
 * Applies the course's rules to a learner's CourseState and stores it as JSON. RecordLesson and
 * ChangeOrder update the state in place after a scored run or a new order, keeping the lesson
 * reached within the order's lessons; Passes and SuggestedSpeeds are pure rules.
 * ValidateCourseState should accept a root before ReadCourseState reads it, since reading converts
 * values without checking them.
 */
#include "course/CourseProgress.h"

#include "platform/files/Cp1252.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace tavo::course {

namespace {

const QString kOrder = QStringLiteral("order");
const QString kLesson = QStringLiteral("lesson");
const QString kPassMark = QStringLiteral("passMark");
const QString kMinutes = QStringLiteral("minutes");
const QString kLessons = QStringLiteral("lessons");
const QString kBest = QStringLiteral("best");
const QString kBestTime = QStringLiteral("bestTime");
const QString kLast = QStringLiteral("last");
const QString kLastTime = QStringLiteral("lastTime");
const QString kRuns = QStringLiteral("runs");

// A JSON number with no fraction inside [min, max]: 3.0 passes, 3.5 and the string "3" do not.
bool isWhole(const QJsonValue& v, int min, int max)
{
    return v.isDouble() && v.toDouble() == std::floor(v.toDouble()) && v.toDouble() >= min && v.toDouble() <= max;
}
bool isPercent(const QJsonValue& v) { return v.isDouble() && v.toDouble() >= 0.0 && v.toDouble() <= 100.0; }
bool isTime(const QJsonValue& v) { return v.isString() && QDateTime::fromString(v.toString(), Qt::ISODate).isValid(); }

}  // namespace

CourseSpeeds SuggestedSpeeds(int codeSpeed)
{
    // The code speed is clamped to 10..20 wpm: 5 becomes 10, 15 stays, 25 becomes 20.
    return {kSuggestedCharSpeed, std::clamp(codeSpeed, kSuggestedCodeSpeed, kSuggestedCharSpeed)};
}

// Both are rounded to whole tenths and compared as integers, following the one-decimal display:
// 89.96 gives 900 and passes a 90.0 mark, 89.94 gives 899 and fails.
bool Passes(double accuracy, double passMark) { return std::lround(accuracy * 10.0) >= std::lround(passMark * 10.0); }

LessonOutcome RecordLesson(CourseState& state, int lesson, double accuracy, const QDateTime& time)
{
    // A lesson with no result gets a fresh entry with zero runs, so its first run always sets
    // best.
    LessonResult& r = state.results[lesson];
    // Best moves only on a strictly higher score, so a tie keeps the earlier time.
    if (r.runs == 0 || accuracy > r.best) {
        r.best = accuracy;
        r.bestTime = time;
    }
    r.last = accuracy;
    r.lastTime = time;
    ++r.runs;
    // The run is noted before the pass test, so failed runs also count in last and runs.
    if (!Passes(accuracy, state.passMark))
        return LessonOutcome::Again;
    // Checked before advancing, so the lesson reached never exceeds LessonCount; passing an
    // earlier lesson leaves it unchanged.
    if (lesson >= LessonCount(state.order))
        return LessonOutcome::CourseDone;
    if (lesson == state.lesson)
        state.lesson = lesson + 1;
    return LessonOutcome::Passed;
}

void ChangeOrder(CourseState& state, const std::string& order)
{
    std::size_t same = 0;
    while (same < order.size() && same < state.order.size() && order[same] == state.order[same])
        ++same;
    // Lesson n practises the first n + 1 characters.
    const int lastSame = static_cast<int>(same) - 1;
    // Lesson n needs characters 0..n, so only lessons up to lastSame are unchanged: old "KMURE"
    // and new "KMUER" share 3 characters, lastSame is 2, lessons 1 and 2 keep their results.
    std::erase_if(state.results, [lastSame](const auto& entry) { return entry.first > lastSame; });
    state.order = order;
    // In that example the lesson reached drops to at most 3 and is clamped into 1..4; with under
    // two characters shared it falls to 1.
    state.lesson = std::clamp(std::min(state.lesson, std::max(lastSame + 1, 1)), 1, LessonCount(order));
}

std::string LearnedCharacters(const CourseState& state) { return LessonCharacters(state.order, state.lesson); }

void WriteCourseState(const CourseState& state, QJsonObject& root)
{
    // Stored as spaced text, which ParseOrder reads back.
    root[kOrder] = platform::toQString(OrderText(state.order));
    root[kLesson] = state.lesson;
    root[kPassMark] = state.passMark;
    root[kMinutes] = state.minutes;
    QJsonArray lessons;
    for (const auto& [lesson, r] : state.results) {
        lessons.append(QJsonObject{{kLesson, lesson},
                                   {kBest, r.best},
                                   {kBestTime, r.bestTime.toString(Qt::ISODateWithMs)},
                                   {kLast, r.last},
                                   {kLastTime, r.lastTime.toString(Qt::ISODateWithMs)},
                                   {kRuns, r.runs}});
    }
    root[kLessons] = lessons;
}

QString ValidateCourseState(const QJsonObject& root)
{
    // A root without an order is accepted only when empty or holding at most two keys including
    // "format", and is read as no progress yet.
    if (!root.contains(kOrder))
        return root.isEmpty() || (root.size() <= 2 && root.contains(QStringLiteral("format")))
                   ? QString()
                   : QStringLiteral("it has no course order");
    if (!root[kOrder].isString())
        return QStringLiteral("its course order is no text");
    // The order is checked by ParseOrder's own rules and its message passed on; the lesson ranges
    // below use its lesson count.
    const ParsedOrder order = ParseOrder(platform::fromQString(root[kOrder].toString()));
    if (!order.error.empty())
        return platform::toQString(order.error);
    const int lessons = LessonCount(order.order);
    if (!isWhole(root[kLesson], 1, lessons))
        return QStringLiteral("its lesson reached is not one of the course's lessons");
    if (!root[kPassMark].isDouble() || root[kPassMark].toDouble() < kMinPassMark ||
        root[kPassMark].toDouble() > kMaxPassMark)
        return QStringLiteral("its pass mark is out of range");
    if (!isWhole(root[kMinutes], kMinMinutes, kMaxMinutes))
        return QStringLiteral("its minutes are out of range");
    if (!root[kLessons].isArray())
        return QStringLiteral("it has no list of lessons");
    for (const auto& v : root[kLessons].toArray()) {
        const QJsonObject o = v.toObject();
        // Each entry needs a lesson in range, best and last within 0..100, both times readable and
        // 1 to 1,000,000,000 runs.
        if (!v.isObject() || !isWhole(o[kLesson], 1, lessons) || !isPercent(o[kBest]) || !isPercent(o[kLast]) ||
            !isTime(o[kBestTime]) || !isTime(o[kLastTime]) || !isWhole(o[kRuns], 1, 1'000'000'000))
            return QStringLiteral("a lesson's result is damaged");
    }
    return {};
}

CourseState ReadCourseState(const QJsonObject& root)
{
    CourseState state;
    if (!root.contains(kOrder))
        return state;
    // No checks here: the root should have passed ValidateCourseState.
    state.order = ParseOrder(platform::fromQString(root[kOrder].toString())).order;
    state.lesson = root[kLesson].toInt();
    state.passMark = root[kPassMark].toDouble();
    state.minutes = root[kMinutes].toInt();
    for (const auto& v : root[kLessons].toArray()) {
        const QJsonObject o = v.toObject();
        // Results are keyed by lesson, so a later entry for the same lesson replaces an earlier
        // one.
        state.results[o[kLesson].toInt()] = {
            o[kBest].toDouble(), QDateTime::fromString(o[kBestTime].toString(), Qt::ISODate), o[kLast].toDouble(),
            QDateTime::fromString(o[kLastTime].toString(), Qt::ISODate), o[kRuns].toInt()};
    }
    return state;
}

}  // namespace tavo::course
