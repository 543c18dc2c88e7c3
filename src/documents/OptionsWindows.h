#pragma once

#include "platform/desktop/MemoDisplay.h"
#include "platform/desktop/ScrollBars.h"

#include <QString>

namespace tavo::documents {

// A font's style as the options file names it.
struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

// What the options file keeps of the windows: the look of the main window's memo and of the Keyboard Copy
// window's memo, both windows' places, and the menu states. Each setting is applied as it is read, through the
// rules the menu commands follow. The desktop's windows implement it; the commands without a window use
// WindowlessOptions.
class OptionsWindows {
public:
    enum class Memo { Main, KeyboardCopy };
    // Window edges and sizes in screen pixels; the Keyboard Copy window's size is that of its client area.
    enum class Place { MainLeft, MainTop, CopyLeft, CopyTop, CopyClientHeight, CopyClientWidth };

    virtual ~OptionsWindows() = default;

    virtual platform::ColorValue memoColor(Memo memo) const = 0;
    virtual void setMemoColor(Memo memo, platform::ColorValue value) = 0;
    virtual QString memoFontName(Memo memo) const = 0;
    virtual void setMemoFontName(Memo memo, const QString& name) = 0;
    virtual platform::ColorValue memoFontColor(Memo memo) const = 0;
    virtual void setMemoFontColor(Memo memo, platform::ColorValue value) = 0;
    // [points]
    virtual int memoFontSize(Memo memo) const = 0;
    virtual void setMemoFontSize(Memo memo, int points) = 0;
    virtual FontStyle memoFontStyle(Memo memo) const = 0;
    virtual void setMemoFontStyle(Memo memo, FontStyle style) = 0;
    virtual platform::ScrollBars memoScrollBars(Memo memo) const = 0;
    // The scroll rule: the memo's bars, and its window's Scroll Bars item checked unless there are none.
    virtual void setMemoScrollBars(Memo memo, platform::ScrollBars bars) = 0;
    virtual bool memoWordWrap(Memo memo) const = 0;
    // The word-wrap rule: the memo's word wrap and its window's Word Wrap item; the scroll bars follow while
    // Scroll Bars is checked.
    virtual void setMemoWordWrap(Memo memo, bool on) = 0;

    // The Main Menu Off item's check mark, and the mode it shows.
    virtual bool mainMenuOff() const = 0;
    virtual void setMainMenuOff(bool off) = 0;
    // The check marks of Options > Keyboard Copy (the run flag itself is a record).
    virtual bool keyboardCopyChecked() const = 0;
    virtual void setKeyboardCopyChecked(bool checked) = 0;
    virtual int place(Place which) const = 0;
    virtual void setPlace(Place which, int value) = 0;
    // The Keyboard Copy window's Enable Buttons item: its check mark and whether Start and Pause are shown.
    virtual bool enableButtonsChecked() const = 0;
    virtual void setEnableButtons(bool on) = 0;
};

// The windows' part of the options for a command that has no windows: the settings are only kept, starting
// from the windows' start-up values, and nothing shows them.
class WindowlessOptions : public OptionsWindows {
public:
    platform::ColorValue memoColor(Memo memo) const override { return at(memo).color; }
    void setMemoColor(Memo memo, platform::ColorValue value) override { at(memo).color = value; }
    QString memoFontName(Memo memo) const override { return at(memo).fontName; }
    void setMemoFontName(Memo memo, const QString& name) override { at(memo).fontName = name; }
    platform::ColorValue memoFontColor(Memo memo) const override { return at(memo).fontColor; }
    void setMemoFontColor(Memo memo, platform::ColorValue value) override { at(memo).fontColor = value; }
    int memoFontSize(Memo memo) const override { return at(memo).fontSize; }
    void setMemoFontSize(Memo memo, int points) override { at(memo).fontSize = points; }
    FontStyle memoFontStyle(Memo memo) const override { return at(memo).style; }
    void setMemoFontStyle(Memo memo, FontStyle style) override { at(memo).style = style; }
    platform::ScrollBars memoScrollBars(Memo memo) const override { return at(memo).bars; }
    void setMemoScrollBars(Memo memo, platform::ScrollBars bars) override { at(memo).bars = bars; }
    bool memoWordWrap(Memo memo) const override { return at(memo).wordWrap; }
    void setMemoWordWrap(Memo memo, bool on) override { at(memo).wordWrap = on; }
    bool mainMenuOff() const override { return menuOff_; }
    void setMainMenuOff(bool off) override { menuOff_ = off; }
    bool keyboardCopyChecked() const override { return keyboardCopy_; }
    void setKeyboardCopyChecked(bool checked) override { keyboardCopy_ = checked; }
    int place(Place which) const override { return places_[static_cast<int>(which)]; }
    void setPlace(Place which, int value) override { places_[static_cast<int>(which)] = value; }
    bool enableButtonsChecked() const override { return enableButtons_; }
    void setEnableButtons(bool on) override { enableButtons_ = on; }

private:
    struct MemoSettings {
        platform::ColorValue color = platform::kSystemWindowBackground;
        QString fontName{QStringLiteral("Courier")};
        platform::ColorValue fontColor = 0;
        int fontSize = 12;
        FontStyle style;
        platform::ScrollBars bars = platform::ScrollBars::None;
        bool wordWrap = true;
    };
    MemoSettings& at(Memo memo) { return memos_[static_cast<int>(memo)]; }
    const MemoSettings& at(Memo memo) const { return memos_[static_cast<int>(memo)]; }

    // The main memo: silver, "Courier" of 10 points; the Keyboard Copy memo: the window colour, 12 points.
    static MemoSettings startingWith(platform::ColorValue color, int fontSize)
    {
        MemoSettings m;
        m.color = color;
        m.fontSize = fontSize;
        return m;
    }
    MemoSettings memos_[2]{startingWith(0xC0C0C0, 10), startingWith(platform::kSystemWindowBackground, 12)};
    bool menuOff_ = false;
    bool keyboardCopy_ = false;
    int places_[6] = {};
    bool enableButtons_ = true;
};

}  // namespace tavo::documents
