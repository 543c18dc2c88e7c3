#pragma once

#include "course/Course.h"
#include "course/CourseForms.h"
#include "selection/RandomSource.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <string>

class QWidget;

namespace tavo::platform {
class HelpEngine;
class MessageBoxes;
}  // namespace tavo::platform
namespace tavo::engine {
class CharacterSender;
class CodeEngine;
}  // namespace tavo::engine
namespace tavo::records {
struct CharacterSelection;
struct RunState;
struct TimingState;
}  // namespace tavo::records
namespace tavo::sessions {
class CopyHistory;
struct CopyScore;
class TextRun;
}  // namespace tavo::sessions

namespace tavo::course {

// What a lesson needs of the program around it.
struct CourseServices {
    records::TimingState& timing;
    const records::CharacterSelection& selection;
    engine::CodeEngine& engine;
    engine::CharacterSender& sender;
    sessions::CopyHistory& history;
    const sessions::TextRun& textRun;
    platform::MessageBoxes& boxes;
    platform::HelpEngine& help;
    QWidget* windowParent;
    selection::TimeOfDaySource timeOfDay;  // seeds the practice text, as File > New is seeded
    // Puts the practice text into the memo as File > New puts its page, with `title` above it; false when the
    // user kept the text there (asked whether to save it, they cancelled).
    std::function<bool(const QStringList& lines, const std::string& title)> putText;
    // Sounds the memo's text with the Keyboard Copy window open, as Translate > Text does, and returns when the
    // run has ended; the copy is then scored as every copy is (CopyScoring), which calls Scored().
    std::function<void()> runPractice;
    // Asks for the new course order, showing `current`; nothing when cancelled.
    std::function<std::optional<std::string>(const std::string& current, const std::string& problem)> askOrder;
};

// Train > Course and Train > Progress, and the lessons they start.
class CourseCommands {
public:
    CourseCommands(CourseServices services, Course& course);

    void Course1Click();
    void Progress1Click();

    // The characters of every lesson reached, as the drills ask them (Windows-1252). The course is read from its
    // file the first time anything needs it, whichever window that is; a problem reading it is reported once.
    std::string learnedCharacters();

    // A lesson: the introduction of its new character, the practice run, the result.
    void startLesson(int lesson);
    // A copy was scored: the result of the lesson when it was the lesson's run.
    void Scored(const sessions::CopyScore& score);

    void editOrder();
    void resetOrder();
    void setPassMark(double passMark);
    void setMinutes(int minutes);
    void useSuggestedSpeed();

    TCourseForm* courseWindow() const { return courseForm_; }
    TProgressForm* progressWindow() const { return progressForm_; }
    // The introduction while it is open (for the program's tests).
    TLessonIntroForm* introWindow() const { return intro_; }

private:
    void refresh();
    void loadOnce();
    void report(const std::string& message);
    bool busy();
    CharacterCounts counts() const;

    CourseServices services_;
    Course& course_;
    QPointer<TCourseForm> courseForm_;
    QPointer<TProgressForm> progressForm_;
    QPointer<TLessonIntroForm> intro_;
    int pendingLesson_ = 0;  // the lesson whose run is sounding, until its copy is scored
    int pendingRun_ = 0;
    bool loaded_ = false;
};

}  // namespace tavo::course
