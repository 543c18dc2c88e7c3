#include "platform/DeviceToneStream.h"

#include "platform/Clock.h"
#include "platform/KeyingMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tavo::platform;

namespace {

constexpr double kRate = 48000.0;
constexpr std::size_t kFrames = 240;  // [samples] per request
constexpr double kBuffer = 0.020;     // [real s] the device plays a buffer this long after it is filled
constexpr double kFirstPlays = 0.100; // [real s] when sample 0 plays

// A sound device in virtual time: its crystal runs `drift` fast, and at real time `jumpAt` its playback stands
// still for `jump` seconds (an underrun it reports). It asks for each buffer kBuffer before that buffer plays
// and reports with each request the sample it is playing.
struct DeviceSim {
    double drift = 0.0;
    double jumpAt = std::numeric_limits<double>::infinity();
    double jump = 0.0;

    DeviceToneStream stream{settings()};
    std::vector<float> samples;
    bool jumped = false;

    static DeviceToneStream::Settings settings()
    {
        DeviceToneStream::Settings s;
        s.sampleRate = kRate;
        s.latency.buffer = kBuffer;
        s.latency.period = static_cast<double>(kFrames) / kRate;
        return s;
    }
    double jumpSample() const { return (jumpAt - kFirstPlays) * (1 + drift) * kRate; }
    // Real time at which sample `n` plays.
    double playsAt(double n) const
    {
        const double t = kFirstPlays + n / ((1 + drift) * kRate);
        return n >= jumpSample() ? t + jump : t;
    }
    // The sample playing at real time `t`.
    double playingAt(double t) const
    {
        if (t < jumpAt)
            return (t - kFirstPlays) * (1 + drift) * kRate;
        return std::max(jumpSample(), (t - jump - kFirstPlays) * (1 + drift) * kRate);
    }
    // Runs the device until real time `until`; before each request posts the edges whose stamp has come.
    struct Edge {
        double stamp;
        double frequency;
        bool startsSchedule;
    };
    void run(double until, const std::vector<Edge>& edges, std::size_t& next)
    {
        std::vector<float> buffer(kFrames);
        while (true) {
            const double asked = playsAt(static_cast<double>(samples.size() + kFrames)) - kBuffer;  // real s
            if (asked > until)
                return;
            const double now = asked * kClockScale;
            for (; next < edges.size() && edges[next].stamp <= now; ++next) {
                if (edges[next].startsSchedule)
                    stream.newSchedule();
                if (edges[next].frequency > 0)
                    stream.toneOn(edges[next].frequency, edges[next].stamp);
                else
                    stream.toneOff(edges[next].stamp);
            }
            const bool underrun = !jumped && asked >= jumpAt + jump;
            jumped = jumped || underrun;
            stream.render(buffer.data(), kFrames, now, playingAt(asked) / kRate, underrun);
            samples.insert(samples.end(), buffer.begin(), buffer.end());
        }
    }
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
