#pragma once

#include "course/CourseProgress.h"
#include "sessions/RecordsFile.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

namespace tavo::course {

// The course as the learner has it: its state in "course-progress.json" of the user's data folder, through
// the program's store for such files (the folder's lock, atomic replacement, a damaged file set aside, changes
// that could not be saved kept for the next). Every change reads the file again under the lock and applies
// itself to what it finds, so two programs running at once each add their own results.
class Course {
public:
    // `path` empty: a course with no place to be kept (nothing is read or written).
    Course(QString path, std::function<QDateTime()> now, std::chrono::milliseconds lockWait = std::chrono::seconds(3));

    // Each returns a message for the user (Windows-1252), empty when all went well.
    std::string load();
    const CourseState& state() const { return state_; }
    const QString& path() const { return file_.path(); }

    // The characters of every lesson reached so far (Windows-1252, as copy scoring counts them).
    std::string learnedCharacters() const { return LearnedCharacters(state_); }

    // A scored practice run of `lesson`; `outcome` says whether it passed and what opened.
    std::string recordLesson(int lesson, double accuracy, LessonOutcome& outcome);
    std::string setOrder(const std::string& order);  // an order ParseOrder accepted
    std::string resetOrder() { return setOrder(std::string(kDefaultOrder)); }
    std::string setPassMark(double passMark);  // [%] kMinPassMark to kMaxPassMark
    std::string setMinutes(int minutes);       // kMinMinutes to kMaxMinutes

private:
    std::string change(const std::function<void(CourseState&)>& apply);

    sessions::RecordsFile file_;
    std::function<QDateTime()> now_;
    CourseState state_;
};

// Where the course is kept: beside the copy history.
QString DefaultCourseProgressPath();

}  // namespace tavo::course
