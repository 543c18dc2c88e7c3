#include "platform/audio/LiveToneOutput.h"

#include "platform/audio/KeyingMeter.h"
#include "platform/audio/SilentToneOutput.h"
#include "platform/time/SteadyClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <climits>
#include <utility>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tavo::platform;
using namespace std::chrono_literals;

// PortAudio's ALSA host loads ALSA plugins that keep allocations in ALSA's global configuration and are
// unloaded again by Pa_Terminate. The leak checker can then only tell that the memory belongs to ALSA (whose
// lifetime allocations the suppression list accepts) from a malloc stack unwound in full.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

// A sound device that settles, plays and fails as scripted, recording the edges it is given.
class DeviceDouble : public RealtimeToneOutput {
public:
    struct Script {
        bool opens = true;
        bool becomesSteady = true;
        int edgesBeforeFailing = INT_MAX;
        std::string trade;              // a notice it gives once
        int asksBeforeReady = 0;        // as a device paused while idle: not ready until woken and playing
        bool failsWhileWaking = false;  // ... or never playing again and turning unhealthy meanwhile
    };
    struct Edge {
        double frequency;  // 0 for off, -1 for a cut
        double stamp;
    };

    using Log = std::shared_ptr<std::vector<Edge>>;  // outlives the device

    DeviceDouble(Script script, Log log) : edges(*log), log_(std::move(log)), script_(std::move(script)) {}

    void toneOn(double frequencyHz, double stamp) override { edges.push_back({frequencyHz, stamp}); }
    void toneOff(double stamp) override { edges.push_back({0.0, stamp}); }
    void cut(double stamp) override { edges.push_back({-1.0, stamp}); }
    // A band given is noted among the edges, as kBand.
    void setMixer(const SignalMixerFactory& make) override
    {
        if (make)
            edges.push_back({kBand, 0.0});
    }
    static constexpr double kBand = -2.0;
    double latency() const override { return 0.150; }
    double maxStampLag() const override { return 0.010; }
    bool ready() override { return ++asked > script_.asksBeforeReady; }
    bool steady() const override { return script_.becomesSteady; }
    bool healthy() override
    {
        return static_cast<int>(edges.size()) < script_.edgesBeforeFailing && !(script_.failsWhileWaking && asked >= 3);
    }
    std::string takeNotice() override { return std::exchange(script_.trade, {}); }

    std::vector<Edge>& edges;
    int asked = 0;  // looks at ready()

private:
    Log log_;
    Script script_;
};

// A live output whose device opens as each attempt's script says; the last script repeats.
struct Harness {
    explicit Harness(const std::vector<DeviceDouble::Script>& attempts, LiveToneTiming timing = {})
        : ready(timing.ready)
    {
        timing.now = [this] { return now; };
        output = std::make_unique<LiveToneOutput>(
            clock,
            [this, attempts](std::string& whyNot) -> std::unique_ptr<RealtimeToneOutput> {
                const DeviceDouble::Script& script = attempts[std::min(opened.load(), attempts.size() - 1)];
                ++opened;
                if (!script.opens) {
                    whyNot = "no default output device";
                    return nullptr;
                }
                devices.push_back(std::make_shared<std::vector<DeviceDouble::Edge>>());
                return std::make_unique<DeviceDouble>(script, devices.back());
            },
            std::nullopt, [this](const std::string& text) { notices.push_back(text); }, timing);
    }
    // As the engine does before it sounds: waits until the output is ready. The doubles open at once and
    // become ready within a few asks, so once the opening has ended a handful of asks settle it; a device that
    // still is not ready is given up when the time for it has passed.
    bool waitReady()
    {
        if (!output->waitForOpening(20s))
            return false;
        for (int look = 0; look < 2; ++look) {
            for (int i = 0; i < 100; ++i) {
                if (output->ready())
                    return true;
            }
            now += ready + 1ms;
        }
        return false;
    }
    // A schedule of `count` edges 10 ms apart from the clock's present.
    void key(int count)
    {
        output->newSchedule();
        ASSERT_TRUE(waitReady());
        const double start = clock.now();
        for (int i = 0; i < count; ++i) {
            if (i % 2 == 0)
                output->toneOn(600, start + 0.01 * i);
            else
                output->toneOff(start + 0.01 * i);
        }
    }
    std::size_t edgesOn(std::size_t device) const { return device < devices.size() ? devices[device]->size() : 0; }

    SteadyClock clock;
    std::chrono::milliseconds ready;            // the time a device has to play steadily
    std::chrono::steady_clock::time_point now;  // where the output measures it, advanced by waitReady()
    std::atomic<std::size_t> opened{0};
    // What each device opened was given; written by the opener before the output takes the device up.
    std::vector<DeviceDouble::Log> devices;
    std::vector<std::string> notices;
    std::unique_ptr<LiveToneOutput> output;
};

struct FallbackCase {
    const char* name;
    DeviceDouble::Script script;
    std::size_t edgesOnDevice;
    std::vector<std::string> notices;
};

}  // namespace

TEST(LiveToneOutput, UsesTheDeviceWhileItPlaysAndFallsBackToSilenceOnceWithOneNotice)
{
    const std::vector<FallbackCase> cases = {
        {"device plays", {true, true, INT_MAX, ""}, 16, {}},
        {"no device",
         {false, true, INT_MAX, ""},
         0,
         {"No sound device: Zarelo runs silently (no default output device)."}},
        {"device never steady",
         {true, false, INT_MAX, ""},
         0,
         {"The sound device does not play: Zarelo runs silently."}},
        {"device stops",
         {true, true, 3, ""},
         3,
         {"The sound stopped: Zarelo goes on silently and looks for the sound again at the next sound."}},
        {"device trades latency for safety", {true, true, INT_MAX, "longer buffer"}, 16, {"longer buffer"}},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No retry within the test: a lost device stays lost.
        Harness h({c.script}, {50ms, 1h});
        h.key(8);
        h.key(8);  // a second schedule: no second notice
        EXPECT_EQ(h.edgesOn(0), c.edgesOnDevice);
        EXPECT_EQ(h.notices, c.notices);
        const bool silent = c.edgesOnDevice < 16;
        EXPECT_EQ(h.output->silent(), silent);
        if (silent) {
            EXPECT_GT(h.output->maxStampLag(), 0.0);
        }
    }
}

TEST(LiveToneOutput, IsReadyOnlyOnceAPausedDeviceIsWokenAndGivesUpOneThatDoesNotPlayAgain)
{
    struct Case {
        const char* name;
        DeviceDouble::Script script;
        std::size_t edgesOnDevice;
        std::size_t notices;
    };
    DeviceDouble::Script wakes;
    wakes.asksBeforeReady = 5;
    DeviceDouble::Script neverPlays;
    neverPlays.asksBeforeReady = INT_MAX;
    neverPlays.failsWhileWaking = true;
    for (const Case& c : {Case{"wakes", wakes, 8, 0}, Case{"does not play again", neverPlays, 0, 1}}) {
        SCOPED_TRACE(c.name);
        Harness h({c.script}, {50ms, 1h});
        h.key(8);  // waits until ready, as the engine does, then sounds
        EXPECT_EQ(h.edgesOn(0), c.edgesOnDevice);
        EXPECT_EQ(h.notices.size(), c.notices);
        EXPECT_EQ(h.output->silent(), c.edgesOnDevice == 0);
    }
}

TEST(LiveToneOutput, IsNotReadyWhileTheDeviceOpensAndNeverWaitsForItItself)
{
    std::mutex gate;
    gate.lock();  // the device opens only when the test lets it
    SteadyClock clock;
    std::vector<std::string> notices;
    LiveToneOutput output(
        clock,
        [&gate](std::string&) -> std::unique_ptr<RealtimeToneOutput> {
            std::lock_guard opened(gate);
            return std::make_unique<DeviceDouble>(DeviceDouble::Script{},
                                                  std::make_shared<std::vector<DeviceDouble::Edge>>());
        },
        std::nullopt, [&](const std::string& text) { notices.push_back(text); }, {1h, 1h});
    output.newSchedule();
    EXPECT_FALSE(output.ready());
    output.toneOn(600, clock.now());  // handed over before it is ready: dropped, not waited for
    output.toneOff(clock.now());
    EXPECT_FALSE(output.ready());
    gate.unlock();
    ASSERT_TRUE(output.waitForOpening(20s));
    EXPECT_TRUE(output.ready());
    EXPECT_FALSE(output.silent());
    EXPECT_TRUE(notices.empty());
}

TEST(LiveToneOutput, ALostDeviceIsLookedForAgainWhenTheNextScheduleStarts)
{
    struct Case {
        const char* name;
        bool back;  // the device opens again
        std::size_t edgesOnSecond;
    };
    for (const Case& c : {Case{"server back", true, 8}, Case{"server still gone", false, 0}}) {
        SCOPED_TRACE(c.name);
        Harness h({{true, true, 3, ""}, {c.back, true, INT_MAX, ""}}, {50ms, 0ms});
        h.key(8);  // the device stops after 3 edges; the rest sound silently
        EXPECT_TRUE(h.output->silent());
        h.key(8);  // a new schedule: the device is opened again and, if it plays, used from the first edge
        EXPECT_EQ(h.opened, 2u);
        EXPECT_EQ(h.edgesOn(1), c.edgesOnSecond);
        EXPECT_EQ(h.output->silent(), !c.back);
        EXPECT_EQ(h.notices.size(), 1u);  // the loss is told once; a failed look says nothing more
    }
}

// On a busy machine the sound server may take longer than the output waits at start-up: the program then starts
// silently, and must find the sound at a later run rather than stay silent until it is restarted.
TEST(LiveToneOutput, ADeviceGivenUpAtStartUpIsLookedForAgainAtALaterSchedule)
{
    DeviceDouble::Script neverSteady;
    neverSteady.becomesSteady = false;
    Harness h({neverSteady, {}}, {50ms, 0ms});
    h.key(8);  // the first device never plays steadily: given up, the run sounds silently
    EXPECT_TRUE(h.output->silent());
    EXPECT_EQ(h.edgesOn(0), 0u);
    h.key(8);  // the next run looks again and sounds on the device that now plays
    EXPECT_EQ(h.opened, 2u);
    EXPECT_EQ(h.edgesOn(1), 8u);
    EXPECT_FALSE(h.output->silent());
    EXPECT_EQ(h.notices.size(), 1u);  // the silence is told once
}

TEST(LiveToneOutput, KeyingGoesThroughADeviceOfItsOwnWhileUsedThatNeverCarriesTheBand)
{
    Harness h(std::vector<DeviceDouble::Script>(1));
    auto keyingLog = std::make_shared<std::vector<DeviceDouble::Edge>>();
    h.output->setKeyingOpener(
        [keyingLog](std::string&) -> std::unique_ptr<RealtimeToneOutput> {
            return std::make_unique<DeviceDouble>(DeviceDouble::Script{}, keyingLog);
        },
        [&h](const std::string& text) { h.notices.push_back(text); });
    const SignalMixerFactory band = [](double) { return std::unique_ptr<SignalMixer>(); };
    h.output->setMixer(band);
    h.key(2);
    EXPECT_EQ(&h.output->keying(), h.output.get());  // not used yet: nothing of its own is open

    h.output->useKeying(true);
    h.output->useKeying(true);  // a second sending window
    auto* keying = dynamic_cast<LiveToneOutput*>(&h.output->keying());
    ASSERT_NE(keying, nullptr);
    ASSERT_NE(keying, h.output.get());
    ASSERT_TRUE(keying->waitForOpening(20s));
    bool ready = false;
    for (int i = 0; i < 100 && !ready; ++i)
        ready = keying->ready();
    ASSERT_TRUE(ready);
    keying->newSchedule();
    keying->toneOn(600, h.clock.now());
    keying->toneOff(h.clock.now() + 0.01);
    h.output->setMixer(band);  // the band applied again while keying

    ASSERT_EQ(keyingLog->size(), 2u);
    for (const auto& e : *keyingLog)
        EXPECT_NE(e.frequency, DeviceDouble::kBand);
    // The text's device has the band (given when set, and when taken up if it was set before) and its edges.
    const auto bands = std::count_if(h.devices[0]->begin(), h.devices[0]->end(),
                                     [](const DeviceDouble::Edge& e) { return e.frequency == DeviceDouble::kBand; });
    EXPECT_GE(bands, 2);
    EXPECT_EQ(h.devices[0]->size() - static_cast<std::size_t>(bands), 2u);
    h.output->useKeying(false);
    EXPECT_EQ(&h.output->keying(), keying);
    h.output->useKeying(false);  // the last window closes its stream
    EXPECT_EQ(&h.output->keying(), h.output.get());
    EXPECT_TRUE(h.notices.empty());
}

TEST(LiveToneOutput, ACutGoesToTheDeviceAsACut)
{
    Harness h(std::vector<DeviceDouble::Script>(1));
    h.key(1);
    h.output->cut(h.clock.now());
    ASSERT_EQ(h.edgesOn(0), 2u);
    EXPECT_EQ((*h.devices[0])[1].frequency, -1.0);
}

TEST(LiveToneOutput, WithoutASoundCardTheFactoryRunsSilentlyWithOneQuietNotice)
{
    SteadyClock clock;
    testing::internal::CaptureStderr();
    auto output = createLiveToneOutput(clock);
    output->newSchedule();
    output->waitForOpening(20s);
    output->ready();  // takes up what the opening gave
    for (int i = 0; i < 4; ++i) {
        output->toneOn(600, clock.now());
        output->toneOff(clock.now());
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    if (!output->silent())
        GTEST_SKIP() << "this machine has a sound device, so the notice of a machine without one is not checked";
    // One line, and none of the sound system's own diagnostics.
    EXPECT_EQ(printed.rfind("No sound device: Zarelo runs silently (", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

TEST(SilentToneOutput, KeepsEveryEdgeAtItsStampPlusTheLatency)
{
    SteadyClock clock;
    std::mutex mutex;
    std::condition_variable grown;
    std::vector<float> heard;
    SilentToneOutput::Options options;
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
    const auto needed = static_cast<std::size_t>(sink.positionOf(stamps.back() + sink.latency()) + 1000);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(grown.wait_for(lock, 30s, [&] { return heard.size() >= needed; }));
    }
    std::vector<float> samples;
    {
        std::lock_guard lock(mutex);
        samples = heard;
    }
    const auto found = tavo::test::findKeying(samples, 48000, 700, 0.5);
    ASSERT_EQ(found.size(), stamps.size());
    for (std::size_t i = 0; i < stamps.size(); ++i)
        EXPECT_NEAR(found[i].position, sink.positionOf(stamps[i] + sink.latency()), 0.05) << "edge " << i;
}
