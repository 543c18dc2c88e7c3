/*
 * Test doubles for the keyboard sessions. MainView stands in for the main window behind RunView
 * and DocumentView: its memo is a real MemoEdit, so key presses and line counts behave as in the
 * application, and everything else is held in plain fields that tests read directly. When a
 * TKBForm is given, the Keyboard Copy window's buttons, start hint and memo calls go to that form,
 * so a run drives both windows. ScriptedFonts and ScriptedColors answer the dialogs from preset
 * values, and InTemporaryDirectory keeps the files a test writes out of the working directory.
 */
#pragma once

#include "documents/DocumentView.h"
#include "platform/files/Cp1252.h"
#include "platform/desktop/MemoEdit.h"
#include "sessions/KBForm.h"
#include "sessions/KBFormDialogs.h"
#include "sessions/RunView.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <deque>
#include <map>
#include <optional>
#include <string>

namespace tavo::sessions::kbtest {

// The main window as keyboard translation and the text run drive it: its memo is a real MemoEdit, the rest
// is state. The Keyboard Copy window's part goes to a real TKBForm when one is given.
class MainView : public RunView, public documents::DocumentView {
public:
    using Button = RunView::Button;
    using Menu = RunView::Menu;
    using Window = RunView::Window;

    explicit MainView(TKBForm* copyWindow = nullptr) : copy(copyWindow) {}

    // The memo's text with code 20 as U+0014.
    static QString lossless(QString shown)
    {
        // The memo shows code 20 as a visible glyph; turning it back gives the text as it was
        // stored.
        shown.replace(QChar(platform::MemoEdit::kParagraphGlyph), QChar(0x14));
        return shown;
    }

    int memoLineCount() const override { return memo.lineCount(); }
    std::vector<records::MemoLine> memoLines() const override
    {
        std::vector<records::MemoLine> out;
        for (auto& line : memo.linesWithWraps())
            out.push_back({std::move(line.text), line.continues});
        return out;
    }
    void appendMemoText(const QString& text) override { memo.appendText(text); }
    void addMemoText(const QString& text) override
    {
        QString shown = text;
        // Code 20 is given its glyph before insertion, so the memo shows it the way the
        // application does.
        shown.replace(QChar(0x14), QChar(platform::MemoEdit::kParagraphGlyph));
        QTextCursor c(memo.document());
        c.movePosition(QTextCursor::End);
        // An empty last block is filled and then followed by a new block; otherwise a new block
        // comes first. Two calls on an empty memo, "Line one" and "Line two", therefore give "Line
        // one\nLine two\n", and each later call reuses the empty block the previous one left.
        if (memo.document()->lastBlock().text().isEmpty()) {
            c.insertText(shown);
            c.insertBlock();
        } else {
            c.insertBlock();
            c.insertText(shown);
        }
    }
    void clearMemo() override { memo.clearLines(); }
    QString memoWholeText() const override { return lossless(memo.toPlainText()); }
    bool memoModified() const override { return memo.modified(); }
    void setMemoModified(bool m) override { memo.setModified(m); }
    void setMemoVisible(bool v) override { memoVisible = v; }
    bool memoEnabled() const override { return memo.isEnabled(); }
    void setMemoEnabled(bool e) override { memo.setEnabled(e); }
    void focusMemo() override { focus = "memo"; }
    void focusMemoAtStart() override
    {
        memo.setCaretPosition(0);
        focus = "memo at start";
    }
    void setWindowCaption(const QString& c) override { windowCaption = c; }
    void closeMainWindow() override {}
    void setCaption(const std::string& c) override { caption = c; }
    void setBlankPanelVisible(bool v) override { blankVisible = v; }

    bool buttonEnabled(Window w, Button b) const override
    {
        // && binds tighter than ?:, so the form is asked only for the Keyboard Copy window when
        // one was given. Every other lookup uses at(), which works because all six window and
        // button pairs are seeded below.
        return w == Window::KeyboardCopy && copy ? copy->buttonEnabled(b) : buttons.at({w, b});
    }
    void setButtonEnabled(Window w, Button b, bool e) override
    {
        if (w == Window::KeyboardCopy && copy)
            copy->setButtonEnabled(b, e);
        else
            buttons[{w, b}] = e;
    }
    void setStartHint(Window w, const std::string& h) override
    {
        // Only a Keyboard Copy window with a form keeps a start hint; any other call changes
        // nothing.
        if (w == Window::KeyboardCopy && copy)
            copy->setStartHint(h);
    }
    void setMenuEnabled(Menu m, bool e) override { menus[m] = e; }
    bool copyWindowVisible() const override { return copy && copy->isVisible(); }
    // These four reach the form directly, so a MainView used with them must have been built with a
    // TKBForm.
    void showCopyWindow() override { copy->showAndRaise(); }
    void clearCopyMemo() override { copy->clearMemo(); }
    void focusCopyMemoAtStart() override { copy->focusMemoAtStart(); }
    void focusCopyMemo() override { copy->focusMemo(); }

    // True only if all five menus match the given state; a single menu left out of step gives
    // false.
    bool allMenus(bool enabled) const
    {
        for (Menu m : {Menu::File, Menu::Translate, Menu::Edit, Menu::Options, Menu::Help})
            if (menus.at(m) != enabled)
                return false;
        return true;
    }

    platform::MemoEdit memo;
    TKBForm* copy;
    bool memoVisible = false;
    bool blankVisible = true;
    std::string focus;
    std::string caption = "TAVO";
    QString windowCaption;
    // The starting state: Start and Pause off and Help on, in both windows.
    std::map<std::pair<Window, Button>, bool> buttons{
        {{Window::Main, Button::Start}, false},         {{Window::Main, Button::Pause}, false},
        {{Window::Main, Button::Help}, true},           {{Window::KeyboardCopy, Button::Start}, false},
        {{Window::KeyboardCopy, Button::Pause}, false}, {{Window::KeyboardCopy, Button::Help}, true}};
    std::map<Menu, bool> menus{
        {Menu::File, true}, {Menu::Translate, true}, {Menu::Edit, true}, {Menu::Options, true}, {Menu::Help, true}};
};

// Font and colour dialogs answered from scripts.
class ScriptedFonts : public FontChooser {
public:
    std::optional<QFont> choose(const std::function<void(const QFont&)>& apply) override
    {
        // Counts the calls, presses Apply with each queued font in order, then gives the answer;
        // an empty answer stands for Cancel.
        ++shown;
        for (const QFont& f : applied)
            apply(f);
        return answer;
    }
    std::vector<QFont> applied;  // Apply pressed with each of these, in order
    std::optional<QFont> answer;
    int shown = 0;
};

class ScriptedColors : public ColorChooser {
public:
    // An empty answer stands for Cancel.
    std::optional<QColor> choose() override { return answer; }
    std::optional<QColor> answer;
};

// Makes a fresh temporary directory the current one for the scope, and goes back afterwards.
class InTemporaryDirectory {
public:
    // previous_ is declared before dir_, so the old directory is saved first, and the temporary
    // directory exists before it is made current.
    InTemporaryDirectory() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    // The destructor body runs before dir_ is destroyed, so the old directory is current again by
    // the time the temporary one is removed.
    ~InTemporaryDirectory() { QDir::setCurrent(previous_); }
    InTemporaryDirectory(const InTemporaryDirectory&) = delete;
    InTemporaryDirectory& operator=(const InTemporaryDirectory&) = delete;

    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QString previous_;
    QTemporaryDir dir_;
};

}  // namespace tavo::sessions::kbtest
