#pragma once

#include "platform/input/KeyInputMap.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class QWidget;

namespace tavo::platform {
class Clock;
class MessageBoxes;
class SerialKeys;
}  // namespace tavo::platform

namespace tavo::sending {

// The inputs of a sending window: its keyboard keys (whichever of its widgets has the focus, except a field
// being typed into), the mouse buttons over its keying pad, and a serial key. Each becomes a raw contact edge
// on the program clock, a key's or a button's dated by its event's own time (platform::InputClock), not by
// when this thread came to handle it. Keys and buttons that are contacts are taken by the window (a Ctrl held as a
// paddle must not reach a shortcut); the keyboard's repeats of a held key are dropped. When the window loses
// the keyboard every contact is released, for the key-up would go elsewhere.
class KeyingInputs : public QObject {
    Q_OBJECT
public:
    KeyingInputs(const platform::Clock& clock, platform::SerialKeys& serial, platform::MessageBoxes& boxes,
                 std::function<void(const platform::ContactEdge&)> contact, std::function<void()> releaseAll,
                 QObject* parent = nullptr);
    ~KeyingInputs() override;

    // Takes the keys of `window` and of every widget in it, now and later; the mouse only over `pad`.
    void watch(QWidget& window, QWidget& pad);

    const platform::KeyInputMap& map() const { return map_; }
    // A new mapping; an open serial key is opened again when its settings changed. Returns its message, if any.
    std::string setMap(const platform::KeyInputMap& map);
    // Opens the serial key named by the mapping (none when its port is empty). Empty, or the message naming
    // the port and the reason; the program goes on without it.
    std::string openSerial();
    void closeSerial();
    bool serialOpen() const { return serialOpen_; }

    // The next key pressed in the window is handed to `done` instead of keying (a "set key" button).
    void captureNextKey(std::function<void(const platform::KeyBinding&)> done) { capture_ = std::move(done); }

    // Called after the serial key went away by itself (an adapter unplugged), once the user was told.
    std::function<void()> serialEnded;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filterTree(QObject& object);  // this filters the events of `object` and of every widget in it

    const platform::Clock& clock_;
    platform::SerialKeys& serial_;
    platform::MessageBoxes& boxes_;
    std::function<void(const platform::ContactEdge&)> contact_;
    std::function<void()> releaseAll_;
    std::function<void(const platform::KeyBinding&)> capture_;
    platform::KeyInputMap map_;
    platform::InputClock inputClock_;
    QPointer<QWidget> window_;
    QPointer<QWidget> pad_;
    bool serialOpen_ = false;
};

}  // namespace tavo::sending
