// The hand-over between the user-interface thread and an audio thread, run with both threads at full speed so
// that ThreadSanitizer sees every access pattern the live program has. The checks are of order and
// completeness only; nothing here depends on how fast either thread runs. Every wait gives up after a bound
// of real time, so that a fault fails the test instead of hanging it.

#include "platform/time/Clock.h"
#include "platform/audio/DeviceToneStream.h"
#include "platform/audio/EdgeQueue.h"
#include "platform/audio/SignalMixer.h"
#include "platform/audio/SilentToneOutput.h"
#include "platform/time/SteadyClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace tavo::platform;

namespace {

// Spins until `condition` holds: true then, false if it still does not after 10 s of real time. The bound is
// only a guard against a hang; no check depends on how long a wait takes.
template <class Condition>
bool spinUntil(Condition condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

TEST(AudioHandOver, TheEdgeQueueDeliversEveryEdgeOnceAndInOrder)
{
    constexpr int kEdges = 200000;
    EdgeQueue queue;
    std::atomic<bool> consumerGaveUp{false};
    std::thread producer([&] {
        for (int i = 0; i < kEdges && !consumerGaveUp.load();) {
            if (queue.push({static_cast<double>(i), i % 2 == 0 ? 600.0 : 0.0, i % 100 == 0}))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    int next = 0;
    bool inOrder = true;
    while (next < kEdges) {
        const ToneEdge* edge = nullptr;
        if (!spinUntil([&] { return (edge = queue.front()) != nullptr; }))
            break;
        inOrder = inOrder && edge->stamp == next && edge->startsSchedule == (next % 100 == 0);
        queue.pop();
        ++next;
    }
    consumerGaveUp.store(true);
    producer.join();
    EXPECT_EQ(next, kEdges) << "edge " << next << " was never delivered";
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.front(), nullptr);
}

// The audio side renders in virtual time while the other thread posts edges, cuts and schedule starts and
// reads what the audio side publishes.
TEST(AudioHandOver, ADeviceStreamTakesEdgesWhileItRenders)
{
    DeviceToneStream::Settings settings;
    DeviceToneStream stream(settings);
    std::atomic<double> clock{0.0};  // [program s] moved by the audio thread
    std::atomic<bool> done{false};
    std::atomic<long> rendered{0};
    std::vector<float> buffer(240);
    const auto request = [&](long i) {
        const double now = static_cast<double>(i) * 0.005 * kClockScale;  // 240 samples of real time per request
        stream.render(buffer.data(), buffer.size(), now, static_cast<double>(i) * 0.005 - 0.02, i % 997 == 0);
        clock.store(now);
    };

    std::thread audio([&] {
        double peak = 0.0;
        for (long i = 0; !done.load(); ++i) {
            request(i);
            for (float s : buffer)
                peak = std::max(peak, std::abs(static_cast<double>(s)));
            rendered.fetch_add(1);
        }
        EXPECT_LE(peak, 0.5 + 1e-6);
    });

    double lastStamp = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double stamp = std::max(lastStamp, clock.load());
        lastStamp = stamp;
        if (i % 50 == 0)
            stream.newSchedule();
        if (i % 333 == 0)
            stream.cut();
        else if (i % 2 == 0)
            stream.toneOn(600.0 + i % 7, stamp);
        else
            stream.toneOff(stamp + 0.001);
        EXPECT_GE(stream.latency(), 0.0);
        EXPECT_GE(stream.maxStampLag(), 0.0);
        (void)stream.steady();
        if (i % 64 == 0)
            std::this_thread::yield();
    }
    EXPECT_TRUE(spinUntil([&] { return stream.steady() && rendered.load() >= 1000; }))
        << "the stream never played steadily";
    done.store(true);
    audio.join();

    // Every edge handed over is taken: rendering on, now from this thread alone, the queue drains and the stream
    // falls idle within a few seconds of its time (it places an edge at most its latency after the edge's
    // stamp). A cut before each request ends what sounds: while both threads ran, the queue may have been full
    // for a moment and refused an edge (an off, say), which would leave a tone sounding for good.
    long next = rendered.load();
    for (const long last = next + 2000; next < last && !stream.idle(); ++next) {
        stream.cut();
        request(next);
    }
    EXPECT_TRUE(stream.idle()) << "an edge handed over was never taken";
}

// The audio side pauses its device whenever it has been idle for a few requests and waits, as a corked stream
// does, for the waker; the other thread hands over tones now and then after such a pause and at any moment in
// between. No tone may be left waiting on a paused device.
TEST(AudioHandOver, APausedDeviceIsWokenForEveryToneHandedOver)
{
    DeviceToneStream::Settings settings;
    settings.pauseAfter = 0.02;  // [program s] four requests
    DeviceToneStream stream(settings);
    std::atomic<bool> wakeUp{false};
    std::atomic<int> wakes{0};
    stream.setWaker([&] {
        wakes.fetch_add(1);
        wakeUp.store(true);
    });
    std::atomic<double> clock{0.0};  // [program s] moved by the audio thread
    std::atomic<bool> done{false};
    int pauses = 0;
    bool stuck = false;

    std::thread audio([&] {
        std::vector<float> buffer(240);
        bool paused = false;
        for (int i = 0;;) {
            if (paused) {
                if (wakeUp.exchange(false)) {
                    paused = false;
                    EXPECT_TRUE(stream.resume());
                } else if (done.load()) {
                    stuck = !stream.idle();  // an edge handed over that nobody will take
                    return;
                } else {
                    std::this_thread::yield();
                    continue;
                }
            }
            ++i;
            const double now = i * 0.005 * kClockScale;
            stream.render(buffer.data(), buffer.size(), now, i * 0.005 - 0.02, false);
            clock.store(now);
            if (stream.pauseWhenIdle(now)) {
                paused = true;
                ++pauses;
            }
        }
    });

    for (int i = 0; i < 3000; ++i) {
        const double stamp = clock.load();
        if (i % 7 == 0)
            (void)stream.ready();
        stream.toneOn(600.0, stamp);
        stream.toneOff(stamp + 0.001);
        if (i % 5 == 0)
            stream.cut();
        if (i % 10 == 0 && !spinUntil([&] { return stream.paused(); })) {  // idle until the audio side pauses
            ADD_FAILURE() << "the idle device never paused";
            break;
        }
    }
    done.store(true);
    audio.join();
    EXPECT_FALSE(stuck);
    // The pause path was taken (how often depends on how the threads ran: a pause seen as it is called off
    // also ends an idle wait).
    EXPECT_GT(pauses, 0);
    EXPECT_GT(wakes.load(), 0);
}

// A device written far ahead whose samples may be replaced: the other thread's edges wake the audio side
// between requests (as the sound server's stream is woken), which writes the changed samples again, while
// the other thread reads where the written end plays.
TEST(AudioHandOver, ARewritingStreamTakesEdgesBetweenRequests)
{
    DeviceToneStream::Settings settings;
    settings.latency.buffer = 0.100;
    settings.rewriteMargin = 0.010;
    settings.rewritable = 0.200;
    settings.wakeBefore = 0.0075;
    DeviceToneStream stream(settings);
    std::atomic<bool> hurry{false};
    stream.setWaker([&] { hurry.store(true); });
    std::atomic<double> clock{0.0};  // [program s] moved by the audio thread
    std::atomic<bool> done{false};
    std::atomic<long> rendered{0};
    long rewrites = 0;
    bool inside = true;  // every rewrite lay within what may still change

    std::thread audio([&] {
        std::vector<float> buffer(240), again(stream.rewritable());
        auto writeAgain = [&](std::int64_t from) {
            if (from >= stream.position())
                return;
            inside = inside && from >= stream.settled() &&
                     stream.position() - from <= static_cast<std::int64_t>(again.size());
            stream.written(from, again.data());
            ++rewrites;
        };
        for (int i = 0; !done.load(); ++i) {
            const double now = i * 0.005 * kClockScale;  // 240 samples of real time per request
            if (hurry.exchange(false))
                writeAgain(stream.update(now, i * 0.005 - 0.1, false, 0));
            writeAgain(stream.update(now, i * 0.005 - 0.1, false, buffer.size()));
            stream.render(buffer.data(), buffer.size());
            clock.store(now);
            rendered.fetch_add(1);
        }
    });

    // Once the audio side places edges, each tone lands in samples already written.
    const bool steady = spinUntil([&] { return stream.steady(); });
    EXPECT_TRUE(steady) << "the audio side never placed an edge";
    for (int i = 0; steady && i < 20000; ++i) {
        const double stamp = clock.load() - stream.maxStampLag();
        if (i % 50 == 0)
            stream.newSchedule();
        if (i % 333 == 0)
            stream.cut();
        else if (i % 2 == 0)
            stream.toneOn(600.0, stamp);
        else
            stream.toneOff(stamp + 0.001);
        // Now and then an edge waits for the audio side's next request, so that it is taken alone and
        // between requests; a long burst of them may be taken together, as often as not with nothing changed
        // (a tone on and off again where both fall already), and then no rewrite is seen at all.
        if (i % 10 == 0) {
            const long seen = rendered.load();
            if (!spinUntil([&] { return rendered.load() > seen + 1; })) {
                ADD_FAILURE() << "the audio side stopped asking for samples";
                break;
            }
        }
        if (i % 64 == 0)
            std::this_thread::yield();
    }
    EXPECT_TRUE(spinUntil([&] { return stream.steady() && rendered.load() >= 1000; }));
    done.store(true);
    audio.join();
    EXPECT_TRUE(inside);
    EXPECT_GT(rewrites, 0);
}

TEST(AudioHandOver, TheSilentSinkTakesEdgesFromAnotherThreadAndStopsCleanly)
{
    SteadyClock clock;
    std::atomic<long> blocks{0};
    SilentToneOutput::Options options;
    options.monitor = [&](std::int64_t, const float*, std::size_t) { blocks.fetch_add(1); };
    {
        SilentToneOutput sink(clock, options);
        for (int i = 0; i < 5000; ++i) {
            const double now = clock.now();
            if (i % 97 == 0)
                sink.cut(now);
            else if (i % 2 == 0)
                sink.toneOn(700, now);
            else
                sink.toneOff(now);
            (void)sink.latency();
        }
        EXPECT_TRUE(spinUntil([&] { return blocks.load() >= 3; })) << "the sink's thread rendered nothing";
    }  // and stops: the sink's end waits for its thread
}

namespace {

// A mixer known by its number; counts the live ones so that a mixer lost or freed twice shows.
class NumberedMixer : public SignalMixer {
public:
    NumberedMixer(int given, std::atomic<int>& alive) : number(given), alive_(alive) { ++alive_; }
    ~NumberedMixer() override { --alive_; }
    NumberedMixer(const NumberedMixer&) = delete;
    NumberedMixer& operator=(const NumberedMixer&) = delete;
    void mix(double, const float*, float*, float*, std::size_t) override {}
    const int number;

private:
    std::atomic<int>& alive_;
};

}  // namespace

// Mixers are installed in bursts while the audio thread swaps at full speed: whatever the interleaving, the
// latest one installed is taken up without another installation after it, and every other one is freed.
TEST(AudioHandOver, TheLatestMixerInstalledIsAlwaysTakenUp)
{
    constexpr int kBursts = 5000;
    std::atomic<int> alive{0};
    {
        MixerSlot slot;
        std::atomic<int> inUse{0};
        std::atomic<bool> stop{false};
        std::thread audio([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                const auto* mixer = static_cast<NumberedMixer*>(slot.take());
                inUse.store(mixer != nullptr ? mixer->number : 0, std::memory_order_release);
            }
        });
        int number = 0;
        int lost = 0;
        for (int burst = 0; burst < kBursts && lost == 0; ++burst) {
            for (int i = 0; i < 1 + burst % 3; ++i)
                slot.set(std::make_unique<NumberedMixer>(++number, alive));
            if (!spinUntil([&] { return inUse.load(std::memory_order_acquire) == number; }))
                lost = number;
        }
        stop.store(true);
        audio.join();
        EXPECT_EQ(lost, 0) << "mixer " << lost << " was installed last and never taken up";
        slot.set(nullptr);
        EXPECT_LE(alive.load(), 2) << "only the one in use and the one replaced are kept";
    }
    EXPECT_EQ(alive.load(), 0);
}
