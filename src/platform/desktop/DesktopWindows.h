#pragma once

#include <QPoint>

class QWidget;

namespace tavo::platform {

// How the program's windows meet the window manager.

// Puts the outer top-left corner of `window`, its frame included, at `frameTopLeft` [screen pixels], as the
// options file keeps a window's place. A window manager frames a shown window some time after it is shown;
// until it has, Qt knows no frame and QWidget::move() would put the client area where the frame belongs, and
// each start-up would move the window by the frame's size. So a shown window's frame position goes to the
// window system as one, to be honoured when the frame comes; a window not shown takes a move(), which Qt
// applies to the frame when the window is shown. The window's pos() catches up once the window system has
// moved it.
void PlaceWindowFrame(QWidget& window, QPoint frameTopLeft);

// Shows `window`, in front of the program's other windows, and activates it; so does the user's activating it
// later. A window the program keeps on top of all others (the Keyboard Copy window) would cover it whatever
// raise() does, so while such a window is shown, `window` stays on top as well: among windows that stay on top
// the one raised or clicked last is in front. Once no such window is shown, it is an ordinary window again
// the next time it is shown or activated.
void BringToFront(QWidget& window);
// The same rule for a window that is about to be shown by other means (a modal box): it stays on top while an
// always-on-top window of the program is shown. A window that stays on top by its own design is left so.
void KeepInFrontOfOnTopWindows(QWidget& window);

}  // namespace tavo::platform
