#include "sending/Keyer.h"

#include "records/CodeAttributes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tavo::sending {
namespace {

using C = Contact;

// Edges written "+0 -100" (on at 0 ms, off at 100 ms) so that a table row reads as a timeline.
std::string Timeline(const std::vector<KeyingEdge>& edges)
{
    std::ostringstream out;
    for (const KeyingEdge& e : edges)
        out << (out.tellp() > 0 ? " " : "") << (e.on ? '+' : '-') << e.timeMs;
    return out.str();
}

// Round lengths so that every edge of the table is easy to check by eye: dit 100, dah 300, space 100 ms.
constexpr KeyerTiming kRound{100.0, 300.0, 100.0};

struct KeyerCase {
    const char* name;
    KeyerMode mode;
    KeyerTiming timing;
    std::vector<KeyEvent> events;  // debounced contact changes
    const char* edges;             // everything keyed once the keyer has run far enough
};

void PrintTo(const KeyerCase& c, std::ostream* os) { *os << c.name; }

class KeyerTable : public ::testing::TestWithParam<KeyerCase> {};

TEST_P(KeyerTable, KeysTheElementsDue)
{
    const KeyerCase& c = GetParam();
    Keyer keyer(c.mode, c.timing);
    std::vector<KeyingEdge> edges;
    for (const KeyEvent& e : c.events) {
        // Run as the driver runs it: to each change, then the change.
        for (const KeyingEdge& k : keyer.advanceTo(e.timeMs))
            edges.push_back(k);
        keyer.input(e);
    }
    for (const KeyingEdge& k : keyer.advanceTo(10000.0))
        edges.push_back(k);
    EXPECT_EQ(Timeline(edges), c.edges);
    EXPECT_TRUE(keyer.idle());
    EXPECT_FALSE(keyer.nextDeadline());
}

const auto A = KeyerMode::IambicA;
const auto B = KeyerMode::IambicB;
const auto S = KeyerMode::Straight;

INSTANTIATE_TEST_SUITE_P(
    Modes, KeyerTable,
    ::testing::Values(
        // One paddle: its element, repeated while held, each followed by one element space.
        KeyerCase{"DitTapped", A, kRound, {{C::Dit, true, 0}, {C::Dit, false, 50}}, "+0 -100"},
        KeyerCase{"DitHeld", A, kRound, {{C::Dit, true, 0}, {C::Dit, false, 450}}, "+0 -100 +200 -300 +400 -500"},
        KeyerCase{"DahHeldIntoItsSpace", B, kRound, {{C::Dah, true, 0}, {C::Dah, false, 350}}, "+0 -300"},
        // An element once begun is sent whole, however short the touch.
        KeyerCase{"DahTouched", A, kRound, {{C::Dah, true, 0}, {C::Dah, false, 6}}, "+0 -300"},
        // Squeeze, dit first: dits and dahs alternate. Let go during the last dah: A stops after it, B adds
        // the dit that was held as the dah began.
        KeyerCase{"SqueezeLetGoInDahModeA",
                  A,
                  kRound,
                  {{C::Dit, true, 0}, {C::Dah, true, 10}, {C::Dit, false, 1000}, {C::Dah, false, 1000}},
                  "+0 -100 +200 -500 +600 -700 +800 -1100"},
        KeyerCase{"SqueezeLetGoInDahModeB",
                  B,
                  kRound,
                  {{C::Dit, true, 0}, {C::Dah, true, 10}, {C::Dit, false, 1000}, {C::Dah, false, 1000}},
                  "+0 -100 +200 -500 +600 -700 +800 -1100 +1200 -1300"},
        // Let go during a dit: B adds a dah.
        KeyerCase{"SqueezeLetGoInDitModeA",
                  A,
                  kRound,
                  {{C::Dit, true, 0}, {C::Dah, true, 20}, {C::Dit, false, 650}, {C::Dah, false, 650}},
                  "+0 -100 +200 -500 +600 -700"},
        KeyerCase{"SqueezeLetGoInDitModeB",
                  B,
                  kRound,
                  {{C::Dit, true, 0}, {C::Dah, true, 20}, {C::Dit, false, 650}, {C::Dah, false, 650}},
                  "+0 -100 +200 -500 +600 -700 +800 -1100"},
        // Squeeze, dah first (the letter C keyed as one squeeze: -.-. and let go in the last dit).
        KeyerCase{"SqueezeDahFirstModeA",
                  A,
                  kRound,
                  {{C::Dah, true, 0}, {C::Dit, true, 5}, {C::Dah, false, 1100}, {C::Dit, false, 1150}},
                  "+0 -300 +400 -500 +600 -900 +1000 -1100"},
        // Both closed in the same millisecond: the dit, reported first, begins.
        KeyerCase{"SqueezeAtOnce",
                  A,
                  kRound,
                  {{C::Dit, true, 0}, {C::Dah, true, 0}, {C::Dit, false, 150}, {C::Dah, false, 150}},
                  "+0 -100 +200 -500"},
        // Dah memory: a touch of the dah paddle during a dit brings a dah after it, in both modes.
        KeyerCase{"DahMemoryModeA",
                  A,
                  kRound,
                  {{C::Dit, true, 0}, {C::Dah, true, 30}, {C::Dah, false, 60}, {C::Dit, false, 150}},
                  "+0 -100 +200 -500"},
        // Dit memory, closed in the space after a dah.
        KeyerCase{"DitMemoryInTheSpace",
                  A,
                  kRound,
                  {{C::Dah, true, 0}, {C::Dah, false, 100}, {C::Dit, true, 350}, {C::Dit, false, 370}},
                  "+0 -300 +400 -500"},
        // The same paddle touched again during its own element: a second dit (a fast S, say).
        KeyerCase{"SamePaddleMemory",
                  B,
                  kRound,
                  {{C::Dit, true, 0}, {C::Dit, false, 50}, {C::Dit, true, 120}, {C::Dit, false, 140}},
                  "+0 -100 +200 -300"},
        // Mode B's extra element comes from a squeeze only: one paddle let go brings nothing more.
        KeyerCase{"ModeBSinglePaddle", B, kRound, {{C::Dah, true, 0}, {C::Dah, false, 250}}, "+0 -300"},
        // A dit memory and a dah memory together: the alternating one first, then the other.
        KeyerCase{"BothMemories",
                  A,
                  kRound,
                  {{C::Dit, true, 0},
                   {C::Dit, false, 20},
                   {C::Dah, true, 40},
                   {C::Dah, false, 50},
                   {C::Dit, true, 60},
                   {C::Dit, false, 70}},
                  "+0 -100 +200 -500 +600 -700"},
        // A gap after the space: a new element starts when the paddle closes, not on the old rhythm.
        KeyerCase{"RestartsFromThePress",
                  A,
                  kRound,
                  {{C::Dit, true, 0}, {C::Dit, false, 50}, {C::Dit, true, 333}, {C::Dit, false, 340}},
                  "+0 -100 +333 -433"},
        // Weight: the dah/dit ratio sets the dah; spaces stay.
        KeyerCase{"HeavyWeight",
                  A,
                  KeyerTiming{100.0, 450.0, 100.0},
                  {{C::Dah, true, 0}, {C::Dit, true, 10}, {C::Dah, false, 560}, {C::Dit, false, 560}},
                  "+0 -450 +550 -650"},
        // The iambic modes take no straight key.
        KeyerCase{"IambicIgnoresStraightKey", B, kRound, {{C::Straight, true, 0}, {C::Straight, false, 500}}, ""},
        // Straight: the tone follows the key exactly, any contact keys it, and two together are one mark.
        KeyerCase{
            "StraightFollowsTheKey",
            S,
            kRound,
            {{C::Straight, true, 7}, {C::Straight, false, 230.5}, {C::Straight, true, 300}, {C::Straight, false, 301}},
            "+7 -230.5 +300 -301"},
        KeyerCase{"StraightFromEitherPaddle",
                  S,
                  kRound,
                  {{C::Dit, true, 0}, {C::Dah, true, 50}, {C::Dit, false, 60}, {C::Dah, false, 90}},
                  "+0 -90"}),
    [](const ::testing::TestParamInfo<KeyerCase>& param) { return param.param.name; });

TEST(Keyer, GivesEachEdgeOnlyOnceItsTimeIsReached)
{
    Keyer keyer(KeyerMode::IambicB, kRound);
    keyer.input({C::Dit, true, 0.0});
    EXPECT_EQ(Timeline(keyer.advanceTo(0.0)), "+0");
    EXPECT_EQ(keyer.nextDeadline(), 100.0);
    EXPECT_EQ(Timeline(keyer.advanceTo(99.0)), "");
    EXPECT_TRUE(keyer.keyed());
    EXPECT_EQ(Timeline(keyer.advanceTo(199.0)), "-100");
    EXPECT_EQ(keyer.nextDeadline(), 200.0);  // the space's end, where the held paddle is looked at
    EXPECT_EQ(Timeline(keyer.advanceTo(200.0)), "+200");
}

TEST(Keyer, HeldForMinutesKeepsItsRhythmAndStopsWhenReleased)
{
    Keyer keyer(KeyerMode::IambicA, kRound);
    keyer.input({C::Dah, true, 0.0});
    std::vector<KeyingEdge> edges = keyer.advanceTo(5 * 60 * 1000.0 - 1.0);
    ASSERT_EQ(edges.size(), 2u * 750u);  // a dah every 400 ms for five minutes
    EXPECT_EQ(edges.back().timeMs, 299600.0 + 300.0);
    // Let go just as the next dah begins: that dah is sent whole, nothing after it.
    keyer.releaseAll(300000.0);
    EXPECT_EQ(Timeline(keyer.advanceTo(400000.0)), "+300000 -300300");
    EXPECT_TRUE(keyer.idle());
}

TEST(Keyer, ReleaseAllEndsAStraightKeysToneAndForgetsMemories)
{
    Keyer straight(KeyerMode::Straight, kRound);
    straight.input({C::Straight, true, 10.0});
    straight.releaseAll(5000.0);
    EXPECT_EQ(Timeline(straight.advanceTo(6000.0)), "+10 -5000");

    Keyer iambic(KeyerMode::IambicA, kRound);
    iambic.input({C::Dit, true, 0.0});
    iambic.input({C::Dah, true, 10.0});  // a dah remembered
    iambic.releaseAll(50.0);             // the adapter unplugged: the dit ends, nothing follows
    EXPECT_EQ(Timeline(iambic.advanceTo(2000.0)), "+0 -100");
    EXPECT_TRUE(iambic.idle());
}

TEST(Keyer, TimingAndModeApplyFromTheNextElement)
{
    Keyer keyer(KeyerMode::IambicA, kRound);
    keyer.input({C::Dit, true, 0.0});
    keyer.setTiming({50.0, 150.0, 50.0});  // mid-dit: this dit and its space keep the old lengths
    keyer.input({C::Dit, false, 250.0});
    EXPECT_EQ(Timeline(keyer.advanceTo(1000.0)), "+0 -100 +200 -250");

    // Straight mode in the middle of a dah, its paddle held: the tone goes on until the paddle opens.
    Keyer switching(KeyerMode::IambicB, kRound);
    switching.input({C::Dah, true, 0.0});
    EXPECT_EQ(Timeline(switching.advanceTo(100.0)), "+0");
    switching.setMode(KeyerMode::Straight);
    switching.input({C::Dah, false, 170.0});
    EXPECT_EQ(Timeline(switching.advanceTo(1000.0)), "-170");
}

TEST(KeyerTiming, ComesFromTheRecordAsTheEngineTimesIt)
{
    records::CodeAttributes record;
    record.DurationOfDots = 80;
    record.DurationOfDashes = 250;
    record.PauseAfterDotsDashes = 90;
    record.DelayForFastCPU = records::DelayFactor::fromValue(1.5L);
    EXPECT_EQ(KeyerTimingFor(record, kRecordWeight), (KeyerTiming{120.0, 375.0, 135.0}));
    // A weight sets the dah from the dit, in whole milliseconds.
    EXPECT_EQ(KeyerTimingFor(record, 3.3), (KeyerTiming{120.0, 396.0, 135.0}));
    // A weight outside its range is no weight.
    EXPECT_EQ(KeyerTimingFor(record, 9.0).dahMs, 375.0);
    EXPECT_EQ(KeyerTimingFor(record, 1.0).dahMs, 375.0);
}

}  // namespace
}  // namespace tavo::sending
