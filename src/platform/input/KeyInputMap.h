#pragma once

#include "platform/input/KeyContacts.h"
#include "platform/input/SerialKey.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>
#include <string>

class QKeyEvent;
class QMouseEvent;
class QSettings;

namespace tavo::platform {

// A keyboard key as a key contact: Qt's key, and where left and right differ (Ctrl, Shift, Alt) the X keysym
// of the side (Control_L, Control_R, ...); 0 takes either side. The window system reports the keysym as the
// event's native virtual key; where it reports none (0) a sided binding still takes the key, so that a
// keyboard without that report keys at all.
struct KeyBinding {
    int key = 0;               // Qt::Key; 0 for none
    std::uint32_t keysym = 0;  // X keysym of one side, or 0

    bool operator==(const KeyBinding&) const = default;
    bool matches(int eventKey, std::uint32_t eventKeysym) const;
};

// "Left Ctrl", "Right Ctrl", "Space", "F5"..., "None"; FromName reads what Name writes.
QString KeyBindingName(const KeyBinding& binding);
std::optional<KeyBinding> KeyBindingFromName(const QString& name);
// The binding for a pressed key, as a "set key" capture takes it (the side of a modifier kept).
KeyBinding KeyBindingOf(const QKeyEvent& event);

// Which keys, mouse buttons and serial lines close which contact. The defaults are those of the common USB
// paddle adapters, which appear as keyboards: left Ctrl the dit paddle, right Ctrl the dah paddle. The
// straight key's default is the left Shift key: a key of its own that types nothing into any field. The left
// mouse button is the dit paddle (in straight-key mode every contact keys, so it is the key), the right one
// the dah paddle.
struct KeyInputMap {
    KeyBinding ditKey{Qt::Key_Control, 0xffe3};     // Control_L
    KeyBinding dahKey{Qt::Key_Control, 0xffe4};     // Control_R
    KeyBinding straightKey{Qt::Key_Shift, 0xffe1};  // Shift_L
    Qt::MouseButton ditButton = Qt::LeftButton;
    Qt::MouseButton dahButton = Qt::RightButton;
    Qt::MouseButton straightButton = Qt::NoButton;
    SerialKeySettings serial;  // its port empty: no serial key

    bool operator==(const KeyInputMap&) const = default;

    // The contact a key press or release closes or opens, dated `stamp`; nothing for other keys and for the
    // keyboard's own repeats of a held key (a held paddle is one long closure, not a stream of them).
    std::optional<ContactEdge> keyEdge(const QKeyEvent& event, double stamp) const;
    std::optional<ContactEdge> mouseEdge(const QMouseEvent& event, double stamp) const;
};

// Dates input events on the program clock by the window system's own timestamps (QInputEvent::timestamp(), in
// ms: the X server's time under xcb), so that an edge the user-interface thread handles late keeps the time it
// happened: a stalled window neither shortens a dit nor jitters a straight key's marks. The offset between the
// two clocks is the least handling delay seen (handling time - event time, over every input event offered), so
// a late event is never dated later than it happened, and the earliest-handled events set it. It creeps toward
// later by kDriftAllowance (clocks that drift apart are followed from the next prompt event); an event that
// would be dated kJumpS or more before it was handled (the window system's time wrapped or restarted) takes it
// anew. No stamp comes after its handling, nor before the stamp given last, and an event without a timestamp
// (0) is dated when handled.
class InputClock {
public:
    static constexpr double kDriftAllowance = 1e-4;  // [s a s]: a clock crystal's tolerance
    static constexpr double kJumpS = 2.0;

    // Sharpens the offset with an event that keys nothing (a mouse move over the window).
    void see(std::uint64_t eventMs, double handledS);
    // [program s] when the event happened.
    double stamp(std::uint64_t eventMs, double handledS);

private:
    std::optional<double> offsetS_;  // program time - event time
    double seenS_ = 0.0;             // when the offset was last sharpened
    double lastStampS_ = 0.0;
    bool stamped_ = false;
};

// The mapping in the user's configuration, group "Sending". Load gives the defaults for what is missing; a
// value that cannot be read keeps its default and adds a line to `message` (Windows-1252).
KeyInputMap LoadKeyInputMap(QSettings& settings, std::string& message);
void SaveKeyInputMap(QSettings& settings, const KeyInputMap& map);
// "Left", "Right", "Middle", "None".
QString MouseButtonName(Qt::MouseButton button);
std::optional<Qt::MouseButton> MouseButtonFromName(const QString& name);

}  // namespace tavo::platform
