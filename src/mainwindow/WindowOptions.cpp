/*
 * Maps the options file's window settings onto the main window and the Keyboard Copy window, where
 * each Memo value picks one of the two memos. Font changes read the memo's whole font, alter one
 * part of it and set it back. Colours, scroll bars and word wrap are written through the memo's
 * display, while scroll bars and wrap are read from the edit. A window's left and top edges arrive
 * as separate calls, and the left edge is held until the matching top edge places the frame.
 */
#include "mainwindow/WindowOptions.h"

#include "mainwindow/EditCommands.h"
#include "mainwindow/MainForm.h"
#include "platform/desktop/DesktopWindows.h"
#include "sessions/KBForm.h"

#include <QAction>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace tavo::mainwindow {

WindowOptions::WindowOptions(TMainForm& main, sessions::TKBForm& copy, EditCommands& edit)
    : main_(main), copy_(copy), edit_(edit)
{
}

platform::MemoEdit& WindowOptions::memo(Memo which) const
{
    // Any value other than Memo::Main selects the Keyboard Copy memo.
    return which == Memo::Main ? *main_.Memo1 : *copy_.CpyWithKBMemo;
}

platform::MemoDisplay& WindowOptions::display(Memo which) const
{
    return which == Memo::Main ? main_.display() : copy_.display();
}

void WindowOptions::changeFont(Memo which, const std::function<void(QFont&)>& change)
{
    // Setting the whole modified copy back keeps every attribute the change leaves alone.
    QFont f = memo(which).font();
    change(f);
    memo(which).setFont(f);
}

platform::ColorValue WindowOptions::memoColor(Memo m) const { return display(m).background(); }
void WindowOptions::setMemoColor(Memo m, platform::ColorValue value) { display(m).setBackground(value); }
platform::ColorValue WindowOptions::memoFontColor(Memo m) const { return display(m).textColor(); }
void WindowOptions::setMemoFontColor(Memo m, platform::ColorValue value) { display(m).setTextColor(value); }

QString WindowOptions::memoFontName(Memo m) const { return memo(m).font().family(); }

void WindowOptions::setMemoFontName(Memo m, const QString& name)
{
    changeFont(m, [&](QFont& f) { f.setFamily(name); });
}

int WindowOptions::memoFontSize(Memo m) const
{
    const QFont& f = memo(m).font();
    // A font sized in pixels reports a point size of -1, so QFontInfo supplies the point size
    // actually resolved.
    return f.pointSize() > 0 ? f.pointSize() : QFontInfo(f).pointSize();
}

void WindowOptions::setMemoFontSize(Memo m, int points)
{
    changeFont(m, [&](QFont& f) { f.setPointSize(points); });
}

documents::FontStyle WindowOptions::memoFontStyle(Memo m) const
{
    const QFont& f = memo(m).font();
    return {f.bold(), f.italic(), f.underline(), f.strikeOut()};
}

void WindowOptions::setMemoFontStyle(Memo m, documents::FontStyle style)
{
    changeFont(m, [&](QFont& f) {
        f.setBold(style.bold);
        f.setItalic(style.italic);
        f.setUnderline(style.underline);
        f.setStrikeOut(style.strikeOut);
    });
}

platform::ScrollBars WindowOptions::memoScrollBars(Memo m) const { return memo(m).scrollBars(); }
void WindowOptions::setMemoScrollBars(Memo m, platform::ScrollBars bars) { display(m).setScrollBars(bars); }
bool WindowOptions::memoWordWrap(Memo m) const { return memo(m).wordWrap(); }
void WindowOptions::setMemoWordWrap(Memo m, bool on) { display(m).setWordWrap(on); }

bool WindowOptions::mainMenuOff() const { return edit_.mainMenuOff(); }
void WindowOptions::setMainMenuOff(bool off) { edit_.setMainMenuOff(off); }

bool WindowOptions::keyboardCopyChecked() const { return main_.menus().item("KeyboardCopy1")->isChecked(); }
void WindowOptions::setKeyboardCopyChecked(bool checked) { main_.menus().setCheckedBoth("KeyboardCopy1", checked); }

int WindowOptions::place(Place which) const
{
    switch (which) {
    case Place::MainLeft: return main_.x();
    case Place::MainTop: return main_.y();
    case Place::CopyLeft: return copy_.x();
    case Place::CopyTop: return copy_.y();
    case Place::CopyClientHeight: return copy_.height();
    case Place::CopyClientWidth: return copy_.width();
    }
    // Reached only for a value outside the enum, which reads as 0.
    return 0;
}

void WindowOptions::setPlace(Place which, int value)
{
    // A window is never made larger than the whole desktop, whatever a file says.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the limit falls back to 4096 by 4096 px.
    const QSize desktop = screen != nullptr ? screen->virtualSize() : QSize(4096, 4096);
    switch (which) {
    case Place::MainLeft: placeLeft(main_, mainLeft_, value); break;
    // The top edge uses the left edge that the MainLeft call stored, and the copy window pairs
    // CopyLeft with CopyTop the same way.
    case Place::MainTop: placeTop(main_, mainLeft_, value); break;
    case Place::CopyLeft: placeLeft(copy_, copyLeft_, value); break;
    case Place::CopyTop: placeTop(copy_, copyLeft_, value); break;
    // The value is clamped to the range from 0 to the desktop height, so 5000 on a 1080 px high
    // desktop becomes 1080 and -20 becomes 0.
    case Place::CopyClientHeight: copy_.resize(copy_.width(), std::clamp(value, 0, desktop.height())); break;
    case Place::CopyClientWidth: copy_.resize(std::clamp(value, 0, desktop.width()), copy_.height()); break;
    }
}

void WindowOptions::placeLeft(QWidget& window, std::optional<int>& left, int value)
{
    // Moves the frame at once with the current top, and keeps the value for the top-edge call that
    // follows.
    left = value;
    platform::PlaceWindowFrame(window, {value, window.y()});
}

void WindowOptions::placeTop(QWidget& window, std::optional<int>& left, int value)
{
    // The left edge as just placed: a shown window reports its new place only once the window system has
    // moved it.
    platform::PlaceWindowFrame(window, {left.value_or(window.x()), value});
    // Cleared so that a later top edge without a preceding left edge uses the window's reported x.
    left.reset();
}

bool WindowOptions::enableButtonsChecked() const { return copy_.EnableButtons->isChecked(); }
// The getter reads the EnableButtons check box, while the setter goes through the Keyboard Copy
// window's own method.
void WindowOptions::setEnableButtons(bool on) { copy_.applyEnableButtons(on); }

}  // namespace tavo::mainwindow
