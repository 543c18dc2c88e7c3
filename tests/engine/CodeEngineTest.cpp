#include "engine/CodeEngine.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace tavo::engine {

using records::CodeAttributes;
using records::DelayFactor;

namespace {

constexpr double kEps = 1e-9;     // [ms]
constexpr double kMaxLagMs = 50;  // how late a stamp may reach the recording tone output

struct Rig {
    Rig() { world.tone.setMaxStampLag(kMaxLagMs / 1000.0); }

    test::FakeWorld world;
    CodeAttributes live;
    CodeEngine engine{world.clock, world.pump, world.tone, live};

    double nowMs() const { return world.clock.now() * 1000.0; }
    std::vector<double> stampsMs() const
    {
        std::vector<double> out;
        for (const auto& e : world.tone.edges)
            out.push_back(e.stamp * 1000.0);
        return out;
    }
};

void expectMs(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], kEps) << "index " << i;
}

// Stamps never go back, never lie ahead of the call and never lag it by more than the output can place.
void expectPlaceableStamps(const Rig& rig)
{
    double last = 0.0;
    for (const auto& e : rig.world.tone.edges) {
        EXPECT_GE(e.stamp, last);
        EXPECT_LE(e.stamp, e.calledAt + 1e-12);
        EXPECT_LE(e.calledAt - e.stamp, rig.world.tone.maxStampLag() + 1e-12);
        last = e.stamp;
    }
}

// A drill times an answer from when the end of a character is heard: the latest off's stamp plus L, whether the
// off was stamped in a schedule or was a cut, however late the event loop returned.
TEST(CodeEngine, KeepsWhenItsLatestOffIsHeard)
{
    Rig rig;
    rig.world.pump.lateness = 0.003;
    EXPECT_EQ(rig.engine.lastToneOffHeard(), 0.0);
    rig.engine.SendDash();
    rig.engine.SendDot();
    const auto& edges = rig.world.tone.edges;
    ASSERT_EQ(edges.size(), 4U);
    EXPECT_NEAR(rig.engine.lastToneOffHeard(), edges[3].stamp + rig.world.tone.latency(), kEps);
    EXPECT_LT(edges[3].stamp, edges[3].calledAt) << "the off is stamped by the schedule, not the late call";

    rig.world.pump.at(rig.world.clock.now() + 0.01, [&rig] { rig.engine.ToneOff(); });  // a handler: a cut
    rig.engine.WaitMs(20);
    ASSERT_TRUE(edges.back().cut);
    EXPECT_NEAR(rig.engine.lastToneOffHeard(), edges.back().stamp + rig.world.tone.latency(), kEps);
}

TEST(CodeEngine, ToneOnLoadsTheIntervalTimersPitch)
{
    struct Case {
        std::uint16_t frequency;
        std::optional<double> pitch;
    };
    const Case cases[] = {
        {600, 1193182.0 / 1988}, {19, 1193182.0 / 62799}, {1000, 1193182.0 / 1193},
        {18, std::nullopt},      {0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        Rig rig;
        rig.engine.ToneOn(c.frequency);
        if (c.pitch) {
            ASSERT_EQ(rig.world.tone.edges.size(), 1u);
            EXPECT_TRUE(rig.world.tone.edges[0].on);
            EXPECT_DOUBLE_EQ(rig.world.tone.edges[0].frequency, *c.pitch);
            EXPECT_TRUE(rig.world.tone.sounding());
        } else {
            EXPECT_TRUE(rig.world.tone.edges.empty());
            EXPECT_FALSE(rig.world.tone.sounding());
        }
    }
}

TEST(CodeEngine, SecondToneOnRetunesAndLowFrequencyLeavesTheToneAlone)
{
    Rig rig;
    rig.engine.ToneOn(600);
    rig.engine.ToneOn(18);
    rig.engine.ToneOn(800);
    ASSERT_EQ(rig.world.tone.edges.size(), 2u);
    EXPECT_TRUE(rig.world.tone.edges[1].on);
    EXPECT_DOUBLE_EQ(rig.world.tone.edges[1].frequency, 1193182.0 / 1491);
    rig.engine.ToneOff();
    EXPECT_FALSE(rig.world.tone.sounding());
}

TEST(CodeEngine, ElementsAreTimedFromTheLiveRecord)
{
    struct Case {
        const char* name;
        std::function<void(CodeAttributes&)> edit;
        void (CodeEngine::*element)();
        std::vector<double> marksMs;  // tone lengths
        double totalMs;
    };
    const auto none = [](CodeAttributes&) {};
    const Case cases[] = {
        {"dot", none, &CodeEngine::SendDot, {79}, 158},
        {"dash", none, &CodeEngine::SendDash, {237}, 316},
        {"dot at 1.5",
         [](CodeAttributes& a) { a.DelayForFastCPU = DelayFactor::fromValue(1.5L); },
         &CodeEngine::SendDot,
         {118},
         236},
        {"dash at 2.0",
         [](CodeAttributes& a) { a.DelayForFastCPU = DelayFactor::fromValue(2.0L); },
         &CodeEngine::SendDash,
         {474},
         632},
        {"character gap", none, &CodeEngine::CharacterGap, {}, 2735},
        {"word gap", none, &CodeEngine::WordGap, {}, 4103},
        {"dot at 18 Hz is silent", [](CodeAttributes& a) { a.FreqOfTone = 18; }, &CodeEngine::SendDot, {}, 158},
        {"dot at a negative frequency is silent",
         [](CodeAttributes& a) { a.FreqOfTone = -600; },
         &CodeEngine::SendDot,
         {},
         158},
        {"negative durations take no time",
         [](CodeAttributes& a) {
             a.DurationOfDots = -5;
             a.PauseAfterDotsDashes = 0;
         },
         &CodeEngine::SendDot,
         {0},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.edit(rig.live);
        (rig.engine.*c.element)();
        std::vector<double> lengths;
        for (const auto& m : rig.world.tone.marks())
            lengths.push_back(m.lengthMs);
        expectMs(lengths, c.marksMs);
        EXPECT_NEAR(rig.nowMs(), c.totalMs, kEps);
        EXPECT_FALSE(rig.world.tone.sounding());
    }
}

TEST(CodeEngine, ChangeCommittedDuringAnElementAppliesFromTheNextStep)
{
    Rig rig;
    rig.world.pump.atMs(50, [&] {
        rig.live.DurationOfDots = 100;
        rig.live.PauseAfterDotsDashes = 20;
    });
    rig.engine.SendDot();  // the tone already runs for 79 ms; its pause reads the new 20 ms
    rig.engine.SendDot();
    const auto marks = rig.world.tone.marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0].lengthMs, 79, kEps);
    EXPECT_NEAR(marks[1].startMs, 99, kEps);
    EXPECT_NEAR(marks[1].lengthMs, 100, kEps);
    EXPECT_NEAR(rig.nowMs(), 219, kEps);
}

TEST(CodeEngine, EmptyWaitsDispatchPendingEventsOnce)
{
    for (std::int32_t span : {0, -5}) {
        SCOPED_TRACE(span);
        Rig rig;
        rig.world.clock.advanceTo(2.0);
        bool fired = false;
        rig.world.pump.at(1.0, [&] { fired = true; });
        rig.engine.WaitMs(span);
        EXPECT_TRUE(fired);
        EXPECT_EQ(rig.world.pump.passes(), 1);
        EXPECT_EQ(rig.world.clock.now(), 2.0);
        EXPECT_FALSE(rig.engine.StopWatch1().GetRunning());
    }
}

// "PARIS"'s P (.--.) then a character gap and A (.-): each edge lands on the deadline of the wait before it,
// however late the event loop hands control back, as long as the lateness fits the output's latency.
TEST(CodeEngine, ElementsChainFromDeadlinesWhenTheLoopReturnsLate)
{
    const std::vector<double> exact{0, 79, 158, 395, 474, 711, 790, 869, 3683, 3762, 3841, 4078};
    struct Case {
        double latenessMs;
        bool exact;
    };
    const Case cases[] = {{0, true}, {20, true}, {49, true}, {80, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latenessMs);
        Rig rig;
        rig.world.pump.lateness = c.latenessMs / 1000.0;
        for (auto element : {&CodeEngine::SendDot, &CodeEngine::SendDash, &CodeEngine::SendDash, &CodeEngine::SendDot,
                             &CodeEngine::CharacterGap, &CodeEngine::SendDot, &CodeEngine::SendDash})
            (rig.engine.*element)();
        EXPECT_EQ(rig.world.tone.pattern(200, 1000), ".--. .-");
        if (c.exact)
            expectMs(rig.stampsMs(), exact);
        else
            // Re-based after each of the 12 waits, as far back as the output can still place exactly.
            EXPECT_NEAR(rig.stampsMs().back(), exact.back() + 12 * (c.latenessMs - kMaxLagMs), kEps);
        expectPlaceableStamps(rig);
        if (c.exact) {
            for (std::size_t i = 1; i < rig.world.tone.edges.size(); ++i) {
                const auto& e = rig.world.tone.edges[i];
                EXPECT_NEAR((e.calledAt - e.stamp) * 1000.0, c.latenessMs, 1e-6);  // the calls were late
            }
        }
    }
}

// After idle time the schedule starts as far back as the output can place a stamp, so the first tone is
// heard after the device's own latency rather than after the output's whole margin.
TEST(CodeEngine, FirstEdgeAfterIdleStartsAsEarlyAsTheOutputAllows)
{
    Rig rig;
    ASSERT_DOUBLE_EQ(rig.world.tone.maxStampLag() * 1000.0, kMaxLagMs);
    rig.engine.SendDot();
    rig.world.clock.advanceTo(1.0);  // idle: nothing sounds for 842 ms
    rig.engine.SendDot();
    expectMs(rig.stampsMs(), {0, 79, 1000 - kMaxLagMs, 1079 - kMaxLagMs});
    EXPECT_NEAR(rig.nowMs(), 1158 - kMaxLagMs, kEps);
    expectPlaceableStamps(rig);
}

// A key typed during a dash sounds its dot inside the dash's wait. Its first edge is stamped as a fresh
// schedule (as early as the output allows, never before the dash's own edge), not with the suspended dash's
// schedule; the dash then goes on from its own deadline or, when the nested dot outlasted it, from where the
// dot ended.
TEST(CodeEngine, CharacterNestedInADash)
{
    struct Case {
        double keyAtMs;
        std::vector<double> stamps;  // dash on, dot on (retune), dot off, dash off
        double innerDoneMs;
        double endMs;
    };
    const Case cases[] = {
        {10, {0, 0, 79, 237}, 158, 316},      // the dot ends inside the dash's span
        {200, {0, 150, 229, 308}, 308, 387},  // the dot outlasts it: the dash's wait returns at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyAtMs);
        Rig rig;
        bool watchRanInside = false;
        double innerDoneMs = 0;
        rig.world.pump.atMs(c.keyAtMs, [&] {
            rig.engine.SendDot();
            watchRanInside = rig.engine.StopWatch1().GetRunning();
            innerDoneMs = rig.nowMs();
        });
        rig.engine.SendDash();
        expectMs(rig.stampsMs(), c.stamps);
        EXPECT_NEAR(innerDoneMs, c.innerDoneMs, kEps);
        EXPECT_NEAR(rig.world.tone.edges[3].calledAt * 1000.0, c.stamps[3], kEps);
        EXPECT_NEAR(rig.nowMs(), c.endMs, kEps);
        expectPlaceableStamps(rig);
        EXPECT_TRUE(watchRanInside);
        EXPECT_FALSE(rig.engine.StopWatch1().GetRunning());
        EXPECT_NEAR(rig.engine.StopWatch1().Accumulated * 1000.0, c.endMs, kEps);
    }
}

// Pause switches the tone off and runs its own loop inside the dash's wait until Start clears the flag; the
// interrupted wait then returns at once and the rest of the dash is silent.
TEST(CodeEngine, PauseInsideADash)
{
    Rig rig;
    bool paused = false;
    rig.world.pump.atMs(100, [&] {
        paused = true;
        rig.engine.ToneOff();
        while (paused)
            rig.world.pump.waitForEvent();
    });
    rig.world.pump.atMs(5000, [&] { paused = false; });
    rig.engine.SendDash();
    EXPECT_NEAR(rig.world.tone.edges.back().calledAt * 1000.0, 5000, kEps);  // no wait ran on
    rig.engine.SendDot();

    const auto marks = rig.world.tone.marks();
    ASSERT_EQ(marks.size(), 2u);
    // The click at 100 ms silences the tone as early as the output allows; the resumed code starts likewise.
    EXPECT_NEAR(marks[0].startMs, 0, kEps);
    EXPECT_NEAR(marks[0].lengthMs, 100 - kMaxLagMs, kEps);
    EXPECT_NEAR(marks[1].startMs, 5079 - kMaxLagMs, kEps);
    EXPECT_NEAR(marks[1].lengthMs, 79, kEps);
    EXPECT_NEAR(rig.nowMs(), 5237 - kMaxLagMs, kEps);
    expectPlaceableStamps(rig);
    // Pause's off is a cut, which drops what the output was given; the elements' own offs are not.
    std::vector<bool> cuts;
    for (const auto& e : rig.world.tone.edges)
        cuts.push_back(e.cut);
    EXPECT_EQ(cuts, (std::vector<bool>{false, true, false, false, false}));
}

// The output hears of a new schedule only where the chain of stamps has lapsed: the first sound, a sound after
// idle time, never between the elements of a character nor for a character nested in a dash that chains on.
TEST(CodeEngine, TellsTheOutputWhereASchedulesStarts)
{
    Rig rig;
    rig.world.pump.atMs(10, [&] { rig.engine.SendDot(); });  // nested in the dash's wait, within the lag
    rig.engine.SendDash();
    rig.engine.SendDot();
    rig.world.clock.advanceTo(2.0);
    rig.engine.SendDot();
    std::vector<bool> starts;
    for (const auto& e : rig.world.tone.edges)
        starts.push_back(e.startsSchedule);
    EXPECT_EQ(starts, (std::vector<bool>{true, false, false, false, false, false, true, false}));
    EXPECT_EQ(rig.world.tone.schedules, 2);
}

// While the output is not ready (a sound device still starting) the first tone waits, dispatching events,
// and then sounds whole from where the output can place it.
TEST(CodeEngine, TheFirstToneWaitsForTheOutputWithoutBlockingTheWindow)
{
    Rig rig;
    rig.world.tone.readyAt = 0.300;
    bool clickHandled = false;
    rig.world.pump.atMs(120, [&] { clickHandled = true; });
    rig.engine.SendDot();
    EXPECT_TRUE(clickHandled);
    EXPECT_GT(rig.world.tone.notReadyAnswers, 0);
    const auto marks = rig.world.tone.marks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0].startMs, 300 - kMaxLagMs, kEps);
    EXPECT_NEAR(marks[0].lengthMs, 79, kEps);
    expectPlaceableStamps(rig);
}

TEST(CodeEngine, NestedWaitNeverStopsTheOuterOnesClock)
{
    Rig rig;
    double innerEndMs = 0;
    rig.world.pump.atMs(20, [&] {
        rig.engine.WaitMs(150);
        innerEndMs = rig.nowMs();
    });
    rig.engine.WaitMs(100);
    EXPECT_NEAR(innerEndMs, 170, kEps);
    EXPECT_NEAR(rig.nowMs(), 170, kEps);  // the outer span ran out meanwhile
    rig.engine.WaitMs(30);
    EXPECT_NEAR(rig.nowMs(), 200, kEps);
    EXPECT_NEAR(rig.engine.StopWatch1().Accumulated * 1000.0, 200, kEps);
}

}  // namespace
}  // namespace tavo::engine
