// Keys and mouse buttons as key contacts: the paddle adapters' defaults (the two Ctrl keys told apart by their
// side), the keyboard's own repeats ignored, settings read back and bad ones reported.
#include "platform/input/KeyInputMap.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavo::platform;

namespace {

// Passed as the event's native virtual key; the cases below show keyEdge using it to tell the left
// Ctrl (dit) from the right one (dah), and the left Shift from the right one.
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kControlR = 0xffe4;
constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kShiftR = 0xffe2;

// Scan code and native modifiers are left at 0, so only the key, the native virtual key and the
// repeat flag can steer the map.
QKeyEvent Key(QEvent::Type type, int key, std::uint32_t keysym, bool autoRepeat = false)
{
    return QKeyEvent(type, key, Qt::NoModifier, 0, keysym, 0, QString(), autoRepeat);
}

// Renders an edge as "dit+", "dah-" and so on, or "none" when the map ignores the event; any
// contact other than Dit or Dah prints as "straight".
std::string Contact(const std::optional<ContactEdge>& e)
{
    if (!e)
        return "none";
    std::string s = e->contact == KeyContact::Dit ? "dit" : e->contact == KeyContact::Dah ? "dah" : "straight";
    return s + (e->closed ? "+" : "-");
}

TEST(KeyInputMapTest, KeysCloseAndOpenTheirContactsAsThePaddleAdaptersDo)
{
    const KeyInputMap map;
    struct Case {
        QEvent::Type type;
        int key;
        std::uint32_t keysym;
        bool autoRepeat;
        const char* expected;
    };
    // Every row uses a default-built map, so these rows are the default bindings; repeated events
    // give no edge whatever their type or key.
    const Case cases[] = {
        {QEvent::KeyPress, Qt::Key_Control, kControlL, false, "dit+"},
        {QEvent::KeyRelease, Qt::Key_Control, kControlL, false, "dit-"},
        {QEvent::KeyPress, Qt::Key_Control, kControlR, false, "dah+"},
        {QEvent::KeyRelease, Qt::Key_Control, kControlR, false, "dah-"},
        {QEvent::KeyPress, Qt::Key_Shift, kShiftL, false, "straight+"},
        {QEvent::KeyPress, Qt::Key_Shift, kShiftR, false, "none"},  // the right Shift is no contact
        {QEvent::KeyPress, Qt::Key_Control, 0, false, "dit+"},      // no side reported: the first binding
        {QEvent::KeyPress, Qt::Key_A, 0x61, false, "none"},
        {QEvent::KeyPress, Qt::Key_Control, kControlL, true, "none"},  // the keyboard's repeat of a held paddle
        {QEvent::KeyRelease, Qt::Key_Control, kControlL, true, "none"},
        {QEvent::KeyPress, Qt::Key_Shift, kShiftL, true, "none"},
    };
    for (const Case& c : cases) {
        const QKeyEvent event = Key(c.type, c.key, c.keysym, c.autoRepeat);
        EXPECT_EQ(Contact(map.keyEdge(event, 1.5)), c.expected)
            << "key " << c.key << " keysym " << c.keysym << (c.autoRepeat ? " repeated" : "");
    }
    // The stamp of an edge is the time handed to keyEdge, here 1.5, and no time of the event's
    // own.
    const QKeyEvent press = Key(QEvent::KeyPress, Qt::Key_Control, kControlR);
    EXPECT_EQ(map.keyEdge(press, 1.5)->stamp, 1.5);
}

TEST(KeyInputMapTest, MouseButtonsAreThePaddles)
{
    KeyInputMap map;
    const QPointF at(5, 5);
    // Both the changed button and the held buttons are set to `button`, and every edge is stamped
    // 0.0.
    auto edge = [&](QEvent::Type type, Qt::MouseButton button) {
        const QMouseEvent event(type, at, at, at, button, button, Qt::NoModifier);
        return Contact(map.mouseEdge(event, 0.0));
    };
    EXPECT_EQ(edge(QEvent::MouseButtonPress, Qt::LeftButton), "dit+");
    EXPECT_EQ(edge(QEvent::MouseButtonRelease, Qt::LeftButton), "dit-");
    EXPECT_EQ(edge(QEvent::MouseButtonPress, Qt::RightButton), "dah+");
    EXPECT_EQ(edge(QEvent::MouseButtonDblClick, Qt::RightButton), "dah+");  // a quick second dah
    EXPECT_EQ(edge(QEvent::MouseButtonPress, Qt::MiddleButton), "none");
    EXPECT_EQ(edge(QEvent::MouseMove, Qt::LeftButton), "none");
    // The button fields are plain public members: giving the middle button to the straight key
    // makes it a contact at once.
    map.straightButton = Qt::MiddleButton;
    EXPECT_EQ(edge(QEvent::MouseButtonPress, Qt::MiddleButton), "straight+");
}

TEST(KeyInputMapTest, KeyNamesReadBack)
{
    // Each binding, the empty KeyBinding{} included, must survive being turned into its name and
    // parsed back unchanged.
    for (const KeyBinding& b : {KeyBinding{Qt::Key_Control, kControlL}, KeyBinding{Qt::Key_Control, kControlR},
                                KeyBinding{Qt::Key_Shift, kShiftR}, KeyBinding{Qt::Key_Space, 0},
                                KeyBinding{Qt::Key_F5, 0}, KeyBinding{Qt::Key_Alt, 0}, KeyBinding{}})
        EXPECT_EQ(KeyBindingFromName(KeyBindingName(b)), b) << KeyBindingName(b).toStdString();
    EXPECT_EQ(KeyBindingName(KeyBinding{Qt::Key_Control, kControlR}), "Right Ctrl");
    EXPECT_FALSE(KeyBindingFromName("Ctrl+C").has_value());  // a contact is one key
    EXPECT_FALSE(KeyBindingFromName("no such key").has_value());
}

TEST(KeyInputMapTest, SettingsReadBackAndABadValueKeepsItsDefaultAndIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("zarelo.conf");
    // Every field differs from its default, so a load that fell back to any default would not
    // compare equal.
    KeyInputMap changed;
    changed.ditKey = {Qt::Key_Period, 0};
    changed.dahKey = {Qt::Key_Slash, 0};
    changed.straightKey = {Qt::Key_Control, kControlR};
    changed.ditButton = Qt::RightButton;
    changed.dahButton = Qt::LeftButton;
    changed.straightButton = Qt::MiddleButton;
    changed.serial = {"/dev/ttyUSB1", ModemLine::Cts, ModemLine::Dsr, ModemLine::Dcd};
    {
        QSettings settings(path, QSettings::IniFormat);
        SaveKeyInputMap(settings, changed);
    }
    {
        QSettings settings(path, QSettings::IniFormat);
        std::string message;
        EXPECT_EQ(LoadKeyInputMap(settings, message), changed);
        EXPECT_EQ(message, "");
        // These strings are written straight into the saved file so that the next load meets
        // values it cannot parse.
        settings.setValue("Sending/DahKey", "Ctrl+Q");
        settings.setValue("Sending/SerialDit", "DTR");
    }
    {
        QSettings settings(path, QSettings::IniFormat);
        std::string message;
        const KeyInputMap read = LoadKeyInputMap(settings, message);
        // A bad value falls back to the default of a fresh KeyInputMap, not to what was saved
        // before, and the message gets one line for each bad setting, in the order checked.
        EXPECT_EQ(read.dahKey, KeyInputMap().dahKey);
        EXPECT_EQ(read.serial.dit, KeyInputMap().serial.dit);
        EXPECT_EQ(read.ditKey, changed.ditKey);  // the others stand
        EXPECT_EQ(message, "The setting DahKey of the sending keys (\"Ctrl+Q\") cannot be read; the default is used.\n"
                           "The setting SerialDit of the sending keys (\"DTR\") cannot be read; the default is "
                           "used.\n");
    }
    // A settings file that does not exist yields the defaults with no message at all.
    QSettings empty(dir.filePath("none.conf"), QSettings::IniFormat);
    std::string message;
    EXPECT_EQ(LoadKeyInputMap(empty, message), KeyInputMap());
    EXPECT_EQ(message, "");
}

// Input events dated by their own timestamps: each step is an event (its window-system time [ms], 0 for none)
// handled at a program time [s], and the date it gets.
TEST(InputClockTest, DatesEventsWhenTheyHappenedNotWhenTheyWereHandled)
{
    struct Step {
        std::uint64_t eventMs;
        double handledS;
        double expectedS;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // In the first case the first event sets the offset to 10.0 − 5.0 = 5.0, so the event at 7000
    // ms handled at 12.13 s is dated 7.0 + 5.0 = 12.0. In the second, 5100 ms handled at 10.1 s
    // would date 10.15 with offset 5.05, later than its handling, so the offset drops to 5.0; then
    // 5090 ms would date 10.09 and is held at the last date, 10.105.
    const std::vector<Case> cases = {
        {"handled at once, then a press and release handled together 100 ms late",
         {{5000, 10.0, 10.0}, {5030, 10.03, 10.03}, {7000, 12.13, 12.0}, {7030, 12.13, 12.03}}},
        {"a late first event is dated when handled; a prompter one moves the offset, never before the last date",
         {{5000, 10.05, 10.05},
          {5010, 10.01 + 0.05, 10.06},
          {5100, 10.1, 10.1},
          {5105, 10.105, 10.105},
          {5090, 10.2, 10.105}}},
        {"an event without a timestamp is dated when handled",
         {{5000, 10.0, 10.0}, {0, 10.5, 10.5}, {5600, 10.7, 10.6}}},
        {"the window system's time jumps back (it wrapped): the offset is taken anew",
         {{4294967000, 10.0, 10.0}, {200, 10.5, 10.5}, {300, 10.7, 10.6}}},
        {"the offset creeps later, so a drifting clock is followed from the next prompt event",
         {{5000, 10.0, 10.0}, {105000, 110.0, 110.0}, {205000, 210.05, 210.0 + 100.0 * InputClock::kDriftAllowance}}},
    };
    for (const Case& c : cases) {
        InputClock clock;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // A tolerance of 1 ms absorbs the rounding of the millisecond-to-second sums.
            EXPECT_NEAR(clock.stamp(step.eventMs, step.handledS), step.expectedS, 1e-3) << c.what << ", step " << i;
        }
    }
}

// Events that key nothing (the mouse moving over the window) tell the offset as well.
TEST(InputClockTest, EventsSeenSetTheOffsetForTheEdgesAfterThem)
{
    InputClock clock;
    // see sets the offset to 5.0 without an edge, so the event at 6000 ms handled at 11.1 s dates
    // 6.0 + 5.0 = 11.0.
    clock.see(5000, 10.0);
    EXPECT_NEAR(clock.stamp(6000, 11.1), 11.0, 1e-3);
}

}  // namespace
