#pragma once

#include "course/CourseOrder.h"
#include "course/LessonText.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <map>
#include <optional>
#include <string>

namespace tavo::course {

inline constexpr double kDefaultPassMark = 90.0;  // [%]
inline constexpr double kMinPassMark = 50.0, kMaxPassMark = 100.0;
// The speeds the course suggests [wpm]; the user may keep their own. Each character is formed at the character
// speed from the first lesson on, so that it is learned as a sound rather than counted out; longer pauses between
// the characters stretch the text to the overall (code) speed, which a beginner can follow: the program's own
// 3 wpm would leave almost three seconds between the characters of lesson 1.
inline constexpr int kSuggestedCharSpeed = 20;
inline constexpr int kSuggestedCodeSpeed = 10;
struct CourseSpeeds {
    int charSpeed = 0;
    int codeSpeed = 0;
    friend bool operator==(const CourseSpeeds&, const CourseSpeeds&) = default;
};
// What the course suggests to a learner at the overall speed `codeSpeed`: characters at kSuggestedCharSpeed, and
// the overall speed raised to kSuggestedCodeSpeed when it is lower; a learner who has raised it keeps theirs
// (never above the character speed).
CourseSpeeds SuggestedSpeeds(int codeSpeed);

// A lesson's scored runs: the best and the latest accuracy [%] and when each was scored.
struct LessonResult {
    double best = 0.0;
    QDateTime bestTime;
    double last = 0.0;
    QDateTime lastTime;
    int runs = 0;
    friend bool operator==(const LessonResult&, const LessonResult&) = default;
};

// Where the learner stands in the course.
struct CourseState {
    std::string order{kDefaultOrder};
    int lesson = 1;  // the lesson reached: every lesson up to it is open
    double passMark = kDefaultPassMark;
    int minutes = kDefaultMinutes;
    std::map<int, LessonResult> results;  // by lesson
    friend bool operator==(const CourseState&, const CourseState&) = default;
};

// The pass rule: the accuracy as the Copy Score window shows it, to a tenth of a per cent, at or above the
// pass mark (so 89.9 stays below 90.0, and 89.95, shown as 90.0, passes).
bool Passes(double accuracy, double passMark);

enum class LessonOutcome {
    Passed,      // the next lesson is open (or was before)
    CourseDone,  // the last lesson passed
    Again,       // below the pass mark: the lesson is offered again
};
// Notes a scored run of `lesson` and, when it passes and was the lesson reached, opens the next one.
LessonOutcome RecordLesson(CourseState& state, int lesson, double accuracy, const QDateTime& time);

// A new order: the results of lessons whose characters stay the same are kept, the others dropped, and the
// lesson reached is at most the first lesson whose characters changed.
void ChangeOrder(CourseState& state, const std::string& order);

// The characters of every lesson reached (Windows-1252 symbols, as copy scoring counts them).
std::string LearnedCharacters(const CourseState& state);

// The file's contents.
inline constexpr const char* kProgressFormat = "zarelo course progress";
inline constexpr int kProgressVersion = 1;
inline constexpr const char* kProgressFileName = "course-progress.json";
void WriteCourseState(const CourseState& state, QJsonObject& root);
// Why a root read from the file is no course progress; empty when it is one. An empty root (no file yet) is.
QString ValidateCourseState(const QJsonObject& root);
// The state a valid root holds (the defaults for an empty one).
CourseState ReadCourseState(const QJsonObject& root);

}  // namespace tavo::course
