/*
 * Builds lesson requests and summaries for the course and serves the windowless "--generate
 * --lesson" command. CourseLesson turns the course state and copy history into a LessonRequest.
 * MakeHeadlessLesson loads the course and the history from the user's data folder, builds the
 * request, lets MakeLessonText make the text, and returns its lines, summary and messages.
 * RunHeadlessCommand passes that maker and StationWords to the sessions' command runner.
 */
#include "course/LessonCommand.h"

#include "course/Course.h"
#include "course/DrillWords.h"
#include "platform/files/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "sessions/StartupRecords.h"
#include "sessions/WeakCharacters.h"

#include <cmath>
#include <cstdio>

namespace tavo::course {

LessonRequest CourseLesson(const CourseState& state, int lesson, const std::vector<sessions::HistoryEntry>& history,
                           std::uint32_t seed, const records::CodeAttributes& timing,
                           const records::CharacterSelection& selection)
{
    LessonRequest request;
    request.order = state.order;
    request.lesson = lesson;
    // Weakest characters are looked up only for a lesson that exists; otherwise weakest stays
    // empty and MakeLessonText reports the lesson number.
    if (lesson >= 1 && lesson <= LessonCount(state.order))
        request.weakest = WeakestInLesson(sessions::RecentCounts(history), LessonCharacters(state.order, lesson));
    request.seed = seed;
    request.minutes = state.minutes;
    request.timing = timing;
    request.selection = selection;
    return request;
}

std::string LessonSummary(const LessonRequest& request, const LessonText& text)
{
    // The time is rounded to whole seconds before it is split, so 299.6 s becomes 300 and prints
    // as "5:00".
    const long seconds = std::lround(text.seconds);
    char length[32];
    std::snprintf(length, sizeof length, "%ld:%02ld", seconds / 60, seconds % 60);
    // One speed is shown when both speeds match; otherwise both are, as in "18 wpm characters at
    // 12 wpm".
    std::string speeds = std::to_string(request.timing.CharSpeed) + " wpm";
    if (request.timing.CodeSpeed != request.timing.CharSpeed)
        speeds = std::to_string(request.timing.CharSpeed) + " wpm characters at " +
                 std::to_string(request.timing.CodeSpeed) + " wpm";
    return "lesson " + std::to_string(request.lesson) + " (" +
           OrderText(LessonCharacters(request.order, request.lesson)) + "), " + length + " of sound, " + speeds;
}

sessions::LessonTextResult MakeHeadlessLesson(const documents::HeadlessRequest& request, std::uint32_t seed,
                                              const sessions::StartupRecords& records)
{
    sessions::LessonTextResult result;
    const auto now = [] { return QDateTime::currentDateTime(); };
    Course course(DefaultCourseProgressPath(), now);
    result.messages = course.load();
    // Without --lesson the first lesson is made.
    const int lesson = request.lesson.value_or(1);
    const int lessons = LessonCount(course.state().order);
    if (lesson > lessons) {
        result.wrongParameter = platform::QuotedName("--lesson " + std::to_string(lesson)) +
                                ": the course has lessons 1 to " + std::to_string(lessons) + ".";
        return result;
    }
    sessions::CopyHistory history(sessions::DefaultCopyHistoryPath(), now);
    const std::string historyMessage = history.load();
    if (!historyMessage.empty())
        result.messages += (result.messages.empty() ? "" : "\n") + historyMessage;
    LessonRequest lessonRequest =
        CourseLesson(course.state(), lesson, history.entries(), seed, records.timing.Live, records.selection);
    // --minutes, when given, overrides the minutes the course keeps.
    lessonRequest.minutes = request.minutes.value_or(course.state().minutes);
    const LessonText text = MakeLessonText(lessonRequest);
    // Any error from MakeLessonText is reported against the --minutes parameter.
    if (!text.error.empty()) {
        result.wrongParameter =
            platform::QuotedName("--minutes " + std::to_string(lessonRequest.minutes)) + ": " + text.error;
        return result;
    }
    // The lines are Windows-1252 and are converted to QString here.
    for (const std::string& line : text.lines)
        result.lines.append(platform::toQString(line));
    result.summary = LessonSummary(lessonRequest, text);
    return result;
}

int RunHeadlessCommand(const documents::Parameters& words)
{
    return sessions::RunHeadlessCommand(words, MakeHeadlessLesson, StationWords);
}

}  // namespace tavo::course
