#pragma once

#include "documents/OptionsFile.h"
#include "records/SelectionControls.h"

#include <optional>
#include <string>

namespace tavo::platform {
class MessageBoxes;
}

namespace tavo::documents {

class TextDocument;

// The options file that start-up reads from the current directory, and that Save Options proposes.
inline constexpr const char* kStartupOptionsFile = "tavow.def";

// Options > Load Options and Save Options, and the reading of "tavow.def" at start-up; and the question whether
// to save options that changed, which Exit (through the document) and the closing of the main window ask.
class OptionsCommands {
public:
    OptionsCommands(TextDocument& document, const OptionsTargets& targets, platform::MessageBoxes& boxes);
    ~OptionsCommands();
    OptionsCommands(const OptionsCommands&) = delete;
    OptionsCommands& operator=(const OptionsCommands&) = delete;

    // Asks for a file and applies it; a file that cannot be opened is named in an error box and changes nothing.
    // The Code Generation check marks are brought up to date at the end.
    void LoadOptions1Click();
    // Asks for a name (proposing "tavow.def") and writes all 136 lines. The file is replaced whole or not at
    // all: a failed save leaves the old file as it was, and an error box says why.
    void SaveOptions1Click();
    // Start-up's step: reads "tavow.def" from the current directory. Says nothing when there is no such file;
    // one that is there and cannot be read (a folder, a device, a pipe, no permission) is named in an error box
    // and start-up goes on with the settings it has.
    void ReadStartupOptions();

    // Nothing is saved without the user's word, and no change is lost without it either. The options are
    // compared, as the options file would hold them, with those last loaded or saved (those in force after
    // start-up before either): a setting changed in a menu or dialog, the speed the course set, Keyboard Copy
    // checked for a lesson. The windows' places and sizes (lines 28 to 33) are left out: the window system moves
    // and sizes windows of its own accord, and they are saved with the rest by Save Options all the same.
    bool OptionsChanged() const;
    // When the options changed and the user has not already declined to save them as they stand: "Confirm",
    // with Yes, No and Cancel. Yes writes them to the options file in use (the one last loaded or saved,
    // "tavow.def" in the current directory before either). False when the program must not end: Cancel, or a
    // save that failed (an error box has said why).
    bool SaveOptionsIfWanted();
    // The options in force become those to compare with. Start-up calls it once the command line has set its
    // speed, tone and no-pause setting, which are no change of the user's in the program.
    void TakeOptionsSnapshot();

private:
    void readFile(const std::string& path, bool silentWhenMissing);
    QByteArray comparedOptions() const;

    TextDocument& document_;
    OptionsTargets targets_;
    platform::MessageBoxes& boxes_;
    QByteArray snapshot_;  // the options last loaded or saved, as compared
    QByteArray declined_;  // the options the user chose not to save, so that the question is not asked twice
};

// The Code Generation items of a command without windows: only their marks are kept.
class WindowlessItems : public records::CodeGenerationItems {
public:
    bool itemChecked(records::CodeGenerationItem item) const override { return checked_[static_cast<int>(item)]; }
    void setItemChecked(records::CodeGenerationItem item, bool checked) override
    {
        checked_[static_cast<int>(item)] = checked;
    }

private:
    bool checked_[3] = {true, false, false};
};

// Reads the options file `path` as start-up and Load Options read it: lines 1 to 41, and 42 to 136 unless the
// file ended after line 26. A damaged line stops the reading there, everything read before it staying in
// force: the result is the message that names the file and the line (in Windows-1252, lines broken by CR LF).
// Nothing when the file was read whole. A file that could not be read changes nothing: `whyNotRead` then
// holds the system's reason (Windows-1252), and is empty otherwise; `missing` tells that there is no such
// file. Only a regular file is read: a folder, a device or a pipe is refused without waiting on it.
std::optional<std::string> ReadOptionsFile(const std::string& path, const OptionsTargets& targets,
                                           std::string& whyNotRead, bool& missing);

// The same reading of "tavow.def" from the current directory for the commands that have no windows (the
// sound-file renderer, the practice-sheet generator), before their own command-line options: the records take
// the file's values, the selection's boxes by the rules the dialogs follow (RecordSelectionBoxes), and the
// windows' settings are passed over but for the main memo's font name, which the generator asks for. Nothing
// when the file is missing or was read whole; otherwise the message (Windows-1252, lines broken by CR LF) for
// the caller to print: the damaged line, or why a file that is there could not be read.
std::optional<std::string> ReadStartupOptionsWithoutWindows(records::TimingState& timing,
                                                            records::CharacterSelection& selection,
                                                            records::RunState& run, std::string& memoFontName);

}  // namespace tavo::documents
