#pragma once

#include "platform/desktop/ScrollBars.h"

#include <QColor>
#include <QPalette>

#include <cstdint>
#include <vector>

class QAction;

namespace tavo::platform {

class MemoEdit;

// A colour as the options file keeps it: red + 256 x green + 65536 x blue for a colour of its own, or -1 - n
// for colour n of the system's colour table (5, the window background, is -6), which follows the desktop.
using ColorValue = std::int32_t;
inline constexpr ColorValue kSystemWindowBackground = -6;
inline constexpr ColorValue kSystemWindowText = -9;
// The colour a value stands for; system colours are taken from `system`.
QColor ColorOfValue(ColorValue value, const QPalette& system);
ColorValue ValueOfColor(const QColor& color);

// How a memo is shown, as the user sets it and the options file keeps it: its background and text colours
// (kept as colour values, so that a system colour stays one), and its scroll bars and word wrap together with
// the menu check marks that show them (an item and its popup twin alike). The main window and the Keyboard
// Copy window follow the same rules through it.
class MemoDisplay {
public:
    MemoDisplay(MemoEdit& memo, std::vector<QAction*> scrollBarMarks, std::vector<QAction*> wordWrapMarks);

    ColorValue background() const { return background_; }
    void setBackground(ColorValue value);
    ColorValue textColor() const { return text_; }
    void setTextColor(ColorValue value);

    bool scrollBarsChecked() const;
    bool wordWrap() const;

    // The Scroll Bars command: off when checked; otherwise on, the vertical bar alone while word wrap is on.
    void ScrollbarsClick();
    // The Word Wrap command: word wrap and its marks turn over; scroll bars follow as setWordWrap says.
    void WordWrapClick();
    // Word wrap and its marks := `on`; when Scroll Bars is checked the memo gets the vertical bar alone with word
    // wrap and both bars without.
    void setWordWrap(bool on);
    // The memo's scroll bars := `bars`; Scroll Bars is checked unless there are none.
    void setScrollBars(ScrollBars bars);
    // Too many lines for word wrap: it goes off with its marks, and a vertical bar alone becomes both bars.
    void turnWordWrapOff();

private:
    void applyColors();
    static void mark(const std::vector<QAction*>& items, bool checked);

    MemoEdit& memo_;
    std::vector<QAction*> scrollBarMarks_;
    std::vector<QAction*> wordWrapMarks_;
    ColorValue background_ = kSystemWindowBackground;
    ColorValue text_ = kSystemWindowText;
};

}  // namespace tavo::platform
