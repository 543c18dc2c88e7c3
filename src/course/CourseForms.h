#pragma once

#include "course/CourseProgress.h"
#include "sessions/CopyScore.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tavo::platform {
class HelpEngine;
}

namespace tavo::course {

using CharacterCounts = std::map<Symbol, sessions::CharacterCounts>;

// The learned characters with their pattern and how they fared in the latest scored copies, weakest first.
void FillCharacterTable(QTableWidget& table, const std::string& learned, const CharacterCounts& counts);

// Train > Course: every lesson with its characters, best and last accuracy and date, the lesson reached marked;
// the learned characters' table; the buttons that start a lesson and change the course.
class TCourseForm : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int lesson)> start;
        std::function<void()> editOrder;
        std::function<void()> resetOrder;
        std::function<void(double)> passMark;
        std::function<void(int)> minutes;
        std::function<void()> suggestedSpeed;
    };

    TCourseForm(platform::HelpEngine& help, Actions actions, QWidget* parent = nullptr);

    // `charSpeed` and `codeSpeed` [wpm] of Code Attributes, told in words with the course's suggestion
    // (SuggestedSpeeds), which Use Suggested Speeds applies.
    void showCourse(const CourseState& state, const CharacterCounts& counts, int charSpeed, int codeSpeed);
    // The lesson Start Lesson starts: the one chosen in the list when it is open, else the lesson reached.
    int chosenLesson() const;

    static constexpr int kHelpTopic = 101;
    static constexpr const char* kCaption = "Course";

    QLabel* StateLabel = nullptr;
    QTableWidget* LessonTable = nullptr;
    QTableWidget* CharacterTable = nullptr;
    QLabel* SpeedLabel = nullptr;
    QPushButton* SpeedBtn = nullptr;
    QDoubleSpinBox* PassMarkSpin = nullptr;
    QSpinBox* MinutesSpin = nullptr;
    QPushButton* StartBtn = nullptr;
    QPushButton* EditOrderBtn = nullptr;
    QPushButton* ResetOrderBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

private:
    Actions actions_;
    int reached_ = 1;
    bool filling_ = false;  // the spin boxes are being set from the state, not by the user
};

// Train > Progress: where the learner stands in the course, and the learned characters' table.
class TProgressForm : public QWidget {
    Q_OBJECT
public:
    TProgressForm(platform::HelpEngine& help, QWidget* parent = nullptr);
    void showProgress(const CourseState& state, const CharacterCounts& counts);

    static constexpr int kHelpTopic = 102;
    static constexpr const char* kCaption = "Progress";

    QLabel* CourseLabel = nullptr;
    QTableWidget* CharacterTable = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
};

// A lesson's first step: its new characters (both of lesson 1's, one from lesson 2 on) shown large with their
// patterns, each sounded several times in turn, until the learner goes on to the practice run (at once, if they
// like: the sound stops after the character it is on).
class TLessonIntroForm : public QDialog {
    Q_OBJECT
public:
    // `sound` sounds a character once.
    using Sound = std::function<void(Symbol)>;
    // `introduced`: the characters to present (IntroducedCharacters), `lessonCharacters` all of the lesson's.
    TLessonIntroForm(int lesson, const std::string& introduced, const std::string& lessonCharacters,
                     platform::HelpEngine& help, Sound sound, QWidget* parent = nullptr);

    // Sounds each character kIntroRepeats times, with a word gap's pause between, unless the learner goes on;
    // the character that sounds stays in full colour, the others are greyed meanwhile.
    void soundRepeatedly();
    bool stopped() const { return stopped_; }

    static constexpr int kIntroRepeats = 3;
    static constexpr int kHelpTopic = 101;
    static constexpr const char* kCaption = "New Character";

    // One of each per character presented, in the order they sound.
    std::vector<QLabel*> CharacterLabels;
    std::vector<QLabel*> PatternLabels;
    QLabel* AboutLabel = nullptr;
    QPushButton* SoundBtn = nullptr;
    QPushButton* StartBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

private:
    void done(int result) override;
    void showSounding(std::size_t index);  // the labels of character `index` only; all of them past the last

    std::string introduced_;
    Sound sound_;
    bool sounding_ = false;
    bool stopped_ = false;
};

// The Course window's sentence on the speeds of Code Attributes [wpm] and the course's suggestion.
QString SpeedText(int charSpeed, int codeSpeed);

// The pattern as the dialogs show it: a middle dot for a dot, an en dash for a dash, spaced.
QString ShownPattern(const std::string& pattern);

}  // namespace tavo::course

namespace tavo::course {
// Edit Order: asks for the course order in a box showing `current` and, above it, why the last answer was
// refused; nothing when cancelled. Text in Windows-1252.
std::optional<std::string> AskCourseOrder(QWidget* parent, const std::string& current, const std::string& problem);
}  // namespace tavo::course
