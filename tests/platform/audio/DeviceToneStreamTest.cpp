#include "platform/audio/DeviceToneStream.h"

#include "platform/time/Clock.h"
#include "platform/audio/KeyingMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using namespace tavo::platform;

namespace {

constexpr double kRate = 48000.0;
constexpr std::size_t kFrames = 240;   // [samples] per request
constexpr double kBuffer = 0.020;      // [real s] the device plays a buffer this long after it is filled
constexpr double kFirstPlays = 0.100;  // [real s] when sample 0 plays

// A sound device in virtual time: its crystal runs `drift` fast, and at real time `jumpAt` its playback stands
// still for `jump` seconds (an underrun it reports). It asks for each buffer kBuffer before that buffer plays
// and reports with each request the sample it is playing. Paused by the stream while idle, it stops playing
// and asking until it is woken; then it plays on, `resumeDelay` after the wake-up, from the first sample it
// had not played; its first request brings no report when `firstReportMissing` (as a sound server's
// output gives none until the server has answered where playing goes on), else one off by `firstReportError`.
//
// A rewriting device (as a sound server's stream) is given as many samples ahead as `ahead` and lets the
// stream replace those it has not played: each replacement is noted. A waker call while it plays (an edge
// that changes written samples) makes the audio thread take the edges at once, between requests.
struct DeviceSim {
    struct Rewriting {
        double ahead;   // [real s] asked this long before playing
        double margin;  // [real s] samples are replaced from this long ahead of playing on
    };
    explicit DeviceSim(std::optional<Rewriting> rewriting = std::nullopt)
        : rewriting_(rewriting), stream{settings(rewriting)}
    {
        stream.setWaker([this] {
            if (stream.waking())
                ++wakes;
            else
                ++hurries;
        });
    }

    double drift = 0.0;
    double jumpAt = std::numeric_limits<double>::infinity();
    double jump = 0.0;
    double resumeDelay = 0.003;  // [real s]
    bool firstReportMissing = true;
    double firstReportError = 0.0;  // [real s]
    bool dryNext = false;           // the next request reports an underrun (and nothing stands still)

private:
    std::optional<Rewriting> rewriting_;

public:
    DeviceToneStream stream;
    std::vector<float> samples;
    int pauses = 0;
    int wakes = 0;    // a paused device woken
    int hurries = 0;  // the audio thread woken for an edge while the device plays
    struct Rewrite {
        std::int64_t from;   // [samples]
        std::int64_t count;  // [samples] up to the written end
        double playing;      // [samples] playing when it was written
    };
    std::vector<Rewrite> rewrites;

    static DeviceToneStream::Settings settings(std::optional<Rewriting> rewriting)
    {
        DeviceToneStream::Settings s;
        s.sampleRate = kRate;
        s.latency.buffer = rewriting ? rewriting->ahead : kBuffer;
        s.latency.period = static_cast<double>(kFrames) / kRate;
        if (rewriting) {
            s.rewriteMargin = rewriting->margin;
            s.rewritable = rewriting->ahead + 0.1;
            s.wakeBefore = 0.0025 + 0.001;
        }
        return s;
    }
    double ahead() const { return rewriting_ ? rewriting_->ahead : kBuffer; }
    // Real time at which sample `n` plays.
    double playsAt(double n) const
    {
        double t = kFirstPlays + n / ((1 + drift) * kRate);
        for (const Shift& s : shifts_)
            t += n >= s.from ? s.delay : 0.0;
        return t;
    }
    // The sample playing at real time `t`: in the last stretch of continuous playing begun by then, and no
    // further than that stretch's end.
    double playingAt(double t) const
    {
        double n = 0.0;
        double delay = 0.0;
        for (std::size_t k = 0; k <= shifts_.size(); ++k) {
            const double from = k == 0 ? 0.0 : shifts_[k - 1].from;
            delay += k == 0 ? 0.0 : shifts_[k - 1].delay;
            if (t < kFirstPlays + from / ((1 + drift) * kRate) + delay)
                break;
            const double end = k < shifts_.size() ? shifts_[k].from : std::numeric_limits<double>::infinity();
            n = std::clamp((t - kFirstPlays - delay) * (1 + drift) * kRate, from, end);
        }
        return n;
    }
    struct Edge {
        double stamp;
        double frequency;
        bool startsSchedule;
    };
    // Runs the device until real time `until`. The user-interface thread hands over each edge once its stamp
    // has come (before the next request), a tone-on only once the stream is ready, as the engine waits for it.
    void run(double until, const std::vector<Edge>& edges, std::size_t& next)
    {
        if (std::isfinite(jumpAt) && !jumpAdded_) {
            jumpAdded_ = true;
            shifts_.push_back({(jumpAt - kFirstPlays) * (1 + drift) * kRate, jump});
        }
        std::vector<float> buffer(kFrames);
        while (true) {
            if (paused_) {
                // Nothing is asked: the next thing to happen is the next edge's stamp.
                if (next == edges.size() || edges[next].stamp / kClockScale > until)
                    return;
                const double at = edges[next].stamp / kClockScale;
                const int wakesBefore = wakes;
                handOver(edges, next, edges[next].stamp);
                if (wakes > wakesBefore)
                    resumeAt(at + resumeDelay);
                continue;
            }
            const double asked =
                std::max(playsAt(static_cast<double>(samples.size() + kFrames)) - ahead(), resumedAt_);  // real s
            if (asked > until)
                return;
            const double now = asked * kClockScale;
            handOver(edges, next, now);
            const bool underrun = (!jumped_ && asked >= jumpAt + jump) || std::exchange(dryNext, false);
            jumped_ = jumped_ || underrun;
            const double error = std::exchange(reportError_, 0.0);
            std::optional<double> played = playingAt(asked) / kRate + error;
            if (std::exchange(reportMissing_, false))
                played.reset();
            if (rewriting_) {
                writeAgain(stream.update(now, played, underrun, kFrames), asked);
                stream.render(buffer.data(), kFrames);
            } else {
                stream.render(buffer.data(), kFrames, now, played, underrun);
            }
            samples.insert(samples.end(), buffer.begin(), buffer.end());
            if (stream.pauseWhenIdle(now)) {
                paused_ = true;
                pausedAt_ = asked;
                ++pauses;
            }
        }
    }

    // The user-interface thread hands over `edges` at real time `at`, between requests (a key, a Pause).
    void handOverAt(double at, const std::vector<Edge>& edges)
    {
        std::size_t next = 0;
        for (const Edge& e : edges) {
            const int before = hurries;
            handOver(edges, next, e.stamp);
            if (hurries > before)
                takeAt(at);
        }
    }
    // The audio thread, woken at real time `at`, takes the edges handed over.
    void takeAt(double at) { writeAgain(stream.update(at * kClockScale, playingAt(at) / kRate, false, 0), at); }
    void cutAt(double at)
    {
        const int before = hurries;
        stream.cut();
        if (hurries > before)
            takeAt(at);
    }

    // Woken: plays on at real time `at` from where it stood when paused.
    void resumeAt(double at)
    {
        const double from = playingAt(pausedAt_);
        shifts_.push_back({from, at - playsAt(from)});
        paused_ = false;
        resumedAt_ = at;
        reportError_ = firstReportError;
        reportMissing_ = firstReportMissing;
        EXPECT_TRUE(stream.resume());
    }

private:
    // The samples from `from` on replace those written; the device's write position ends where it stood.
    void writeAgain(std::int64_t from, double at)
    {
        const auto end = static_cast<std::int64_t>(samples.size());
        ASSERT_EQ(end, stream.position());
        if (from >= end)
            return;
        std::vector<float> again(static_cast<std::size_t>(end - from));
        stream.written(from, again.data());
        std::copy(again.begin(), again.end(), samples.begin() + from);
        rewrites.push_back({from, end - from, playingAt(at)});
    }
    struct Shift {
        double from;   // [samples] from this sample on
        double delay;  // [real s] everything plays this much later
    };
    void handOver(const std::vector<Edge>& edges, std::size_t& next, double now)
    {
        for (; next < edges.size() && edges[next].stamp <= now; ++next) {
            const Edge& e = edges[next];
            if (e.frequency > 0 && !stream.ready())
                return;
            if (e.startsSchedule)
                stream.newSchedule();
            if (e.frequency > 0)
                stream.toneOn(e.frequency, e.stamp);
            else
                stream.toneOff(e.stamp);
        }
    }
    std::vector<Shift> shifts_;
    bool jumpAdded_ = false;
    bool jumped_ = false;
    bool paused_ = false;
    double pausedAt_ = 0.0;   // [real s]
    double resumedAt_ = 0.0;  // [real s]
    double reportError_ = 0.0;
    bool reportMissing_ = false;
};

// A schedule of marks and spaces of 60 ms and 60 or 180 ms from `start` [program s] for `seconds`.
std::vector<DeviceSim::Edge> schedule(double start, double seconds)
{
    std::vector<DeviceSim::Edge> edges;
    double t = start;
    for (int i = 0; t < start + seconds; ++i) {
        edges.push_back({t, 700.0, i == 0});
        t += 0.060;
        edges.push_back({t, 0.0, false});
        t += i % 3 == 2 ? 0.180 : 0.060;
    }
    return edges;
}

struct Found {
    std::vector<double> marks, spaces;  // length errors [samples]
    std::vector<double> placement;      // where each edge plays less stamp + L [real ms]
};
// Measures the samples [from, to) against edges [firstEdge, lastEdge).
Found measure(const DeviceSim& device, const std::vector<DeviceSim::Edge>& edges, std::size_t from, std::size_t to,
              std::size_t firstEdge, std::size_t lastEdge, double latency)
{
    Found f;
    const auto found = tavo::test::findKeying(device.samples.data() + from, to - from, kRate, 700.0, 0.5);
    EXPECT_EQ(found.size(), lastEdge - firstEdge);
    for (std::size_t i = 0; i < found.size() && firstEdge + i < lastEdge; ++i) {
        const double at = static_cast<double>(from) + found[i].position;
        f.placement.push_back((device.playsAt(at) - (edges[firstEdge + i].stamp + latency) / kClockScale) * 1000);
        if (i == 0)
            continue;
        const double nominal = (edges[firstEdge + i].stamp - edges[firstEdge + i - 1].stamp) / kClockScale * kRate;
        const double actual = found[i].position - found[i - 1].position;
        (found[i].rising ? f.spaces : f.marks).push_back(actual - nominal);
    }
    return f;
}

double largest(const std::vector<double>& v)
{
    double m = 0;
    for (double x : v)
        m = std::max(m, std::abs(x));
    return m;
}

}  // namespace

TEST(DeviceToneStream, KeepsEveryMarkExactAndEverySpaceWithinASampleWhileTheDeviceDrifts)
{
    for (const double drift : {0.0, 1e-4, -1e-4}) {
        SCOPED_TRACE(drift);
        DeviceSim device;
        device.drift = drift;
        const auto edges = schedule(1.0, 12.0);
        std::size_t next = 0;
        device.run(14.0, edges, next);
        ASSERT_TRUE(device.stream.steady());
        const Found f = measure(device, edges, 0, device.samples.size(), 0, edges.size(), device.stream.latency());
        EXPECT_LT(largest(f.marks), 0.05);
        EXPECT_LT(largest(f.spaces), 1.05);
        // The drift is followed to within the dead band: 12 s at 100 ppm would be 1.2 ms off.
        EXPECT_LT(largest(f.placement), 0.6);
    }
}

TEST(DeviceToneStream, RefusesToReanchorInsideAScheduleAndFollowsTheDeviceFromTheNext)
{
    DeviceSim device;
    device.jumpAt = 3.0;
    device.jump = 0.008;
    auto edges = schedule(1.0, 4.0);
    const std::size_t secondStart = edges.size();
    const auto second = schedule(7.0, 2.0);
    edges.insert(edges.end(), second.begin(), second.end());
    std::size_t next = 0;
    device.run(1.5, edges, next);
    const double latency = device.stream.latency();  // in force for the first schedule
    device.run(6.5, edges, next);
    const std::size_t from = device.samples.size();
    device.run(10.0, edges, next);

    // Across the jump the rhythm holds to the sample: the rest of the schedule plays 8 ms late, less the
    // sample that each space after the jump may win back.
    const Found f = measure(device, edges, 0, from, 0, secondStart, latency);
    EXPECT_LT(largest(f.marks), 0.05);
    EXPECT_LT(largest(f.spaces), 1.05);
    EXPECT_NEAR(f.placement.front(), 0.0, 0.1);
    EXPECT_GT(f.placement.back(), 7.0);
    EXPECT_LT(f.placement.back(), 8.1);
    // The next schedule is placed where the device now plays.
    const Found g =
        measure(device, edges, from, device.samples.size(), secondStart, edges.size(), device.stream.latency());
    EXPECT_LT(largest(g.placement), 0.1);
}

TEST(DeviceToneStream, ACutDropsWhatWasHandedOverAndFadesOutAtOnce)
{
    DeviceSim device;
    const std::vector<DeviceSim::Edge> on = {{1.0, 700.0, true}};
    std::size_t next = 0;
    device.run(1.5, on, next);
    // A whole schedule handed over ahead of its time, then a cut.
    const double now = (device.playsAt(static_cast<double>(device.samples.size())) - kBuffer) * kClockScale;
    device.stream.toneOff(now + 0.1);
    device.stream.toneOn(700.0, now + 0.2);
    device.stream.cut();
    const std::size_t cutAt = device.samples.size();
    next = 0;
    device.run(3.0, {}, next);
    const auto found = tavo::test::findKeying(device.samples, kRate, 700.0, 0.5);
    ASSERT_EQ(found.size(), 2u);  // the first on, then the fall: nothing handed over before the cut sounds
    EXPECT_FALSE(found[1].rising);
    // The fall's middle lies half a ramp after the first sample filled after the cut.
    EXPECT_NEAR(found[1].position, static_cast<double>(cutAt) + 0.0025 * kRate, 1.0);
}

namespace {

// Marks of 60 ms from `start` [program s] with spaces of `space` [program s] between them, until `end`.
std::vector<DeviceSim::Edge> spacedMarks(double start, double end, double space)
{
    std::vector<DeviceSim::Edge> edges;
    for (double t = start; t < end; t += 0.060 + space) {
        edges.push_back({t, 700.0, t == start});
        edges.push_back({t + 0.060, 0.0, false});
    }
    return edges;
}

std::vector<DeviceSim::Edge> joined(std::vector<DeviceSim::Edge> a, const std::vector<DeviceSim::Edge>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(DeviceToneStream, PausesTheDeviceOnlyWhenIdleLongerThanAnyGapAndSoundsTheNextMarkWhole)
{
    struct Case {
        const char* name;
        std::vector<DeviceSim::Edge> edges;
        double until;  // [real s]
        int pauses;
    };
    const std::vector<Case> cases = {
        // The word gap at 3 wpm, the longest the program derives: the device keeps playing.
        {"a run with 4.2 s gaps", spacedMarks(1.0, 20.0, 4.2), 21.0, 0},
        {"idle between two schedules", joined(schedule(1.0, 3.0), schedule(40.0, 3.0)), 44.0, 1},
        {"a pause of practice", joined(schedule(1.0, 3.0), schedule(30.0, 3.0)), 34.0, 0},
        // A tone that sounds (a tuning tone) is no idle, however long it lasts.
        {"a mark held 40 s", {{1.0, 700.0, true}, {41.0, 0.0, false}}, 42.0, 0},
        // A hand-set gap longer than the idle span: the device pauses inside the schedule and the stamps
        // after the gap keep their places.
        {"one schedule with a 32 s space", spacedMarks(1.0, 70.0, 32.0), 70.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSim device;
        std::size_t next = 0;
        device.run(c.until, c.edges, next);
        ASSERT_EQ(next, c.edges.size());
        EXPECT_EQ(device.pauses, c.pauses);
        EXPECT_EQ(device.wakes, c.pauses);
        // Every edge sounds at its stamp + L, the first after each pause included, so every mark is whole.
        const Found f = measure(device, c.edges, 0, device.samples.size(), 0, c.edges.size(), device.stream.latency());
        EXPECT_LT(largest(f.marks), 0.05);
        EXPECT_LT(largest(f.placement), 0.1);
    }
}

TEST(DeviceToneStream, OnlyATonePausedOrAskingReadyWakesThePausedDevice)
{
    DeviceSim device;
    std::size_t next = 0;
    device.run(40.0, schedule(1.0, 1.0), next);
    ASSERT_EQ(device.pauses, 1);
    ASSERT_TRUE(device.stream.paused());
    // Pause and the window commands cut or turn the tone off at idle, here more often than the queue holds
    // edges: nothing sounds, nothing to wake for.
    for (std::size_t i = 0; i < EdgeQueue::kCapacity; ++i) {
        device.stream.toneOff(40.0);
        device.stream.cut();
    }
    EXPECT_EQ(device.wakes, 0);
    EXPECT_FALSE(device.stream.ready());  // the engine asks before a tone: the device is woken, once
    EXPECT_FALSE(device.stream.ready());
    EXPECT_EQ(device.wakes, 1);
    device.stream.toneOn(700.0, 40.0);
    EXPECT_EQ(device.wakes, 1);
    EXPECT_TRUE(device.stream.waking());
    // The tone sounds once the device plays again.
    const std::size_t from = device.samples.size();
    device.resumeAt(40.003);
    device.run(41.0, {}, next = 0);
    const auto found =
        tavo::test::findKeying(device.samples.data() + from, device.samples.size() - from, kRate, 700.0, 0.5);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].rising);
}

TEST(DeviceToneStream, TheFirstMarkAfterAPauseIsWholeWhateverTheFirstReport)
{
    struct Case {
        const char* name;
        bool missing;
        double error;  // [real s]
    };
    // A first report that is off anchors the mapping, but the schedule that woke the device starts with the
    // next request, where the estimate already follows the reports after it.
    for (const Case& c :
         {Case{"no first report", true, 0.0}, Case{"an exact one", false, 0.0}, Case{"one 4 ms off", false, 0.004}}) {
        SCOPED_TRACE(c.name);
        DeviceSim device;
        device.firstReportMissing = c.missing;
        device.firstReportError = c.error;
        const auto edges = joined(schedule(1.0, 1.0), schedule(40.0, 2.0));
        std::size_t next = 0;
        device.run(39.5, edges, next);
        ASSERT_EQ(device.pauses, 1);
        const std::size_t from = device.samples.size();
        const std::size_t firstAfter = next;
        device.run(43.0, edges, next);
        const Found f =
            measure(device, edges, from, device.samples.size(), firstAfter, edges.size(), device.stream.latency());
        EXPECT_LT(largest(f.marks), 0.05);
        EXPECT_LT(largest(f.spaces), 1.05);
        EXPECT_LT(largest(f.placement), 0.1);
    }
}

TEST(DeviceToneStream, RunningDryInTheSilenceAfterAWakeUpAsksNoLongerBuffer)
{
    struct Case {
        const char* name;
        std::vector<DeviceSim::Edge> edges;  // handed over after the wake-up
        bool grown;
    };
    const std::vector<Case> cases = {
        {"before anything sounds", {}, false},
        {"once the tone that woke it was taken", {{40.01, 700.0, true}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSim device;
        std::size_t next = 0;
        device.run(40.0, schedule(1.0, 1.0), next);
        ASSERT_EQ(device.pauses, 1);
        EXPECT_FALSE(device.stream.ready());
        device.resumeAt(40.003);
        next = 0;
        device.run(40.2, c.edges, next);
        device.dryNext = true;
        device.run(40.3, c.edges, next);
        EXPECT_EQ(device.stream.bufferGrown(), c.grown);
    }
}

namespace {

// Written 100 ms ahead, replaced from 10 ms ahead of playing on: as the sound server's stream is used.
constexpr DeviceSim::Rewriting kFarAhead{0.100, 0.010};

// [program s] where the device stands after running idle until real time `until`.
double idleUntil(DeviceSim& device, double until)
{
    std::size_t next = 0;
    device.run(until, {}, next);
    return (device.playsAt(static_cast<double>(device.samples.size())) - device.ahead()) * kClockScale;
}

}  // namespace

TEST(DeviceToneStream, WrittenFarAheadAKeyAtIdleSoundsAtItsStampAndNotAfterTheWrittenSamples)
{
    DeviceSim device(kFarAhead);
    const double now = idleUntil(device, 2.0);
    ASSERT_TRUE(device.stream.ready());
    // L covers the margin, half a ramp and a request, not the 100 ms written ahead.
    const double devicePart = device.stream.latency() - device.stream.maxStampLag();
    EXPECT_LT(devicePart / kClockScale, 0.020);
    // A key at idle: the engine starts a schedule as far in the past as the output allows.
    const double stamp = now - device.stream.maxStampLag();
    const std::vector<DeviceSim::Edge> key = {{stamp, 700.0, true}};
    device.handOverAt(now / kClockScale, key);
    EXPECT_EQ(device.hurries, 1);
    ASSERT_EQ(device.rewrites.size(), 1u);
    // Written again from the first sample of the rise on, which lies beyond the margin ahead of playing.
    const DeviceSim::Rewrite& r = device.rewrites[0];
    EXPECT_GE(static_cast<double>(r.from), r.playing + kFarAhead.margin * kRate);
    EXPECT_EQ(r.from + r.count, device.stream.position());
    // The off, 60 ms later, comes while the tone is already written past it.
    std::size_t next = 0;
    device.run(now / kClockScale + 0.06, {}, next);
    const double offAt = now + 0.060;
    device.handOverAt(offAt / kClockScale, {{stamp + 0.060, 0.0, false}});
    EXPECT_EQ(device.hurries, 2);
    device.run(now / kClockScale + 0.5, {}, next);

    const std::vector<DeviceSim::Edge> edges = {{stamp, 700.0, true}, {stamp + 0.060, 0.0, false}};
    const Found f = measure(device, edges, 0, device.samples.size(), 0, 2, device.stream.latency());
    EXPECT_LT(largest(f.placement), 0.1);
    EXPECT_LT(largest(f.marks), 0.05);
}

TEST(DeviceToneStream, WrittenFarAheadACutFadesOutFromTheMarginAheadOfPlaying)
{
    struct Case {
        const char* name;
        double takenAhead;  // [real s] the device's own buffer, as it reports it
        double fallsFrom;   // [real s] ahead of playing at the cut
    };
    // A device may have taken samples further ahead than the margin, and not give them back: the fall must
    // begin beyond them.
    for (const Case& c : {Case{"within the margin", 0.004, 0.010}, Case{"beyond the margin", 0.030, 0.030}}) {
        SCOPED_TRACE(c.name);
        DeviceSim device(kFarAhead);
        device.stream.takenAhead(c.takenAhead);
        const double now = idleUntil(device, 2.0);
        std::size_t next = 0;
        const std::vector<DeviceSim::Edge> on = {{now, 700.0, true}};
        device.run(3.0, on, next);
        // Pause while the tone sounds, between two requests.
        const double at = 3.0 + 0.4 * static_cast<double>(kFrames) / kRate;
        device.cutAt(at);
        EXPECT_EQ(device.hurries, 1);
        ASSERT_EQ(device.rewrites.size(), 1u);
        const double playing = device.playingAt(at);
        device.run(3.5, {}, next = 0);
        const auto found = tavo::test::findKeying(device.samples, kRate, 700.0, 0.5);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_FALSE(found[1].rising);
        // The fall's middle: half a ramp after where it begins (the sample that lies rounds up to).
        EXPECT_NEAR(found[1].position, playing + (c.fallsFrom + 0.0025) * kRate, 1.0);
        // Written again from where the fall begins (its first sample differs by less than a millionth).
        const auto fallStarts = static_cast<std::int64_t>(std::ceil(playing + c.fallsFrom * kRate));
        EXPECT_GE(device.rewrites[0].from, fallStarts);
        EXPECT_LE(device.rewrites[0].from, fallStarts + 3);
    }
}

TEST(DeviceToneStream, WrittenFarAheadARunHandedOverInTimeWakesNothingAndKeepsItsRhythm)
{
    struct Case {
        const char* name;
        double late;  // [real s] every edge handed over this much after its stamp
        bool rewritten;
    };
    // L leaves 120 ms for the user-interface thread; the stream is written 105 ms ahead, so an edge later
    // than about 30 ms changes written samples (and is heard in its place all the same).
    for (const Case& c : {Case{"in time", 0.0, false}, Case{"40 ms late", 0.040, true}}) {
        SCOPED_TRACE(c.name);
        DeviceSim device(kFarAhead);
        const double start = idleUntil(device, 1.0) + 0.5;
        const auto edges = schedule(start, 6.0);
        std::vector<DeviceSim::Edge> late = edges;
        for (auto& e : late)
            e.stamp += c.late * kClockScale;  // when it is handed over
        std::size_t next = 0;
        // Handed over at its late time, each edge keeps its own stamp.
        for (std::size_t i = 0; i < edges.size(); ++i) {
            device.run(late[i].stamp / kClockScale, {}, next = 0);
            device.handOverAt(late[i].stamp / kClockScale, {edges[i]});
        }
        device.run(start / kClockScale + 7.0, {}, next = 0);
        EXPECT_EQ(!device.rewrites.empty(), c.rewritten);
        EXPECT_EQ(device.hurries > 0, c.rewritten);
        const Found f = measure(device, edges, 0, device.samples.size(), 0, edges.size(), device.stream.latency());
        EXPECT_LT(largest(f.marks), 0.05);
        EXPECT_LT(largest(f.spaces), 1.05);
        EXPECT_LT(largest(f.placement), 0.1);
    }
}
