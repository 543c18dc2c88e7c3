#pragma once

#include "records/TextBuffer.h"

#include <QString>

#include <string>
#include <vector>

namespace tavo::sessions {

// What the text run, the pause and the cancel commands drive on screen: the main window's caption bar, memo,
// blank panel, buttons and menus, and the Keyboard Copy window. The main window implements it; the sound-file
// renderer implements it without a screen. Texts are Windows-1252. Memo lines count from 0.
class RunView {
public:
    virtual ~RunView() = default;

    enum class Button { Start, Pause, Help };
    enum class Window { Main, KeyboardCopy };

    // The main memo. Its line count leaves out a last line that is empty; with word wrap on, each display line
    // counts on its own.
    virtual int memoLineCount() const = 0;
    virtual void clearMemo() = 0;
    // Every memo line, as counted above, in the text form of records/UnicodeText.h: characters without a
    // Windows-1252 code come and go as themselves, code 20 is U+0014, so the run's echo and restore lose nothing.
    // Each is marked when word wrap continues it in the next line (they are one line of the text). One call
    // reads them all, at the cost of one reading.
    virtual std::vector<records::MemoLine> memoLines() const = 0;
    // The echo: adds text at the end of the memo (a CR LF starts a new line); the caret stays there, in view.
    virtual void appendMemoText(const QString& text) = 0;
    virtual void addMemoText(const QString& text) = 0;
    virtual void setMemoVisible(bool visible) = 0;
    virtual bool memoEnabled() const = 0;
    virtual void setMemoEnabled(bool enabled) = 0;
    virtual void focusMemo() = 0;

    virtual void setCaption(const std::string& caption) = 0;  // the caption bar above the memo
    virtual void setBlankPanelVisible(bool visible) = 0;

    virtual bool buttonEnabled(Window window, Button button) const = 0;
    virtual void setButtonEnabled(Window window, Button button, bool enabled) = 0;
    virtual void setStartHint(Window window, const std::string& hint) = 0;

    // The ten top-level menus: File, Translate, Edit, Options and Help of the menu bar and their popup twins.
    enum class Menu { File, Translate, Edit, Options, Help };
    virtual void setMenuEnabled(Menu menu, bool enabled) = 0;  // both twins

    // The Keyboard Copy window.
    virtual bool copyWindowVisible() const = 0;
    virtual void showCopyWindow() = 0;  // shows it, brings it to the front
    virtual void clearCopyMemo() = 0;
    virtual void focusCopyMemoAtStart() = 0;  // caret to position 0, focus
    virtual void focusCopyMemo() = 0;
};

}  // namespace tavo::sessions
