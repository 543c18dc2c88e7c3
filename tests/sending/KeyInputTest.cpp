#include "sending/KeyInput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace tavo::sending {
namespace {

using C = Contact;

struct DebounceCase {
    const char* name;
    std::vector<KeyEvent> raw;    // what the contacts reported
    std::vector<KeyEvent> taken;  // what the debouncer gives out by the end
};

void PrintTo(const DebounceCase& c, std::ostream* os) { *os << c.name; }

class DebounceTable : public ::testing::TestWithParam<DebounceCase> {};

TEST_P(DebounceTable, TakesOnlyStatesThatHold)
{
    const DebounceCase& c = GetParam();
    Debouncer debouncer;
    std::vector<KeyEvent> taken;
    for (const KeyEvent& e : c.raw) {
        // Driven as the keyer's driver drives it: advanced before each change, as time passes.
        for (const KeyEvent& t : debouncer.advanceTo(e.timeMs))
            taken.push_back(t);
        debouncer.input(e);
    }
    for (const KeyEvent& t : debouncer.advanceTo(100000.0))
        taken.push_back(t);
    EXPECT_EQ(taken, c.taken);
}

// A bare contact's edge (a serial key's).
KeyEvent B(Contact contact, bool down, double timeMs) { return {contact, down, timeMs, true}; }

INSTANTIATE_TEST_SUITE_P(
    Contacts, DebounceTable,
    ::testing::Values(
        DebounceCase{"CleanPress",
                     {B(C::Straight, true, 100), B(C::Straight, false, 200)},
                     {B(C::Straight, true, 100), B(C::Straight, false, 200)}},
        // Keyboards and mice debounce in their firmware: their edges are taken as they come, however close.
        DebounceCase{"KeyboardEdgesAreNotDelayedOrDropped",
                     {{C::Dit, true, 100}, {C::Dit, false, 101}, {C::Dah, true, 101.5}},
                     {{C::Dit, true, 100}, {C::Dit, false, 101}, {C::Dah, true, 101.5}}},
        // The first touch of a bare contact starts the element at once; a glitch is a pulse of the bounce time.
        DebounceCase{"GlitchIsABounceTimeLong",
                     {B(C::Dit, true, 100), B(C::Dit, false, 101)},
                     {B(C::Dit, true, 100), B(C::Dit, false, 100 + kDebounceMs)}},
        DebounceCase{"PulseOfFiveMsCounts",
                     {B(C::Dit, true, 100), B(C::Dit, false, 105)},
                     {B(C::Dit, true, 100), B(C::Dit, false, 105)}},
        // A closing contact that bounces is taken where it first touched; the opening likewise.
        DebounceCase{"BouncesAtBothEnds",
                     {B(C::Straight, true, 100), B(C::Straight, false, 101), B(C::Straight, true, 102),
                      B(C::Straight, false, 103.5), B(C::Straight, true, 104), B(C::Straight, false, 300),
                      B(C::Straight, true, 302), B(C::Straight, false, 303)},
                     {B(C::Straight, true, 100), B(C::Straight, false, 300)}},
        // An opening while the key is held is taken; a closing within the bounce time after it ends it there.
        DebounceCase{
            "DropoutWhileHeld",
            {B(C::Dah, true, 0), B(C::Dah, false, 50), B(C::Dah, true, 53), B(C::Dah, false, 90)},
            {B(C::Dah, true, 0), B(C::Dah, false, 50), B(C::Dah, true, 50 + kDebounceMs), B(C::Dah, false, 90)}},
        // An auto-repeating key reports presses without releases.
        DebounceCase{"RepeatedPressesChangeNothing",
                     {{C::Dit, true, 0}, {C::Dit, true, 30}, {C::Dit, true, 60}, {C::Dit, false, 80}},
                     {{C::Dit, true, 0}, {C::Dit, false, 80}}},
        // Each contact on its own: one's bounces do not hold the other's change, and they come out in time
        // order.
        DebounceCase{
            "ContactsApart",
            {B(C::Dah, true, 10), B(C::Dit, true, 11), B(C::Dit, false, 12), B(C::Dit, true, 13), B(C::Dah, false, 40)},
            {B(C::Dah, true, 10), B(C::Dit, true, 11), B(C::Dah, false, 40)}}),
    [](const ::testing::TestParamInfo<DebounceCase>& param) { return param.param.name; });

TEST(Debouncer, SaysWhenAHeldBackChangeIsTakenAndLetsAKeyerRunToThePresent)
{
    Debouncer debouncer;
    EXPECT_FALSE(debouncer.nextDeadline());
    EXPECT_EQ(debouncer.settledUntil(50.0), 50.0);
    debouncer.input(B(C::Dit, true, 20.0));
    EXPECT_FALSE(debouncer.nextDeadline());
    EXPECT_EQ(debouncer.advanceTo(20.0), (std::vector<KeyEvent>{B(C::Dit, true, 20.0)}));
    EXPECT_TRUE(debouncer.isDown(C::Dit));
    debouncer.input(B(C::Dit, false, 22.0));  // within the bounce time: held back to its end
    ASSERT_TRUE(debouncer.nextDeadline());
    EXPECT_DOUBLE_EQ(*debouncer.nextDeadline(), 20.0 + kDebounceMs);
    EXPECT_EQ(debouncer.settledUntil(22.0), 22.0);
    EXPECT_TRUE(debouncer.advanceTo(24.9).empty());
    EXPECT_TRUE(debouncer.isDown(C::Dit));
    EXPECT_EQ(debouncer.advanceTo(25.0), (std::vector<KeyEvent>{B(C::Dit, false, 20.0 + kDebounceMs)}));
    EXPECT_FALSE(debouncer.isDown(C::Dit));
    EXPECT_FALSE(debouncer.nextDeadline());
}

TEST(Debouncer, ResetOpensEveryContactWithoutAnEvent)
{
    Debouncer debouncer;
    debouncer.input({C::Straight, true, 0.0});
    EXPECT_EQ(debouncer.advanceTo(10.0).size(), 1u);
    debouncer.input({C::Dit, true, 11.0});
    debouncer.reset();
    EXPECT_FALSE(debouncer.isDown(C::Straight));
    EXPECT_FALSE(debouncer.nextDeadline());
    EXPECT_TRUE(debouncer.advanceTo(100.0).empty());
    // A press after the reset is taken as usual.
    debouncer.input({C::Straight, true, 200.0});
    EXPECT_EQ(debouncer.advanceTo(205.0), (std::vector<KeyEvent>{{C::Straight, true, 200.0}}));
}

}  // namespace
}  // namespace tavo::sending
