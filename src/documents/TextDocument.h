#pragma once

#include "documents/FileNames.h"
#include "documents/TextFile.h"

#include <functional>
#include <string>

namespace tavo::records {
struct TextBuffer;
}
namespace tavo::platform {
class MessageBoxes;
class FileDialogs;
enum class Answer;
}  // namespace tavo::platform

namespace tavo::documents {

class DocumentView;

// The text document behind the main window's memo: its file name, the form its file is written in, and the
// File menu's Open, Save, Save As and Exit, the "Save text?" question, the command line's loader and the
// choice of an options file.
class TextDocument {
public:
    TextDocument(DocumentView& view, records::TextBuffer& buffer, platform::MessageBoxes& boxes,
                 platform::FileDialogs& files);

    // The file that Save writes (a native path).
    std::string CurrentFileName{kUntitled};
    // The options file that Load Options reads and Save Options writes.
    std::string OptionsFileName;
    // How CurrentFileName is written: the form of the file last read, or Windows-1252 for a new text.
    FileForm Form;

    // "Save text?" with Yes, No and Cancel.
    platform::Answer ConfirmSaveText();
    // The question as Open, New and Exit ask it, only while the memo is modified: Yes saves first. False when
    // the command must not go on: the user cancelled, or the save failed (the text would be lost). Cancelling
    // the Save As dialog of a Yes still goes on.
    bool SaveTextIfWanted();

    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    // "Save text?" while the memo is modified, then the exit question, then the main window closes.
    void Exit1Click();
    // Asked by Exit after "Save text?": false keeps the program running (Options' "save the options?").
    void setExitQuestion(std::function<bool()> question) { exitQuestion_ = std::move(question); }

    // Appends a file's lines (at most 100 characters each) to the memo until it holds 300 lines; neither the
    // name, the caption nor the buffer changes. False when the file could not be read (a box has said so).
    bool LoadTextFile(const std::string& fileName);

    // The memo's change event: warns once the memo holds more than 300 lines.
    void Memo1Change();

    // The Open and Save dialogs for an options file; true when the user chose a file, which becomes
    // OptionsFileName. Nothing is read or written here.
    bool ChooseOptionsFileToLoad();
    bool ChooseOptionsFileToSave();

    // New's part: the text becomes "UNTITLED" in the current file's directory, to be written as Windows-1252.
    void NameNewText();
    // Window caption := CurrentFileName.
    void ShowFileNameInCaption();

private:
    enum class Saved { Yes, Cancelled, Failed };
    Saved save();
    Saved saveAs();
    bool writeMemoTo(const std::string& path);

    DocumentView& view_;
    records::TextBuffer& buffer_;
    platform::MessageBoxes& boxes_;
    platform::FileDialogs& files_;
    std::function<bool()> exitQuestion_;
};

}  // namespace tavo::documents
