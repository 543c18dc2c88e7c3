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

INSTANTIATE_TEST_SUITE_P(
    Contacts, DebounceTable,
    ::testing::Values(
        DebounceCase{"CleanPress",
                     {{C::Straight, true, 100}, {C::Straight, false, 200}},
                     {{C::Straight, true, 100}, {C::Straight, false, 200}}},
        DebounceCase{"GlitchShorterThanFiveMs", {{C::Dit, true, 100}, {C::Dit, false, 104.9}}, {}},
        DebounceCase{"PulseOfFiveMsCounts",
                     {{C::Dit, true, 100}, {C::Dit, false, 105}},
                     {{C::Dit, true, 100}, {C::Dit, false, 105}}},
        // A closing contact that bounces is taken where it settled; the opening likewise.
        DebounceCase{"BouncesAtBothEnds",
                     {{C::Straight, true, 100},
                      {C::Straight, false, 101},
                      {C::Straight, true, 102},
                      {C::Straight, false, 103.5},
                      {C::Straight, true, 104},
                      {C::Straight, false, 300},
                      {C::Straight, true, 302},
                      {C::Straight, false, 303}},
                     {{C::Straight, true, 104}, {C::Straight, false, 303}}},
        // A short opening while the key is held is a bounce, not a space.
        DebounceCase{"DropoutWhileHeld",
                     {{C::Dah, true, 0}, {C::Dah, false, 50}, {C::Dah, true, 53}, {C::Dah, false, 90}},
                     {{C::Dah, true, 0}, {C::Dah, false, 90}}},
        // An auto-repeating key reports presses without releases.
        DebounceCase{"RepeatedPressesChangeNothing",
                     {{C::Dit, true, 0}, {C::Dit, true, 30}, {C::Dit, true, 60}, {C::Dit, false, 80}},
                     {{C::Dit, true, 0}, {C::Dit, false, 80}}},
        // Each contact on its own: a glitch on one does not hide the other's change, and they come out in
        // time order.
        DebounceCase{
            "ContactsApart",
            {{C::Dah, true, 10}, {C::Dit, true, 11}, {C::Dit, false, 12}, {C::Dit, true, 13}, {C::Dah, false, 40}},
            {{C::Dah, true, 10}, {C::Dit, true, 13}, {C::Dah, false, 40}}}),
    [](const ::testing::TestParamInfo<DebounceCase>& param) { return param.param.name; });

TEST(Debouncer, SaysWhenTheNextChangeIsTakenAndHowFarAKeyerMayRun)
{
    Debouncer debouncer;
    EXPECT_FALSE(debouncer.nextDeadline());
    EXPECT_EQ(debouncer.settledUntil(50.0), 50.0);
    debouncer.input({C::Dit, true, 20.0});
    ASSERT_TRUE(debouncer.nextDeadline());
    EXPECT_DOUBLE_EQ(*debouncer.nextDeadline(), 20.0 + kDebounceMs);
    // The change may yet be taken, dated 20 ms: a keyer must not run past it.
    EXPECT_EQ(debouncer.settledUntil(22.0), 20.0);
    EXPECT_TRUE(debouncer.advanceTo(24.9).empty());
    EXPECT_FALSE(debouncer.isDown(C::Dit));
    EXPECT_EQ(debouncer.advanceTo(25.0), (std::vector<KeyEvent>{{C::Dit, true, 20.0}}));
    EXPECT_TRUE(debouncer.isDown(C::Dit));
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
