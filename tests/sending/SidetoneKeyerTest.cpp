#include "sending/SidetoneKeyer.h"

#include "engine/CodeEngine.h"
#include "platform/audio/ToneOutput.h"
#include "records/CodeAttributes.h"
#include "sending/Decoder.h"
#include "sending/SendingSession.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo::sending {
namespace {

using C = Contact;

// The virtual pump, with its timers run `lateMs` after they were asked for (a busy event loop), and counted.
class LatePump : public tavo::test::VirtualPump {
public:
    using VirtualPump::VirtualPump;
    void callAt(double deadline, std::function<void()> action) override
    {
        ++timers;
        VirtualPump::callAt(deadline + lateMs / 1000.0, std::move(action));
    }
    double lateMs = 0.0;
    long timers = 0;
};

struct SidetoneWorld {
    SidetoneWorld() { tone.setMaxStampLag(kMaxLagS); }

    // A contact change at `ms` [program ms], as the window would report it from its event.
    void at(double ms, C contact, bool down)
    {
        pump.atMs(ms, [this, contact, down] { keyer->input(contact, down); });
    }
    void runTo(double ms) { pump.waitUntil(ms / 1000.0); }

    static constexpr double kMaxLagS = 0.12;
    records::CodeAttributes live;  // 79 ms dots, 237 ms dashes, 79 ms pauses, 600 Hz
    tavo::test::VirtualClock clock;
    LatePump pump{clock};
    tavo::test::RecordingTone tone{clock};
    std::unique_ptr<SidetoneKeyer> keyer = std::make_unique<SidetoneKeyer>(clock, pump, tone, live);
};

// Every edge: stamped no later than the call, no earlier than the output can place, never before the one
// before it.
void ExpectPlaceable(const tavo::test::RecordingTone& tone)
{
    double last = -1.0;
    for (const auto& e : tone.edges) {
        EXPECT_LE(e.stamp, e.calledAt + 1e-12);
        EXPECT_GE(e.stamp, e.calledAt - SidetoneWorld::kMaxLagS - 1e-12);
        EXPECT_GE(e.stamp, last);
        last = e.stamp;
    }
}

TEST(SidetoneKeyer, KeysElementsExactToTheSampleFromTheEventPumpsTimers)
{
    SidetoneWorld w;
    w.keyer->setMode(KeyerMode::IambicB);
    w.at(1000.0, C::Dit, true);
    w.at(1020.0, C::Dah, true);  // a squeeze: dit, dah, dit, ...
    w.at(1900.0, C::Dit, false);
    w.at(1900.0, C::Dah, false);
    w.runTo(5000.0);
    // 1000-1079 dit, 1158-1395 dah, 1474-1553 dit, 1632-1869 dah, then mode B's dit at 1948.
    const auto marks = w.tone.marks();
    ASSERT_EQ(marks.size(), 5u);
    const double lengths[] = {79.0, 237.0, 79.0, 237.0, 79.0};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_NEAR(marks[i].lengthMs, lengths[i], 1e-9) << i;
        if (i > 0) {
            EXPECT_NEAR(marks[i].startMs - (marks[i - 1].startMs + marks[i - 1].lengthMs), 79.0, 1e-9) << i;
        }
    }
    // The first mark is stamped as early as the output allows, less the slack: heard the device's latency and
    // 3 ms after the paddle closed (the debouncer holds nothing back).
    EXPECT_NEAR(w.tone.edges[0].stamp, 1.000 - SidetoneWorld::kMaxLagS + SidetoneKeyer::kSlackMs / 1000.0, 1e-9);
    EXPECT_TRUE(w.tone.edges[0].startsSchedule);
    EXPECT_EQ(w.tone.schedules, 1);
    EXPECT_NEAR(w.tone.edges[0].frequency, engine::CodeEngine::PitchForFrequency(600), 1e-9);
    ExpectPlaceable(w.tone);
    EXPECT_TRUE(w.keyer->idle());
}

// An output with a band on it, whose keying path is an output of its own.
class BandedTone : public tavo::test::RecordingTone {
public:
    explicit BandedTone(const platform::Clock& clock) : RecordingTone(clock), clean(clock) {}
    void useKeying(bool use) override { uses += use ? 1 : -1; }
    platform::ToneOutput& keying() override { return clean; }
    tavo::test::RecordingTone clean;
    int uses = 0;
};

TEST(SidetoneKeyer, KeysTheOutputsKeyingPathAndNeverTheBandWhileItLives)
{
    tavo::test::VirtualClock clock;
    tavo::test::VirtualPump pump{clock};
    BandedTone banded{clock};
    records::CodeAttributes live;
    {
        SidetoneKeyer keyer(clock, pump, banded, live);
        EXPECT_EQ(banded.uses, 1);
        keyer.setMode(KeyerMode::Straight);
        pump.atMs(1000.0, [&keyer] { keyer.input(C::Straight, true); });
        pump.atMs(1300.0, [&keyer] { keyer.input(C::Straight, false); });
        pump.waitUntil(2.0);
        keyer.stop();
    }
    EXPECT_EQ(banded.uses, 0);
    EXPECT_TRUE(banded.edges.empty());
    ASSERT_EQ(banded.clean.marks().size(), 1u);
    EXPECT_NEAR(banded.clean.marks()[0].lengthMs, 300.0, 1e-9);
}

TEST(SidetoneKeyer, AStraightKeySoundsAsSoonAsTheOutputCanPlaceItWithNoSlack)
{
    SidetoneWorld w;
    w.keyer->setMode(KeyerMode::Straight);
    w.at(1000.0, C::Straight, true);
    w.at(1200.0, C::Straight, false);
    w.at(1400.0, C::Straight, true);
    w.at(1420.0, C::Straight, false);  // a 20 ms tap is heard as one
    w.runTo(3000.0);
    const auto marks = w.tone.marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0].lengthMs, 200.0, 1e-9);
    EXPECT_NEAR(marks[1].lengthMs, 20.0, 1e-9);
    // Stamped as far behind the present as the output can place: a key's press is taken at once (the keyboard
    // debounces in its firmware), so it is heard the output's own delay after it.
    EXPECT_NEAR(w.tone.edges[0].stamp, 1.0 - SidetoneWorld::kMaxLagS, 1e-9);
    ExpectPlaceable(w.tone);
}

TEST(ToneOwner, ATextRunAndKeyingNeverInterleave)
{
    tavo::test::VirtualClock clock;
    tavo::test::VirtualPump pump{clock};
    tavo::test::RecordingTone out{clock};  // text and keying both reach it
    out.setMaxStampLag(SidetoneWorld::kMaxLagS);
    platform::ToneOwner owner(out, clock);
    records::CodeAttributes live;
    SidetoneKeyer keyer(clock, pump, owner, live);
    keyer.setMode(KeyerMode::Straight);
    int told = 0;
    keyer.setRefusalListener([&told] { ++told; });
    const auto key = [&](double ms, bool down) { pump.atMs(ms, [&keyer, down] { keyer.input(C::Straight, down); }); };
    // A text run sounds 1000-1100 ms; the learner presses the key while it does.
    pump.atMs(1000.0, [&] {
        owner.textRun(true);
        owner.toneOn(600.0, 1.0);
    });
    key(1050.0, true);
    key(1080.0, false);
    pump.atMs(1100.0, [&] { owner.toneOff(1.1); });
    pump.atMs(1200.0, [&] { owner.textRun(false); });
    // Once it is over the key sounds, and holds the sound through a pause: the text waits and a tone-on given
    // anyway is refused.
    key(2000.0, true);
    key(2100.0, false);
    bool readyWhileKeying = true;
    pump.atMs(2600.0, [&] {
        readyWhileKeying = owner.ready();
        owner.toneOn(600.0, 2.6);
    });
    bool readyAfter = false;
    pump.atMs(4000.0, [&] { readyAfter = owner.ready(); });
    pump.waitUntil(5.0);

    EXPECT_EQ(told, 1);
    EXPECT_EQ(owner.refusals(), 1);
    EXPECT_FALSE(readyWhileKeying);
    EXPECT_TRUE(readyAfter);
    const auto marks = out.marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0].startMs, 1000.0, 1e-9);
    EXPECT_NEAR(marks[0].lengthMs, 100.0, 1e-9);
    EXPECT_NEAR(marks[1].lengthMs, 100.0, 1e-9);
    EXPECT_EQ(owner.holder(), platform::ToneOwner::Holder::None);
}

TEST(SidetoneKeyer, AStraightKeysLateStartIsNotCarriedOnToTheEdgesAfterIt)
{
    SidetoneWorld w;
    w.keyer->setMode(KeyerMode::Straight);
    // The press is handled 30 ms after it happened (a busy machine), the later edges on time; each is dated by
    // its own event.
    const auto key = [&w](double handledMs, double atMs, bool down) {
        w.pump.atMs(handledMs, [&w, atMs, down] { w.keyer->input(KeyEvent{C::Straight, down, atMs, false}); });
    };
    key(1030.0, 1000.0, true);
    key(1200.0, 1200.0, false);
    key(1400.0, 1400.0, true);
    key(1600.0, 1600.0, false);
    w.runTo(3000.0);
    ASSERT_EQ(w.tone.edges.size(), 4u);
    // The late press sounds as soon as the output can place it; the edges after it are not carried 30 ms late.
    const double lag = SidetoneWorld::kMaxLagS;
    const double taken[] = {1.030, 1.200, 1.400, 1.600};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(w.tone.edges[i].stamp, taken[i] - lag, 1e-9) << i;
    }
    ExpectPlaceable(w.tone);
}

TEST(SidetoneKeyer, AStraightKeysBouncesAreNotHeardAndItsLengthIsKept)
{
    SidetoneWorld w;
    w.keyer->setMode(KeyerMode::Straight);
    // A bare contact (a serial key's) closing bounces for 2 ms, opening for 2 ms: one mark from its first touch
    // closed to its first touch open.
    for (const auto& [ms, down] : {std::pair{1000.0, true}, std::pair{1001.0, false}, std::pair{1002.0, true},
                                   std::pair{1300.0, false}, std::pair{1301.0, true}, std::pair{1302.0, false},
                                   // a 3 ms glitch in the silence: the bounce time long
                                   std::pair{1500.0, true}, std::pair{1503.0, false}})
        w.pump.atMs(ms, [&w, at = ms, closed = down] { w.keyer->input(KeyEvent{C::Straight, closed, at, true}); });
    w.runTo(3000.0);
    const auto marks = w.tone.marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0].lengthMs, 300.0, 1e-9);
    EXPECT_NEAR(marks[1].lengthMs, kDebounceMs, 1e-9);
    ExpectPlaceable(w.tone);
}

TEST(SidetoneKeyer, AKeyHeldForMinutesCostsNoTimersAndAPaddleOneOrTwoAnElement)
{
    SidetoneWorld straight;
    straight.keyer->setMode(KeyerMode::Straight);
    straight.at(1000.0, C::Straight, true);
    straight.at(301000.0, C::Straight, false);
    straight.runTo(302000.0);
    ASSERT_EQ(straight.tone.marks().size(), 1u);
    EXPECT_NEAR(straight.tone.marks()[0].lengthMs, 300000.0, 1e-6);
    EXPECT_LE(straight.pump.timers, 4);  // the debouncer's two, nothing while the key is held

    SidetoneWorld paddle;
    paddle.at(1000.0, C::Dah, true);
    paddle.at(301000.0, C::Dah, false);
    paddle.runTo(302000.0);
    const auto dahs = static_cast<long>(paddle.tone.marks().size());
    EXPECT_EQ(dahs, 300000 / (237 + 79) + 1);
    EXPECT_LE(paddle.pump.timers, 2 * dahs + 4);
    EXPECT_EQ(paddle.tone.schedules, 1);
    ExpectPlaceable(paddle.tone);
}

TEST(SidetoneKeyer, TimersLateWithinTheSlackKeepTheScheduleAndLaterOnesStartANewOne)
{
    for (const double lateMs : {2.0, 40.0}) {
        SidetoneWorld w;
        // The first mark's timers on time, the later ones late: a lateness that stays the same shifts
        // nothing, for elements are timed from the keyer's deadlines, not from when its timers run.
        w.pump.atMs(1100.0, [&w, lateMs] { w.pump.lateMs = lateMs; });
        w.at(1000.0, C::Dit, true);
        w.at(2000.0, C::Dit, false);
        w.runTo(4000.0);
        const auto marks = w.tone.marks();
        ASSERT_GE(marks.size(), 5u);
        ExpectPlaceable(w.tone);
        if (lateMs < SidetoneKeyer::kSlackMs) {
            // Every mark exact, as on time.
            EXPECT_EQ(w.tone.schedules, 1);
            for (const auto& m : marks)
                EXPECT_NEAR(m.lengthMs, 79.0, 1e-9);
        } else {
            // Later than the output can place: a new schedule, the rhythm slips once by the lateness, and no
            // mark is cut short.
            EXPECT_GT(w.tone.schedules, 1);
            for (const auto& m : marks)
                EXPECT_GE(m.lengthMs, 79.0 - 1e-9);
        }
    }
}

TEST(SidetoneKeyer, WaitsForAnOutputThatIsNotReadyAndThenSoundsTheElementWhole)
{
    SidetoneWorld w;
    w.tone.readyAt = 1.5;  // the device wakes from its idle pause
    w.at(1000.0, C::Dit, true);
    w.at(1030.0, C::Dit, false);
    w.runTo(3000.0);
    ASSERT_EQ(w.tone.marks().size(), 1u);
    EXPECT_NEAR(w.tone.marks()[0].lengthMs, 79.0, 1e-9);
    EXPECT_GE(w.tone.edges[0].calledAt, 1.5);
    EXPECT_TRUE(w.tone.edges[0].startsSchedule);
    EXPECT_GT(w.tone.notReadyAnswers, 0);
    // Looked at every millisecond, as the engine does: a bounded number of timers.
    EXPECT_LE(w.pump.timers, 520);
    ExpectPlaceable(w.tone);
}

TEST(SidetoneKeyer, FeedsTheDecoderAndStopsAtOnce)
{
    SidetoneWorld w;
    w.keyer->setMode(KeyerMode::Straight);
    Decoder decoder;
    w.keyer->setEdgeListener([&decoder](const KeyingEdge& e) { decoder.edge(e); });
    // PARIS on a straight key at 15 wpm (80 ms dits).
    double t = 1000.0;
    for (const std::string_view pattern : {".--.", ".-", ".-.", "..", "..."}) {
        for (const char c : pattern) {
            const double length = c == '-' ? 240.0 : 80.0;
            w.at(t, C::Straight, true);
            w.at(t + length, C::Straight, false);
            t += length + 80.0;
        }
        t += 160.0;
    }
    w.runTo(t + 100.0);
    decoder.advanceTo(t + 2000.0);
    EXPECT_EQ(decoder.text(), "PARIS ");

    // A key held, then Stop: the tone is cut, the decoder hears the mark end, nothing is left to run.
    w.at(t + 3000.0, C::Straight, true);
    w.runTo(t + 3500.0);
    ASSERT_TRUE(w.keyer->keyed());
    w.keyer->stop();
    EXPECT_TRUE(w.tone.edges.back().cut);
    EXPECT_FALSE(w.keyer->keyed());
    EXPECT_TRUE(w.keyer->idle());
    w.runTo(t + 10000.0);
    EXPECT_TRUE(w.tone.edges.back().cut);
}

TEST(SidetoneKeyer, ReleaseAllFinishesTheElementAndForgetsTheContacts)
{
    SidetoneWorld w;
    w.at(1000.0, C::Dah, true);
    w.pump.atMs(1100.0, [&w] { w.keyer->releaseAll(); });  // the serial adapter unplugged mid-dah
    w.runTo(3000.0);
    ASSERT_EQ(w.tone.marks().size(), 1u);
    EXPECT_NEAR(w.tone.marks()[0].lengthMs, 237.0, 1e-9);
    EXPECT_TRUE(w.keyer->idle());
}

TEST(SidetoneKeyer, ItsTimersDoNothingOnceItIsGone)
{
    SidetoneWorld w;
    w.at(1000.0, C::Dit, true);
    w.runTo(1050.0);
    const std::size_t edges = w.tone.edges.size();
    w.keyer.reset();  // the window closed mid-element: its timers are still queued in the pump
    w.runTo(3000.0);
    EXPECT_EQ(w.tone.edges.size(), edges);
}

TEST(SidetoneKeyer, TakesTheSpeedAndWeightFromTheLiveRecordAtEachElement)
{
    SidetoneWorld w;
    w.keyer->setWeight(4.0);
    w.at(1000.0, C::Dah, true);
    w.pump.atMs(1200.0, [&w] { w.live.DurationOfDots = 50; });  // committed mid-dah: the next dah is 200 ms
    w.at(1500.0, C::Dah, false);
    w.runTo(3000.0);
    const auto marks = w.tone.marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0].lengthMs, 316.0, 1e-9);
    EXPECT_NEAR(marks[1].lengthMs, 200.0, 1e-9);
}

TEST(SendingSession, ShowsEachCharacterInTheSilenceAfterItWithoutBeingAsked)
{
    SidetoneWorld w;
    w.keyer.reset();
    SendingSession session(w.clock, w.pump, w.tone, w.live);
    session.setMode(KeyerMode::Straight);
    std::vector<std::pair<std::string, double>> shown;  // what appeared, when [program ms]
    session.textAdded = [&](std::string_view added) { shown.emplace_back(added, w.clock.now() * 1000.0); };
    const auto key = [&](double ms, bool down) {
        w.pump.atMs(ms, [&session, &w, down] {
            session.contact({platform::KeyContact::Straight, down, w.clock.now()});
        });
    };
    // "TEST TEST" on a straight key at 15 wpm; the last T ends at `lastUp`.
    double t = 1000.0;
    double lastUp = 0.0;
    for (const std::string_view word : {"- . ... -", "- . ... -"}) {
        for (const char c : word) {
            if (c == ' ') {
                t += 160.0;
                continue;
            }
            const double length = c == '-' ? 240.0 : 80.0;
            key(t, true);
            key(t + length, false);
            lastUp = t + length;
            t += length + 80.0;
        }
        t += 480.0;
    }
    const long timersBefore = w.pump.timers;
    w.runTo(t + 5000.0);
    std::string text;
    for (const auto& [added, atMs] : shown)
        text += added;
    EXPECT_EQ(text, "TEST TEST ");
    ASSERT_GE(shown.size(), 2u);
    // The last T shows after an element space of silence and before a character space, behind the clock by
    // the decoder's lag; the word space before a word space has passed.
    const double lag = SendingSession::kDecoderLagMs;
    const double lastT = shown[shown.size() - 2].second;
    EXPECT_GT(lastT, lastUp + lag + 80.0);
    EXPECT_LT(lastT, lastUp + lag + 240.0);
    EXPECT_LT(shown.back().second, lastUp + lag + 560.0);
    // A timer or two a character, for the decoder and the debouncer: no polling.
    EXPECT_LE(w.pump.timers - timersBefore, 60);
}

}  // namespace
}  // namespace tavo::sending
