/*
 * Turns keyboard and mouse events into key-contact edges by a user-set map, and loads and saves
 * that map as text in the settings group "Sending". Key bindings go to and from names through one
 * table of sided modifiers, so what KeyBindingName writes KeyBindingFromName reads back.
 * InputClock is separate state that callers feed each input event's timestamp, so that stamp()
 * dates an edge by the window system's time rather than by when it was handled.
 */
#include "platform/input/KeyInputMap.h"

#include "platform/files/Cp1252.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QSettings>

#include <algorithm>
#include <array>

namespace tavo::platform {

namespace {

// One side of a modifier: the name written in settings, the Qt key both sides share, and the
// keysym that tells this side apart.
struct SidedKey {
    const char* name;
    int key;
    std::uint32_t keysym;
};

// The keys whose two sides share one Qt key; X keysyms of each side.
constexpr std::array<SidedKey, 6> kSided = {{
    {"Left Ctrl", Qt::Key_Control, 0xffe3},
    {"Right Ctrl", Qt::Key_Control, 0xffe4},
    {"Left Shift", Qt::Key_Shift, 0xffe1},
    {"Right Shift", Qt::Key_Shift, 0xffe2},
    {"Left Alt", Qt::Key_Alt, 0xffe9},
    {"Right Alt", Qt::Key_Alt, 0xffea},
}};

// Tries the dit, dah and straight buttons in that order, so a button bound to two contacts keys
// only the first. NoButton is refused first: the straight button's default is NoButton, and an
// event carrying no button would otherwise close the straight contact.
std::optional<KeyContact> ContactOfButton(const KeyInputMap& map, Qt::MouseButton button)
{
    if (button == Qt::NoButton)
        return std::nullopt;
    if (button == map.ditButton)
        return KeyContact::Dit;
    if (button == map.dahButton)
        return KeyContact::Dah;
    if (button == map.straightButton)
        return KeyContact::Straight;
    return std::nullopt;
}

}  // namespace

// A binding with key 0 is none and matches nothing. A keysym of 0 on either side matches both
// sides: {Ctrl, Control_L} takes a Ctrl event reported with keysym 0, and {Ctrl, 0} takes either
// Ctrl key.
bool KeyBinding::matches(int eventKey, std::uint32_t eventKeysym) const
{
    if (key == 0 || eventKey != key)
        return false;
    return keysym == 0 || eventKeysym == 0 || eventKeysym == keysym;
}

QString KeyBindingName(const KeyBinding& binding)
{
    if (binding.key == 0)
        return QStringLiteral("None");
    // Sided names come first, so {Ctrl, Control_L} is written "Left Ctrl"; a modifier with keysym
    // 0, or with a keysym not in the table, falls through to its plain name and is read back as
    // either side.
    for (const SidedKey& s : kSided)
        if (s.key == binding.key && s.keysym == binding.keysym)
            return QString::fromLatin1(s.name);
    switch (binding.key) {
    case Qt::Key_Control: return QStringLiteral("Ctrl");
    case Qt::Key_Shift: return QStringLiteral("Shift");
    case Qt::Key_Alt: return QStringLiteral("Alt");
    case Qt::Key_Meta: return QStringLiteral("Meta");
    default: return QKeySequence(binding.key).toString(QKeySequence::PortableText);
    }
}

// Matching ignores case and surrounding blanks, so " left ctrl " reads as {Ctrl, Control_L}. The
// fixed names are tried before QKeySequence, and "None" gives the empty binding (key 0).
std::optional<KeyBinding> KeyBindingFromName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        return KeyBinding{};
    for (const SidedKey& s : kSided)
        if (trimmed.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return KeyBinding{s.key, s.keysym};
    if (trimmed.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
        return KeyBinding{Qt::Key_Control, 0};
    if (trimmed.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
        return KeyBinding{Qt::Key_Shift, 0};
    if (trimmed.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
        return KeyBinding{Qt::Key_Alt, 0};
    if (trimmed.compare(QLatin1String("Meta"), Qt::CaseInsensitive) == 0)
        return KeyBinding{Qt::Key_Meta, 0};
    const QKeySequence sequence = QKeySequence::fromString(trimmed, QKeySequence::PortableText);
    // One key, without modifiers: a contact is one key held down.
    if (sequence.count() != 1 || sequence[0].keyboardModifiers() != Qt::NoModifier ||
        sequence[0].key() == Qt::Key_unknown)
        return std::nullopt;
    return KeyBinding{sequence[0].key(), 0};
}

// Keeps the side only when the event's native virtual key is one of the table's keysyms; otherwise
// the binding takes either side (keysym 0).
KeyBinding KeyBindingOf(const QKeyEvent& event)
{
    for (const SidedKey& s : kSided)
        if (s.key == event.key() && s.keysym == event.nativeVirtualKey())
            return KeyBinding{s.key, s.keysym};
    return KeyBinding{event.key(), 0};
}

std::optional<ContactEdge> KeyInputMap::keyEdge(const QKeyEvent& event, double stamp) const
{
    if (event.isAutoRepeat())
        return std::nullopt;
    const bool closed = event.type() == QEvent::KeyPress;
    if (!closed && event.type() != QEvent::KeyRelease)
        return std::nullopt;
    const int key = event.key();
    const std::uint32_t keysym = event.nativeVirtualKey();
    // The sided bindings first: with both Ctrl keys bound, a keysym picks its side; without one (0) the first
    // that matches takes the key.
    for (const auto& [binding, contact] : {std::pair{ditKey, KeyContact::Dit}, std::pair{dahKey, KeyContact::Dah},
                                           std::pair{straightKey, KeyContact::Straight}})
        if (binding.matches(key, keysym))
            return ContactEdge{contact, closed, stamp};
    return std::nullopt;
}

std::optional<ContactEdge> KeyInputMap::mouseEdge(const QMouseEvent& event, double stamp) const
{
    // A double-click event is taken as a closing just as a press is; only a release opens.
    const bool closed = event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
    if (!closed && event.type() != QEvent::MouseButtonRelease)
        return std::nullopt;
    const auto contact = ContactOfButton(*this, event.button());
    if (!contact)
        return std::nullopt;
    return ContactEdge{*contact, closed, stamp};
}

// Trace: an event at 1000 ms handled at 5.0 s sets the offset to 4.0 s. One at 1100 ms handled at
// 5.3 s first creeps it to 4.0 + 0.3 × 1e-4 = 4.00003; its delay of 4.2 is neither smaller nor 2 s
// larger, so the offset stays. An event at 10 ms handled at 7.0 s (delay 6.99 ≥ 6.00003) takes it
// anew.
void InputClock::see(std::uint64_t eventMs, double handledS)
{
    if (eventMs == 0)
        return;
    const double delay = handledS - static_cast<double>(eventMs) / 1000.0;
    // The creep is by the handling time passed since the last sharpening, never negative, so
    // handling times seen out of order cannot pull the offset earlier.
    if (offsetS_)
        *offsetS_ += std::max(handledS - seenS_, 0.0) * kDriftAllowance;
    if (!offsetS_ || delay < *offsetS_ || delay >= *offsetS_ + kJumpS)
        offsetS_ = delay;
    seenS_ = handledS;
}

double InputClock::stamp(std::uint64_t eventMs, double handledS)
{
    see(eventMs, handledS);
    double at = handledS;
    // With the offset traced above, the 1100 ms event handled at 5.3 s is dated min(1.1 + 4.00003,
    // 5.3) = 5.10003 s.
    if (eventMs != 0 && offsetS_)
        at = std::min(static_cast<double>(eventMs) / 1000.0 + *offsetS_, handledS);
    // Stamps never go back: an event dated before the last stamp takes the last stamp's time, so
    // edges keep the order they were handled in.
    if (stamped_)
        at = std::max(at, lastStampS_);
    lastStampS_ = at;
    stamped_ = true;
    return at;
}

QString MouseButtonName(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return QStringLiteral("Left");
    case Qt::RightButton: return QStringLiteral("Right");
    case Qt::MiddleButton: return QStringLiteral("Middle");
    // Any other button, such as a side button, is written "None" and so reads back as NoButton.
    default: return QStringLiteral("None");
    }
}

std::optional<Qt::MouseButton> MouseButtonFromName(const QString& name)
{
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::NoButton})
        if (name.trimmed().compare(MouseButtonName(b), Qt::CaseInsensitive) == 0)
            return b;
    return std::nullopt;
}

// Each read helper leaves its field at the KeyInputMap default when the key is absent, and
// complains only when the key is present but its value cannot be read.
KeyInputMap LoadKeyInputMap(QSettings& settings, std::string& message)
{
    KeyInputMap map;
    settings.beginGroup(QStringLiteral("Sending"));
    auto complain = [&](const char* key, const QString& value) {
        message += "The setting " + std::string(key) + " of the sending keys (\"" + fromQString(value) +
                   "\") cannot be read; the default is used.\n";
    };
    auto readKey = [&](const char* key, KeyBinding& binding) {
        if (!settings.contains(QLatin1String(key)))
            return;
        const QString value = settings.value(QLatin1String(key)).toString();
        if (const auto b = KeyBindingFromName(value))
            binding = *b;
        else
            complain(key, value);
    };
    auto readButton = [&](const char* key, Qt::MouseButton& button) {
        if (!settings.contains(QLatin1String(key)))
            return;
        const QString value = settings.value(QLatin1String(key)).toString();
        if (const auto b = MouseButtonFromName(value))
            button = *b;
        else
            complain(key, value);
    };
    auto readLine = [&](const char* key, ModemLine& line) {
        if (!settings.contains(QLatin1String(key)))
            return;
        const QString value = settings.value(QLatin1String(key)).toString();
        if (const auto l = ModemLineFromName(value.trimmed().toStdString()))
            line = *l;
        else
            complain(key, value);
    };
    readKey("DitKey", map.ditKey);
    readKey("DahKey", map.dahKey);
    readKey("StraightKey", map.straightKey);
    readButton("DitButton", map.ditButton);
    readButton("DahButton", map.dahButton);
    readButton("StraightButton", map.straightButton);
    // SerialPort is read without a contains() check: when absent it reads as an empty string,
    // which gives an empty port.
    map.serial.port = settings.value(QStringLiteral("SerialPort")).toString().toStdString();
    readLine("SerialDit", map.serial.dit);
    readLine("SerialDah", map.serial.dah);
    readLine("SerialStraight", map.serial.straight);
    settings.endGroup();
    return map;
}

void SaveKeyInputMap(QSettings& settings, const KeyInputMap& map)
{
    settings.beginGroup(QStringLiteral("Sending"));
    settings.setValue(QStringLiteral("DitKey"), KeyBindingName(map.ditKey));
    settings.setValue(QStringLiteral("DahKey"), KeyBindingName(map.dahKey));
    settings.setValue(QStringLiteral("StraightKey"), KeyBindingName(map.straightKey));
    settings.setValue(QStringLiteral("DitButton"), MouseButtonName(map.ditButton));
    settings.setValue(QStringLiteral("DahButton"), MouseButtonName(map.dahButton));
    settings.setValue(QStringLiteral("StraightButton"), MouseButtonName(map.straightButton));
    settings.setValue(QStringLiteral("SerialPort"), QString::fromStdString(map.serial.port));
    settings.setValue(QStringLiteral("SerialDit"), QLatin1String(ModemLineName(map.serial.dit)));
    settings.setValue(QStringLiteral("SerialDah"), QLatin1String(ModemLineName(map.serial.dah)));
    settings.setValue(QStringLiteral("SerialStraight"), QLatin1String(ModemLineName(map.serial.straight)));
    settings.endGroup();
}

}  // namespace tavo::platform
