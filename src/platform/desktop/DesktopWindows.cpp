#include "platform/desktop/DesktopWindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tavo::platform {

namespace {

// Marks a window that stays on top only while one of the program's always-on-top windows is shown.
constexpr const char* kFollowsOnTop = "tavoFollowsOnTop";

bool onTopWindowShown(const QWidget& besides)
{
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &besides || !w->isVisible() || w->property(kFollowsOnTop).toBool())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;  // menus and tool tips
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    }
    return false;
}

void setStaysOnTop(QWidget& window, bool on)
{
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* handle = window.windowHandle()) {
        // Told to the window system for the window as it stands: setWindowFlags() would destroy the native
        // window and hide it.
        window.overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window.setWindowFlags(flags);
    }
}

// Brings the window it watches to the front when the user activates it.
class FrontOnActivation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            auto& window = static_cast<QWidget&>(*watched);
            const bool onTop = onTopWindowShown(window);
            if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
                setStaysOnTop(window, onTop);
                window.raise();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void PlaceWindowFrame(QWidget& window, QPoint frameTopLeft)
{
    QWindow* handle = window.windowHandle();
    if (handle != nullptr && window.isVisible())
        handle->setFramePosition(frameTopLeft);
    else
        window.move(frameTopLeft);
}

void KeepInFrontOfOnTopWindows(QWidget& window)
{
    // A window that stays on top by its own design (the selection dialogs) keeps that.
    const bool follows = window.property(kFollowsOnTop).toBool();
    if (!follows && window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    if (!follows) {
        window.setProperty(kFollowsOnTop, true);
        window.installEventFilter(new FrontOnActivation(&window));
    }
    setStaysOnTop(window, onTopWindowShown(window));
}

void BringToFront(QWidget& window)
{
    KeepInFrontOfOnTopWindows(window);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace tavo::platform
