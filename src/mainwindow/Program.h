#pragma once

#include "conditions/BandConditions.h"
#include "records/TextBuffer.h"
#include "records/CodeAttributes.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavo::platform {
struct Services;
}
namespace tavo::engine {
class CodeEngine;
class CharacterSender;
class CodeAttributesCommand;
}  // namespace tavo::engine
namespace tavo::conditions {
class BandConditionsCommand;
class LiveConditions;
}  // namespace tavo::conditions
namespace tavo::documents {
class TextDocument;
class CommandLine;
class OptionsCommands;
}  // namespace tavo::documents
namespace tavo::records {
class SelectionBoxes;
}
namespace tavo::selection {
class CodeGenerationMenu;
class NewTextCommand;
class SelectionDialogs;
class TBarChrFrm;
class TCustomSelectForm;
}  // namespace tavo::selection
namespace tavo::sessions {
class TextRun;
class TKBForm;
class KeyboardTranslation;
class QtFontChooser;
class QtColorChooser;
class CopyHistory;
class CopyScoring;
}  // namespace tavo::sessions
namespace tavo::course {
class Course;
class CourseCommands;
class CharacterDrillForm;
class SpeedDrillHistory;
class TSpeedDrillForm;
}  // namespace tavo::course
namespace tavo::sending {
class SendingWindows;
}

namespace tavo::mainwindow {

class DisplayDialogs;
class EditCommands;
class Shutdown;
class TMainForm;
class WindowOptions;

// The global records, owned here and alive for the whole run; every window and command works on them.
struct ProgramRecords {
    records::TimingState timing;
    records::CharacterSelection selection;
    records::RunState run;
    records::TextBuffer buffer;
};

// The program: its records, engine, windows and commands, and the start-up that brings them up in order.
class Program {
public:
    // What start-up asks of the application object; the real program binds Qt's, tests bind their own.
    struct Hooks {
        std::function<void(const std::string&)> setHelpFile;
        std::function<void()> showSplash;  // shows the splash modally and returns when it has closed
        std::function<int()> messageLoop;  // runs until the program quits
    };

    // `services` must hand out `shutdown`'s clock and tone (and an event pump on that clock); `dialogs` are the
    // main window's font and colour dialogs.
    Program(platform::Services& services, Shutdown& shutdown, DisplayDialogs& dialogs, Hooks hooks);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    static constexpr const char* kApplicationTitle = "Zarelo";
    static constexpr const char* kHelpFile = "tavow.hlp";

    // The start-up sequence with the command line's parameters (as the system passed them), then the
    // message loop; the exit code.
    int run(const std::vector<std::string>& parameters);

    ProgramRecords& records() { return records_; }
    TMainForm* mainForm() const { return mainForm_.get(); }
    sessions::TKBForm* keyboardCopyWindow() const;
    selection::TBarChrFrm* barredCharactersDialog() const { return barredForm_; }
    selection::TCustomSelectForm* customSelectionDialog() const { return customForm_; }
    // The boxes of both selection dialogs, as the options file sets them; valid once the windows exist.
    records::SelectionBoxes& selectionBoxes();
    documents::TextDocument* document() const { return document_.get(); }
    sessions::CopyScoring* copyScoring() const { return copyScoring_.get(); }
    course::CourseCommands* course() const { return courseCommands_.get(); }
    // Train > Speed Drill's window once it was opened, else nothing.
    course::TSpeedDrillForm* speedDrillWindow() const { return speedDrillForm_; }
    documents::OptionsCommands* options() const { return options_.get(); }
    conditions::BandConditionsCommand* bandConditions() const { return bandConditions_.get(); }
    bool closing() const { return closing_; }

    // Translate > Text, as the menu and the automatic run at start-up start it.
    void Text1Click();
    // Train > Character Drill: the drill's window, made at its first opening.
    void CharDrill1Click();
    course::CharacterDrillForm* characterDrillWindow() const { return charDrillForm_; }

private:
    void createWindows();
    void createCourse();
    void connectCommands();
    // Train > Screen Reader Speech: the run's echo and the copy scores said to a screen reader. Kept in the
    // user's configuration (group "Accessibility"), off unless the user turns it on, so that speech does not
    // cover the code.
    void setScreenReaderSpeech(bool on);
    void ScreenReaderSpeech1Click();
    void Print1Click();
    void SpeedDrill1Click();
    void connectButtons();
    void onMainWindowClosing();
    void showTranslateMarks();

    platform::Services& services_;
    Shutdown& shutdown_;
    DisplayDialogs& dialogs_;
    Hooks hooks_;
    ProgramRecords records_;
    std::unique_ptr<engine::CodeEngine> engine_;
    std::unique_ptr<engine::CharacterSender> sender_;
    std::unique_ptr<sessions::QtFontChooser> copyFonts_;
    std::unique_ptr<sessions::QtColorChooser> copyColors_;
    // The windows; the Keyboard Copy window is a child of the main window and goes with it.
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<documents::TextDocument> document_;
    std::unique_ptr<documents::CommandLine> commandLine_;
    std::unique_ptr<sessions::TextRun> textRun_;
    std::unique_ptr<sessions::KeyboardTranslation> keyboard_;
    std::unique_ptr<selection::CodeGenerationMenu> codeGeneration_;
    std::unique_ptr<selection::NewTextCommand> newText_;
    std::unique_ptr<engine::CodeAttributesCommand> codeAttributes_;
    std::unique_ptr<conditions::LiveConditions> liveConditions_;  // the band live sounding goes through
    conditions::BandConditions liveBand_;                         // as last committed
    std::unique_ptr<conditions::BandConditionsCommand> bandConditions_;
    std::unique_ptr<EditCommands> edit_;
    std::unique_ptr<sessions::CopyHistory> copyHistory_;
    std::unique_ptr<sessions::CopyScoring> copyScoring_;
    std::unique_ptr<course::Course> course_;
    std::unique_ptr<course::CourseCommands> courseCommands_;
    std::unique_ptr<sending::SendingWindows> sending_;
    // Children of the main window too, created at start-up and only shown and hidden afterwards.
    selection::TBarChrFrm* barredForm_ = nullptr;
    selection::TCustomSelectForm* customForm_ = nullptr;
    std::unique_ptr<selection::SelectionDialogs> selectionDialogs_;
    std::unique_ptr<WindowOptions> windowOptions_;
    std::unique_ptr<documents::OptionsCommands> options_;
    sessions::TKBForm* kbForm_ = nullptr;
    course::CharacterDrillForm* charDrillForm_ = nullptr;
    std::unique_ptr<course::SpeedDrillHistory> speedDrillHistory_;
    course::TSpeedDrillForm* speedDrillForm_ = nullptr;  // a child of the main window, made when first opened
    bool closing_ = false;
};

}  // namespace tavo::mainwindow
