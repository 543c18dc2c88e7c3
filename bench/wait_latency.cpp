// Waits in the live event loop (QtEventPump::waitUntil) side by side with plain std::this_thread::sleep_until,
// in blocks taking turns, while the silent sink sounds a tone that each wait keys on or off: lateness past the
// deadline and the processor time used (all threads, as a share of one core).

#include "BenchSupport.h"
#include "platform/time/QtEventPump.h"
#include "platform/audio/SilentToneOutput.h"
#include "platform/time/SteadyClock.h"

#include <QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

using namespace tavo;
using bench::cpuSeconds;

namespace {

constexpr int kWaitsEach = 600;
constexpr int kBlock = 50;  // waits of one kind in a row

struct Tally {
    std::vector<double> lateMs;
    double cpu = 0;   // [s]
    double wall = 0;  // [s]

    void print(const char* name)
    {
        std::sort(lateMs.begin(), lateMs.end());
        auto at = [&](double q) {
            return lateMs[static_cast<std::size_t>(q * static_cast<double>(lateMs.size() - 1))];
        };
        std::printf("%-32s lateness [ms] median %.3f  p90 %.3f  p99 %.3f  max %.3f   CPU %.2f %% of one core\n", name,
                    at(0.5), at(0.9), at(0.99), lateMs.back(), 100 * cpu / wall);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::SteadyClock clock;
    platform::QtEventPump pump(clock);
    platform::SilentToneOutput sink(clock);
    std::mt19937 random(20261201);
    std::uniform_int_distribution<int> spanMs(5, 100);

    Tally qt, os;
    bool on = false;
    for (int block = 0; block < 2 * kWaitsEach / kBlock; ++block) {
        const bool useQt = block % 2 == 0;
        Tally& tally = useQt ? qt : os;
        const double cpu0 = cpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) {
            const double span = spanMs(random) / 1000.0;  // [program s]
            const double deadline = clock.now() + span;
            if (useQt)
                pump.waitUntil(deadline);
            else
                std::this_thread::sleep_until(clock.toRealTime(deadline));
            tally.lateMs.push_back(platform::programToRealSeconds(clock.now() - deadline) * 1000);
            on = !on;
            if (on)
                sink.toneOn(600, deadline);
            else
                sink.toneOff(deadline);
        }
        tally.cpu += cpuSeconds() - cpu0;
        tally.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    std::printf("%d waits of 5-100 ms each, the silent sink keyed after every wait\n", kWaitsEach);
    os.print("std::this_thread::sleep_until");
    qt.print("QtEventPump::waitUntil");
    return 0;
}
