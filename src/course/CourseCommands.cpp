/*
 * Ties the course windows to the rest of the program. The menu commands create each form once,
 * then fill it from the course state and the recent copy counts. startLesson refuses while code
 * sounds or when the lesson is not yet reached. Otherwise it builds the practice text, shows the
 * introduction dialog, puts the text in the memo and runs the practice. pendingLesson_ and
 * pendingRun_ carry the lesson from startLesson to Scored, which copy scoring calls during that
 * run; Scored records the result only when the run numbers match. The course file is read on first
 * need, through loadOnce.
 */
#include "course/CourseCommands.h"

#include "course/LessonCommand.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/files/Cp1252.h"
#include "platform/desktop/DesktopWindows.h"
#include "platform/desktop/MessageBoxes.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "sessions/CopyHistory.h"
#include "sessions/CopyScore.h"
#include "sessions/TextRun.h"
#include "sessions/WeakCharacters.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace tavo::course {

namespace {

// One decimal and a percent sign: 87.26 gives "87.3 %".
std::string percent(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", value);
    return text;
}

std::string quoted(Symbol s) { return "\"" + SymbolName(s) + "\""; }

}  // namespace

CourseCommands::CourseCommands(CourseServices services, Course& course)
    : services_(std::move(services)), course_(course)
{
}

// An empty message means the step went well: nothing is shown.
void CourseCommands::report(const std::string& message)
{
    if (!message.empty())
        services_.boxes.information(message);
}

// Recomputed from the copy history's entries on every call, so each refresh shows the latest
// copies.
CharacterCounts CourseCommands::counts() const { return sessions::RecentCounts(services_.history.entries()); }

// A form not yet created, or destroyed (its QPointer then reads null), is skipped.
void CourseCommands::refresh()
{
    const records::CodeAttributes& live = services_.timing.Live;
    if (courseForm_)
        courseForm_->showCourse(course_.state(), counts(), live.CharSpeed, live.CodeSpeed);
    if (progressForm_)
        progressForm_->showProgress(course_.state(), counts());
}

// The engine's StopWatch1 running is taken as code sounding; true means the user has already been
// told.
bool CourseCommands::busy()
{
    // Code sounding (a run, a key, a preview) holds the engine: a lesson, or new timing, waits until it is over.
    if (!services_.engine.StopWatch1().GetRunning())
        return false;
    services_.boxes.information("Code is sounding: let it end, or Cancel it, before you start a lesson or change "
                                "the speed.");
    return true;
}

void CourseCommands::loadOnce()
{
    if (loaded_)
        return;
    // Set before loading, so a failed read is not retried and its message appears once.
    loaded_ = true;
    report(course_.load());
}

std::string CourseCommands::learnedCharacters()
{
    loadOnce();
    return course_.learnedCharacters();
}

void CourseCommands::Course1Click()
{
    loadOnce();
    // The copy history is read again each time the window opens, for counts that include other
    // programs' copies.
    report(services_.history.load());
    // Created once and reused; each action calls back into this object, which must outlive the
    // form.
    if (!courseForm_) {
        TCourseForm::Actions actions{
            [this](int lesson) { startLesson(lesson); },
            [this] { editOrder(); },
            [this] { resetOrder(); },
            [this](double mark) { setPassMark(mark); },
            [this](int minutes) { setMinutes(minutes); },
            [this] { useSuggestedSpeed(); },
        };
        courseForm_ = new TCourseForm(services_.help, std::move(actions), services_.windowParent);
    }
    refresh();
    platform::BringToFront(*courseForm_);
}

void CourseCommands::Progress1Click()
{
    loadOnce();
    report(services_.history.load());
    if (!progressForm_)
        progressForm_ = new TProgressForm(services_.help, services_.windowParent);
    refresh();
    platform::BringToFront(*progressForm_);
}

void CourseCommands::startLesson(int lesson)
{
    if (busy())
        return;
    loadOnce();
    const CourseState& state = course_.state();
    // Only lessons 1 to the one reached may start: with state.lesson 4, lesson 5 is refused.
    if (lesson < 1 || lesson > state.lesson) {
        services_.boxes.information("Lesson " + std::to_string(lesson) + " is not open yet: pass lesson " +
                                    std::to_string(state.lesson) + " first.");
        return;
    }
    // The seed also goes into the memo's title, so the text a run used can be told apart.
    const std::uint32_t seed = selection::SeedFromTimeOfDay(services_.timeOfDay());
    const LessonRequest request =
        CourseLesson(state, lesson, services_.history.entries(), seed, services_.timing.Live, services_.selection);
    const LessonText text = MakeLessonText(request);
    if (!text.error.empty()) {
        services_.boxes.error(text.error);
        return;
    }

    TLessonIntroForm intro(
        lesson, IntroducedCharacters(state.order, lesson), LessonCharacters(state.order, lesson), services_.help,
        [this](Symbol s) {
            services_.engine.WordGap();
            if (s >= records::kFirstProsign && s <= records::kLastProsign) {
                for (const char letter : records::ProsignLetters(s)) {
                    services_.sender.SendStandardCharacter(static_cast<std::uint8_t>(letter));
                }
            } else {
                services_.sender.SendStandardCharacter(s == records::ParagraphCode ? records::kWindowsParagraph : s);
            }
        },
        services_.windowParent);
    // Points at the dialog on this stack frame only while exec() runs; cleared before the frame
    // ends.
    intro_ = &intro;
    // The character sounds once the box is up; the learner may go on at any moment.
    QMetaObject::invokeMethod(
        &intro, [&intro] { intro.soundRepeatedly(); }, Qt::QueuedConnection);
    const int answer = intro.exec();
    intro_ = nullptr;
    if (answer != QDialog::Accepted)
        return;

    QStringList lines;
    for (const std::string& line : text.lines)
        lines.append(platform::toQString(line));
    // False when the user kept their text in the memo: no lesson run starts.
    if (!services_.putText(lines, "Course Lesson " + std::to_string(lesson) + " (seed " + std::to_string(seed) + ")"))
        return;
    pendingLesson_ = lesson;
    // The run number the practice is expected to get, one past the last text sent; Scored compares
    // it with the run it sees.
    pendingRun_ = services_.textRun.sentText().run + 1;
    services_.runPractice();
    // runPractice returns after the run; Scored clears pendingLesson_ when it took the result, so
    // a nonzero value means no matching score arrived.
    if (pendingLesson_ != 0) {
        pendingLesson_ = 0;
        services_.boxes.information("Lesson " + std::to_string(lesson) +
                                    " was not scored: nothing was typed in the Keyboard Copy window, or the run did "
                                    "not finish. Start the lesson again when you are ready.");
    }
    refresh();
}

void CourseCommands::Scored(const sessions::CopyScore& score)
{
    const sessions::SentText& sent = services_.textRun.sentText();
    // A score for another text, another run, or before the end leaves pendingLesson_ as it is.
    if (pendingLesson_ == 0 || sent.run != pendingRun_ || !sent.ended)
        return;  // a copy of some other text, or scored before the run ended
    const int lesson = pendingLesson_;
    // Cleared first, so one run is scored at most once, cancelled or not.
    pendingLesson_ = 0;
    if (sent.cancelled) {
        services_.boxes.information("Lesson " + std::to_string(lesson) +
                                    " was cancelled: a copy of part of it does not count for the course.");
        return;
    }
    const double accuracy = score.totals.accuracy();
    LessonOutcome outcome = LessonOutcome::Again;
    // The pass mark in the message is read back from the state after recording, the one the
    // outcome was judged by.
    const std::string problem = course_.recordLesson(lesson, accuracy, outcome);
    const CourseState& state = course_.state();
    std::string message = "Lesson " + std::to_string(lesson) + ": " + percent(accuracy) + ", pass mark " +
                          percent(state.passMark) + ".\n\n";
    switch (outcome) {
    case LessonOutcome::Passed:
        message += "Passed. Lesson " + std::to_string(lesson + 1) + " is open: it adds " +
                   quoted(NewCharacter(state.order, lesson + 1)) + ".";
        break;
    case LessonOutcome::CourseDone:
        message += "Passed: that was the last lesson. You have learned every character of the course.";
        break;
    case LessonOutcome::Again:
        message += "Below the pass mark: practise this lesson again (Start Lesson offers it once more).";
        break;
    }
    services_.boxes.information(message);
    // A problem saving is shown after the result, so the learner sees the result either way.
    report(problem);
    refresh();
}

void CourseCommands::editOrder()
{
    std::string problem;
    std::string text = OrderText(course_.state().order);
    // Asks again, with the rejected text and ParseOrder's error, until an order parses or the user
    // cancels.
    while (true) {
        const auto answer = services_.askOrder(text, problem);
        if (!answer)
            return;
        const ParsedOrder parsed = ParseOrder(*answer);
        if (parsed.error.empty()) {
            report(course_.setOrder(parsed.order));
            refresh();
            return;
        }
        problem = parsed.error;
        text = *answer;
    }
}

void CourseCommands::resetOrder()
{
    report(course_.resetOrder());
    refresh();
}

void CourseCommands::setPassMark(double passMark)
{
    // An unchanged value does not rewrite the file, e.g. when the box loses focus untouched.
    if (passMark == course_.state().passMark)
        return;
    report(course_.setPassMark(passMark));
    refresh();
}

void CourseCommands::setMinutes(int minutes)
{
    if (minutes == course_.state().minutes)
        return;
    report(course_.setMinutes(minutes));
    refresh();
}

void CourseCommands::useSuggestedSpeed()
{
    // New timing waits until code stops sounding, like a lesson does.
    if (busy())
        return;
    records::TimingState& t = services_.timing;
    const CourseSpeeds suggested = SuggestedSpeeds(t.Live.CodeSpeed);
    // Only when the attributes are accepted are the live speeds, the cleared custom timing and the
    // dialog's copy updated; the form is refreshed either way.
    if (records::Update_Code_Attributes(suggested.codeSpeed, suggested.charSpeed, t.Live, t.DurationsEdited)) {
        t.Live.CodeSpeed = static_cast<std::int16_t>(suggested.codeSpeed);
        t.Live.CharSpeed = static_cast<std::int16_t>(suggested.charSpeed);
        t.Live.CustomTiming = false;
        t.DialogAttributes = t.Live;
    }
    refresh();
}

}  // namespace tavo::course
