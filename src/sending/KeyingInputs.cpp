/*
 * Turns a sending window's keyboard keys, its pad's mouse buttons and a serial key into contact
 * edges handed to the `contact_` callback. watch() installs this object as the event filter of the
 * window and of each widget in it, and ChildAdded keeps widgets added later covered. eventFilter
 * then looks each key or button up in `map_`, dates the edge through `inputClock_` from the
 * event's own timestamp, and swallows it. The serial key is opened and closed through SerialKeys,
 * with `serialOpen_` telling whether it runs. Closing it, losing it or the window's deactivation
 * call `releaseAll_`.
 */
#include "sending/KeyingInputs.h"

#include "platform/time/Clock.h"
#include "platform/desktop/MessageBoxes.h"
#include "platform/input/SerialKey.h"

#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

namespace tavo::sending {

KeyingInputs::KeyingInputs(const platform::Clock& clock, platform::SerialKeys& serial, platform::MessageBoxes& boxes,
                           std::function<void(const platform::ContactEdge&)> contact, std::function<void()> releaseAll,
                           QObject* parent)
    : QObject(parent),
      clock_(clock),
      serial_(serial),
      boxes_(boxes),
      contact_(std::move(contact)),
      releaseAll_(std::move(releaseAll))
{
}

// Closing the serial key here also releases the contacts, but only when it was open.
KeyingInputs::~KeyingInputs() { closeSerial(); }

void KeyingInputs::watch(QWidget& window, QWidget& pad)
{
    window_ = &window;
    pad_ = &pad;
    filterTree(window);
}

// Only widget children are followed; layouts and other QObjects among the children are not
// filtered.
void KeyingInputs::filterTree(QObject& object)
{
    object.installEventFilter(this);
    for (QObject* child : object.children())
        if (child->isWidgetType())
            filterTree(*child);
}

std::string KeyingInputs::setMap(const platform::KeyInputMap& map)
{
    // A closed serial key is only given its new settings here; nothing opens it.
    const bool reopen = serialOpen_ && !(map.serial == map_.serial);
    map_ = map;
    if (!reopen)
        return {};
    return openSerial();
}

std::string KeyingInputs::openSerial()
{
    // Closing first means a reopen after a change of settings never leaves the old watcher
    // running.
    closeSerial();
    if (map_.serial.port.empty())
        return {};
    std::string message = serial_.open(
        map_.serial, [this](const platform::ContactEdge& edge) { contact_(edge); },
        [this](const std::string& ended) {
            // The watcher says this once, as its thread ends; the contacts were released before it.
            serialOpen_ = false;
            releaseAll_();
            boxes_.error(ended);
            if (serialEnded)
                serialEnded();
        });
    // Open only when SerialKeys returned no message.
    serialOpen_ = message.empty();
    return message;
}

void KeyingInputs::closeSerial()
{
    // Nothing to release when no key is open, so `releaseAll_` runs only for a key that was.
    if (!serialOpen_)
        return;
    serial_.close();
    serialOpen_ = false;
    releaseAll_();
}

bool KeyingInputs::eventFilter(QObject* watched, QEvent* event)
{
    // A contact's edge is dated by the event's own time; every input event the window gets tells how late
    // this thread handles them.
    const auto stamp = [this, event] {
        return inputClock_.stamp(static_cast<const QInputEvent&>(*event).timestamp(), clock_.now());
    };
    // Every input event updates the clock, mapped or not, so the lag estimate stays current.
    if (event->isInputEvent())
        inputClock_.see(static_cast<const QInputEvent&>(*event).timestamp(), clock_.now());
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            filterTree(*child);
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Only a fresh press ends a capture. `capture_` is emptied before `done` runs so that
        // `done` may start another. Esc ends it without a binding, and the press is swallowed
        // either way.
        if (capture_ && event->type() == QEvent::KeyPress && !key.isAutoRepeat()) {
            auto done = std::move(capture_);
            capture_ = {};
            if (key.key() != Qt::Key_Escape)
                done(platform::KeyBindingOf(key));
            return true;
        }
        // A field being typed into keeps its keys (the serial port's name may need a Shift).
        if (qobject_cast<QLineEdit*>(watched) != nullptr || qobject_cast<QAbstractSpinBox*>(watched) != nullptr)
            break;
        // The map's edge is built at 0.0, and its stamp is replaced by the event-time stamp.
        if (auto edge = map_.keyEdge(key, 0.0)) {
            edge->stamp = stamp();
            contact_(*edge);
            return true;
        }
        // The repeats of a contact's key are dropped too, not passed on as typing.
        if (key.isAutoRepeat() && (map_.ditKey.matches(key.key(), key.nativeVirtualKey()) ||
                                   map_.dahKey.matches(key.key(), key.nativeVirtualKey()) ||
                                   map_.straightKey.matches(key.key(), key.nativeVirtualKey())))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // Qt sends a double-click in place of the second of two quick presses, so it is mapped
        // like a press.
        if (watched == pad_) {
            if (auto edge = map_.mouseEdge(static_cast<const QMouseEvent&>(*event), 0.0)) {
                edge->stamp = stamp();
                contact_(*edge);
                return true;
            }
        }
        break;
    case QEvent::ContextMenu:
        if (watched == pad_)
            return true;  // the right button is a paddle there
        break;
    case QEvent::WindowDeactivate:
        // Only the window's own deactivation counts, not that of a child.
        if (watched == window_)
            releaseAll_();
        break;
    default: break;
    }
    // Events that are not contacts go on to their widget.
    return QObject::eventFilter(watched, event);
}

}  // namespace tavo::sending
