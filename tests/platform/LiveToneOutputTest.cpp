/*
 * Tests how LiveToneOutput chooses between a real-time device and a silent fallback. A scripted
 * device double settles, plays or fails on cue and records the edges it receives. The Harness
 * builds the output with a factory lambda, which keeps a raw pointer to the device it hands over,
 * and with a notice sink that collects each notice. Further tests check that an edge delayed by a
 * slow-settling device is restamped, that the real factory prints a single line on a machine
 * without sound, and that SilentToneOutput places each edge at its stamp plus the latency.
 */
#include "platform/LiveToneOutput.h"

#include "platform/KeyingMeter.h"
#include "platform/SilentToneOutput.h"
#include "platform/SteadyClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tavo::platform;
using namespace std::chrono_literals;

// PortAudio's ALSA host loads ALSA plugins that keep allocations in ALSA's global configuration and are
// unloaded again by Pa_Terminate. The leak checker can then only tell that the memory belongs to ALSA (whose
// lifetime allocations the suppression list accepts) from a malloc stack unwound in full.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace {

// A sound device that settles, plays and fails as scripted, recording the edges it is given.
class DeviceDouble : public RealtimeToneOutput {
public:
    // Sets how the double behaves: `becomesSteady` is what waitUntilSteady returns, and
    // `edgesBeforeFailing` is the edge count at which healthy() turns false. INT_MAX keeps the
    // device healthy for any test here.
    struct Script {
        bool becomesSteady = true;
        std::chrono::milliseconds settling{0};  // slept by waitUntilSteady
        int edgesBeforeFailing = INT_MAX;
    };
    struct Edge {
        double frequency;
        double stamp;
    };

    explicit DeviceDouble(Script script) : script_(script) {}

    void toneOn(double frequencyHz, double stamp) override { edges.push_back({frequencyHz, stamp}); }
    void toneOff(double stamp) override { edges.push_back({0.0, stamp}); }
    // A fixed 150 ms latency and 10 ms stamp lag; the restamp test's bounds depend on the 10 ms.
    double latency() const override { return 0.150; }
    double maxStampLag() const override { return 0.010; }
    bool waitUntilSteady(std::chrono::milliseconds) override
    {
        std::this_thread::sleep_for(script_.settling);
        return script_.becomesSteady;
    }
    // With `edgesBeforeFailing` 3, this holds for the first three edges and turns false once the
    // third has been recorded.
    bool healthy() override { return static_cast<int>(edges.size()) < script_.edgesBeforeFailing; }

    std::vector<Edge> edges;

private:
    Script script_;
};

// `device` stays null when the factory refuses; otherwise it points into the object that `output`
// owns.
struct Harness {
    explicit Harness(DeviceDouble::Script script, bool opens = true)
    {
        output = std::make_unique<LiveToneOutput>(
            clock,
            [this, script, opens](std::string& whyNot) -> std::unique_ptr<RealtimeToneOutput> {
                // The reason set here appears in parentheses in the "No sound device" notice.
                if (!opens) {
                    whyNot = "no default output device";
                    return nullptr;
                }
                auto d = std::make_unique<DeviceDouble>(script);
                // The raw pointer is taken before ownership moves into the output, so the test can
                // read the edges afterwards.
                device = d.get();
                return d;
            },
            std::nullopt, [this](const std::string& text) { notices.push_back(text); });
    }
    // Keys `count` edges 10 ms apart from the clock's present.
    void key(int count)
    {
        // Even indices switch the tone on and odd ones switch it off. key(8) gives four marks and
        // four spaces, stamped from start to start + 70 ms.
        const double start = clock.now();
        for (int i = 0; i < count; ++i) {
            if (i % 2 == 0)
                output->toneOn(600, start + 0.01 * i);
            else
                output->toneOff(start + 0.01 * i);
        }
    }

    // `output` is declared last. It is therefore built after the clock and notices its lambdas
    // refer to, and it is destroyed before them.
    SteadyClock clock;
    DeviceDouble* device = nullptr;
    std::vector<std::string> notices;
    std::unique_ptr<LiveToneOutput> output;
};

struct FallbackCase {
    const char* name;
    bool opens;
    DeviceDouble::Script script;
    // The number of edges the device recorded before the output fell back to silence, or 0 when no
    // device was made.
    std::size_t edgesOnDevice;
    std::vector<std::string> notices;
};

}  // namespace

TEST(LiveToneOutput, UsesTheDeviceWhileItPlaysAndFallsBackToSilenceOnceWithOneNotice)
{
    // In "device stops", the double takes three edges and then reports itself unhealthy. The
    // remaining five of the eight edges go unheard, and exactly one notice is given.
    const std::vector<FallbackCase> cases = {
        {"device plays", true, {}, 8, {}},
        {"no device", false, {}, 0, {"No sound device: Zarelo runs silently (no default output device)."}},
        {"device never steady", true, {false}, 0, {"The sound device does not play: Zarelo runs silently."}},
        {"device stops", true, {true, 0ms, 3}, 3, {"The sound device stopped: Zarelo runs silently from now on."}},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.script, c.opens);
        h.key(8);
        EXPECT_EQ(h.device != nullptr ? h.device->edges.size() : 0u, c.edgesOnDevice);
        EXPECT_EQ(h.notices, c.notices);
        // The output is silent exactly when a notice was given.
        EXPECT_EQ(h.output->silent(), !c.notices.empty());
        if (h.output->silent()) {
            // After falling back, the output still reports a positive stamp lag in place of the
            // device's.
            EXPECT_GT(h.output->maxStampLag(), 0.0);
        }
    }
}

TEST(LiveToneOutput, AnEdgeThatWaitedForTheDeviceTooLongIsStampedWhenTheWaitEnded)
{
    struct Case {
        std::chrono::milliseconds settling;
        bool restamped;
    };
    // With 60 ms of settling, the first edge waits in waitUntilSteady until its stamp lies more
    // than the 10 ms lag in the past. With 0 ms it does not wait.
    for (const Case& c : {Case{0ms, false}, Case{60ms, true}}) {
        Harness h({true, c.settling});
        const double stamp = h.clock.now();
        h.output->toneOn(600, stamp);
        h.output->toneOff(stamp + 0.001);
        ASSERT_EQ(h.device->edges.size(), 2u);
        if (c.restamped) {
            // Moved to the oldest stamp the device still places: 60 ms on, less its 10 ms maxStampLag().
            EXPECT_GE(h.device->edges[0].stamp, stamp + 0.049);
            // No later than the oldest stamp the device still places at the present time.
            EXPECT_LE(h.device->edges[0].stamp, h.clock.now() - 0.010);
        } else {
            EXPECT_EQ(h.device->edges[0].stamp, stamp);
        }
        EXPECT_EQ(h.device->edges[1].stamp, stamp + 0.001);  // no wait: as given
    }
}

TEST(LiveToneOutput, WithoutASoundCardTheFactoryRunsSilentlyWithOneQuietNotice)
{
    SteadyClock clock;
    // Stderr is captured across creation and keying, so any diagnostics from the sound system
    // would show in `printed`.
    testing::internal::CaptureStderr();
    auto output = createLiveToneOutput(clock);
    for (int i = 0; i < 4; ++i) {
        output->toneOn(600, clock.now());
        output->toneOff(clock.now());
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    if (!output->silent())
        GTEST_SKIP() << "this machine has a sound device";
    // One line, and none of the sound system's own diagnostics.
    EXPECT_EQ(printed.rfind("No sound device: Zarelo runs silently (", 0), 0u) << printed;
    // Exactly one newline in everything printed means one line.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

TEST(SilentToneOutput, KeepsEveryEdgeAtItsStampPlusTheLatency)
{
    SteadyClock clock;
    std::mutex mutex;
    std::condition_variable grown;
    std::vector<float> heard;
    SilentToneOutput::Options options;
    // The sink calls this from its own thread with the index of each block's first sample. The
    // check shows that blocks arrive contiguously from sample 0.
    options.monitor = [&](std::int64_t first, const float* samples, std::size_t count) {
        std::lock_guard lock(mutex);
        EXPECT_EQ(first, static_cast<std::int64_t>(heard.size()));
        heard.insert(heard.end(), samples, samples + count);
        grown.notify_all();
    };
    SilentToneOutput sink(clock, options);

    // Stamps lie ahead of the clock, so they are all in before their samples are made, however the threads run.
    const double start = clock.now() + 0.1;
    std::vector<double> stamps;
    for (int i = 0; i < 6; ++i)
        stamps.push_back(start + 0.0371 * i + (i % 2 == 1 ? 0.0123 : 0.0));
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        if (i % 2 == 0)
            sink.toneOn(700, stamps[i]);
        else
            sink.toneOff(stamps[i]);
    }
    // The last edge's sample plus 1000 more (about 21 ms at 48 kHz), so its ramp is complete
    // before the samples are measured.
    const auto needed = static_cast<std::size_t>(sink.positionOf(stamps.back() + sink.latency()) + 1000);
    {
        std::unique_lock lock(mutex);
        // The 30 s bound only guards against a hang.
        ASSERT_TRUE(grown.wait_for(lock, 30s, [&] { return heard.size() >= needed; }));
    }
    std::vector<float> samples;
    {
        std::lock_guard lock(mutex);
        // Copied under the lock because the sink's thread keeps appending to `heard`.
        samples = heard;
    }
    const auto found = tavo::test::findKeying(samples, 48000, 700, 0.5);
    ASSERT_EQ(found.size(), stamps.size());
    for (std::size_t i = 0; i < stamps.size(); ++i)
        EXPECT_NEAR(found[i].position, sink.positionOf(stamps[i] + sink.latency()), 0.05) << "edge " << i;
}
