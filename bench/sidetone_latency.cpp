// How long after a key goes down its sidetone sounds, and after it comes up the tone falls silent, through the
// Send Practice window's own path: a straight key's contact edges (as the keyboard, the mouse or the serial
// key hand them over) into SendingSession, its debounce, keyer and SidetoneKeyer, into the tone output. Each
// edge is placed at stamp + L by the output; the figure is that moment less the moment the key changed.
//
// Usage: sidetone_latency [silent|live] [KEYS]   (default: silent 30; live: the sound server, as the program
//        opens it; run it against a private server as bench/live_run.sh sets one up)
// Requirement: key down to tone and key up to silence each within 30 ms.

#include "platform/audio/LiveToneOutput.h"
#include "platform/audio/PulseToneOutput.h"
#include "platform/time/QtEventPump.h"
#include "platform/audio/SilentToneOutput.h"
#include "platform/time/SteadyClock.h"
#include "records/CodeAttributes.h"
#include "sending/SendingSession.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace tavo;

namespace {

constexpr double kToMs = 1000.0 / platform::kClockScale;  // program seconds to real milliseconds
constexpr double kRequirementMs = 30.0;

// Passes every edge on and notes where the output places each (stamp + L).
class PlacedTap : public platform::ToneOutput {
public:
    explicit PlacedTap(platform::ToneOutput& out) : out_(out) {}
    void toneOn(double f, double stamp) override
    {
        out_.toneOn(f, stamp);
        ons.push_back(stamp + out_.latency());
    }
    void toneOff(double stamp) override
    {
        out_.toneOff(stamp);
        offs.push_back(stamp + out_.latency());
    }
    void cut(double stamp) override { out_.cut(stamp); }
    void newSchedule() override { out_.newSchedule(); }
    bool ready() override { return out_.ready(); }
    double latency() const override { return out_.latency(); }
    double maxStampLag() const override { return out_.maxStampLag(); }
    std::vector<double> ons, offs;

private:
    platform::ToneOutput& out_;
};

void print(const char* what, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("  %-28s no edges\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[static_cast<std::size_t>(std::lround(q * static_cast<double>(ms.size() - 1)))];
    };
    const auto within = std::count_if(ms.begin(), ms.end(), [](double v) { return v <= kRequirementMs; });
    std::printf("  %-28s median %6.2f  p90 %6.2f  max %6.2f ms  (n=%zu; %td within %.0f ms)\n", what, at(0.5), at(0.9),
                ms.back(), ms.size(), within, kRequirementMs);
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const bool useLive = argc > 1 && std::strcmp(argv[1], "live") == 0;
    const int keys = argc > 2 ? std::max(2, std::atoi(argv[2])) : 30;

    platform::SteadyClock clock;
    platform::QtEventPump pump(clock);
    std::unique_ptr<platform::ToneOutput> output;
    const platform::LiveToneOutput* live = nullptr;
    if (useLive) {
        auto l = platform::createLiveToneOutput(clock);
        l->newSchedule();
        while (!l->ready())
            QThread::msleep(5);
        if (l->silent()) {
            std::fprintf(stderr, "no sound device\n");
            return 1;
        }
        live = l.get();
        output = std::move(l);
    } else {
        output = std::make_unique<platform::SilentToneOutput>(clock, platform::SilentToneOutput::Options{});
    }
    PlacedTap tap(*output);
    records::CodeAttributes timing;
    sending::SendingSession session(clock, pump, tap, timing);
    session.setMode(sending::KeyerMode::Straight);

    // A key down every 700 ms plus a varying offset, held 150 ms: each change stamped as an input hands it over.
    std::vector<double> downs, ups;
    int step = 0;
    QTimer driver;
    driver.setTimerType(Qt::PreciseTimer);
    QObject::connect(&driver, &QTimer::timeout, &app, [&] {
        if (step >= keys) {
            driver.stop();
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
            return;
        }
        const double down = clock.now();
        downs.push_back(down);
        session.contact({platform::KeyContact::Straight, true, down});
        QTimer::singleShot(150, Qt::PreciseTimer, &app, [&] {
            const double up = clock.now();
            ups.push_back(up);
            session.contact({platform::KeyContact::Straight, false, up});
        });
        ++step;
        driver.setInterval(700 + (step * 37) % 100);
    });
    driver.start(1000);
    app.exec();

    std::vector<double> toTone, toSilence;
    for (std::size_t i = 0; i < std::min(downs.size(), tap.ons.size()); ++i)
        toTone.push_back((tap.ons[i] - downs[i]) * kToMs);
    for (std::size_t i = 0; i < std::min(ups.size(), tap.offs.size()); ++i)
        toSilence.push_back((tap.offs[i] - ups[i]) * kToMs);
    std::printf("output: %s, L %.2f ms, maxStampLag %.2f ms\n", useLive ? "live (sound server)" : "silent sink",
                output->latency() * kToMs, output->maxStampLag() * kToMs);
    if (live != nullptr)
        if (auto* server = dynamic_cast<platform::PulseToneOutput*>(live->device()))
            std::printf("  the server reports a stream latency of %.2f ms\n", server->serverFigures().latency * 1000.0);
    print("key down -> tone (50 %)", toTone);
    print("key up -> silence (50 %)", toSilence);
    return 0;
}
