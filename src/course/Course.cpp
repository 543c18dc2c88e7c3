/*
 * Keeps a copy of the course state that follows the records file: load() and every change read
 * state_ again from file_.root() after the file operation, whatever its message says. Each setter
 * wraps its edit of a CourseState in change(), which turns it into an edit of the JSON root. The
 * file object can therefore reapply that edit to a fresh reading of the file. recordLesson records
 * the result first and only then judges the outcome from the state that comes back.
 */
#include "course/Course.h"

#include <algorithm>

namespace tavo::course {

Course::Course(QString path, std::function<QDateTime()> now, std::chrono::milliseconds lockWait)
    : file_(std::move(path), QStringLiteral("course progress"), QString::fromLatin1(kProgressFormat), kProgressVersion,
            ValidateCourseState, now, lockWait),
      now_(std::move(now))
{
}

std::string Course::load()
{
    std::string message = file_.load();
    state_ = ReadCourseState(file_.root());
    return message;
}

std::string Course::change(const std::function<void(CourseState&)>& apply)
{
    // The change may be applied again to a later reading of the file (when this save fails): it keeps what it
    // needs by value.
    std::string message = file_.change([apply](QJsonObject& root) {
        CourseState state = ReadCourseState(root);
        apply(state);
        WriteCourseState(state, root);
    });
    // Read again even when `message` reports a problem, so state_ is whatever the file object now
    // holds.
    state_ = ReadCourseState(file_.root());
    return message;
}

std::string Course::recordLesson(int lesson, double accuracy, LessonOutcome& outcome)
{
    const QDateTime time = now_();
    std::string message =
        change([lesson, accuracy, time](CourseState& state) { RecordLesson(state, lesson, accuracy, time); });
    // Judged against the pass mark and order read back after the change, so values another program
    // saved meanwhile count. With an order of 20 lessons, a pass on lesson 20 gives CourseDone and
    // a pass on lesson 19 gives Passed.
    if (!Passes(accuracy, state_.passMark))
        outcome = LessonOutcome::Again;
    else if (lesson >= LessonCount(state_.order))
        outcome = LessonOutcome::CourseDone;
    else
        outcome = LessonOutcome::Passed;
    return message;
}

std::string Course::setOrder(const std::string& order)
{
    return change([order](CourseState& state) { ChangeOrder(state, order); });
}

std::string Course::setPassMark(double passMark)
{
    // Clamped before capture, so a reapplied change writes the same in-range mark.
    const double mark = std::clamp(passMark, kMinPassMark, kMaxPassMark);
    return change([mark](CourseState& state) { state.passMark = mark; });
}

std::string Course::setMinutes(int minutes)
{
    const int m = std::clamp(minutes, kMinMinutes, kMaxMinutes);
    return change([m](CourseState& state) { state.minutes = m; });
}

QString DefaultCourseProgressPath() { return sessions::RecordsPath(QString::fromLatin1(kProgressFileName)); }

}  // namespace tavo::course
