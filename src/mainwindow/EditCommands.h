#pragma once

namespace tavo::platform {
struct Services;
}
namespace tavo::engine {
class CodeEngine;
}
namespace tavo::records {
struct TextBuffer;
struct RunState;
}  // namespace tavo::records

class QFont;

namespace tavo::mainwindow {

class DisplayDialogs;
class TMainForm;

// The commands that edit the main window's memo and set how it looks: the Edit menu and its popup twin, the
// Code Window settings with the 300-line rule and the paragraph sign of the "Terminal" font, Main Menu Off,
// the mouse button and OS Shell.
class EditCommands {
public:
    EditCommands(TMainForm& form, records::TextBuffer& buffer, records::RunState& run, engine::CodeEngine& engine,
                 platform::Services& services, DisplayDialogs& dialogs);

    static constexpr int kMaxLines = 300;
    static constexpr const char* kEditCaption = "Edit Text for Code";
    static constexpr const char* kTooManyLines = "Too many lines for this format!\r\nTurning off word wrap.";
    static constexpr const char* kTranslateParagraph = "Need to translate paragraph symbol.";
    static constexpr const char* kMouseInformation =
        "With cursor on the main form, click and hold the right mouse button to display the popup menu. Release "
        "button after making selection.";

    void Edit1Click();
    void PopupMenu1Popup();
    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete1Click();
    void SelectAll1Click();

    void Fonts1Click();
    void FontDialog1Apply(const QFont& font);
    void TranslateParagraphSign();
    void Color1Click();
    void Scrollbars1Click();
    void WordWrap1Click();
    void CheckTooManyLines(int count);
    void Memo1Enter();

    void MainMenuoff1Click();
    // Main Menu Off as the options file sets it: on runs the command as if its mark were clear; off turns the
    // mode off when it is on, so that the marks and the window always agree.
    void setMainMenuOff(bool off);
    bool mainMenuOff() const;
    void MouseBitBtnClick();
    // File > OS Shell: a terminal with the user's command interpreter; a message says so when none starts.
    void OSShell1Click();

    static constexpr const char* kNoShell =
        "No terminal could be started for the command interpreter.\r\nInstall a terminal program, or name one in "
        "the environment variable TERMINAL.";

private:
    void updateEditItems();  // Undo, Paste and the selection items of both menus

    TMainForm& form_;
    records::TextBuffer& buffer_;
    records::RunState& run_;
    engine::CodeEngine& engine_;
    platform::Services& services_;
    DisplayDialogs& dialogs_;
};

}  // namespace tavo::mainwindow
