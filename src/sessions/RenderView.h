#pragma once

#include "documents/DocumentView.h"
#include "sessions/RunView.h"

#include <QStringList>

#include <functional>

namespace tavo::sessions {

// The main window's memo and controls without a screen, for rendering a text to a sound file: the memo is a
// list of lines without word wrap, and the buttons, menus and captions only keep their state. There is no
// Keyboard Copy window.
class RenderView : public RunView, public documents::DocumentView {
public:
    RenderView();

    int memoLineCount() const override;
    void clearMemo() override;
    std::vector<records::MemoLine> memoLines() const override;  // no word wrap: none continued
    void appendMemoText(const QString& text) override;
    void addMemoText(const QString& text) override;
    QString memoWholeText() const override;
    bool memoModified() const override { return modified_; }
    void setMemoModified(bool modified) override { modified_ = modified; }

    void setMemoVisible(bool visible) override { memoVisible_ = visible; }
    bool memoEnabled() const override { return memoEnabled_; }
    void setMemoEnabled(bool enabled) override { memoEnabled_ = enabled; }
    void focusMemo() override {}
    void focusMemoAtStart() override {}
    void setCaption(const std::string& caption) override { caption_ = caption; }
    void setBlankPanelVisible(bool visible) override { blankPanelVisible_ = visible; }
    void setWindowCaption(const QString& caption) override { windowCaption_ = caption; }
    void closeMainWindow() override { closed_ = true; }

    bool buttonEnabled(Window window, Button button) const override;
    void setButtonEnabled(Window window, Button button, bool enabled) override;
    void setStartHint(Window, const std::string&) override {}
    void setMenuEnabled(Menu menu, bool enabled) override;

    bool copyWindowVisible() const override { return false; }
    void showCopyWindow() override {}
    void clearCopyMemo() override {}
    void focusCopyMemoAtStart() override {}
    void focusCopyMemo() override {}

    // Called after each echo of the run (a character or a line end added to the memo).
    void setEchoHook(std::function<void()> hook) { echoed_ = std::move(hook); }

    const std::string& caption() const { return caption_; }
    bool memoVisible() const { return memoVisible_; }
    bool closed() const { return closed_; }

private:
    std::function<void()> echoed_;
    QStringList lines_;  // the text split at its line breaks; the last entry is what follows the last break
    bool modified_ = false;
    bool memoVisible_ = false;
    bool memoEnabled_ = true;
    bool blankPanelVisible_ = true;
    bool closed_ = false;
    std::string caption_;
    QString windowCaption_;
    bool buttons_[2][3] = {};
    bool menus_[5] = {true, true, true, true, true};
};

}  // namespace tavo::sessions
