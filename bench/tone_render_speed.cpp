// Tone rendering speed: ten minutes of text keyed by the code engine on the manual clock into a sound file of each
// format this system writes, and the renderer alone into memory, in seconds of sound per second of work.

#include "BenchSupport.h"
#include "engine/CharacterSender.h"
#include "records/CodeAttributes.h"
#include "engine/CodeEngine.h"
#include "platform/audio/FileToneOutput.h"
#include "platform/time/InstantEventPump.h"
#include "platform/time/ManualClock.h"
#include "platform/audio/ToneRenderer.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace tavo;
using bench::keyText;

namespace {

constexpr double kSeconds = 600.0;  // [program s] of text
const std::string kText = "CQ CQ DE TAVO 5NN 73, QTH BERLIN? 0123456789 THE QUICK BROWN FOX JUMPS OVER THE LAZY "
                          "DOG. (A/B) = 'OK' + \"FB\" ; 1:2 - ";

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Edge stamps of the same text, taken once on a tone output that only keeps them.
struct Stamps : platform::ToneOutput {
    std::vector<std::pair<double, double>> edges;  // (stamp, frequency; 0 for off)
    void toneOn(double f, double stamp) override { edges.emplace_back(stamp, f); }
    void toneOff(double stamp) override { edges.emplace_back(stamp, 0.0); }
    double latency() const override { return 0.0; }
    double maxStampLag() const override { return 1e9; }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%.0f s of text at 20 wpm, 48 kHz mono\n", kSeconds);
    for (const std::string& extension : platform::FileToneOutput::supportedExtensions()) {
        const std::string path = dir.filePath(QString::fromStdString("speed" + extension)).toStdString();
        platform::ManualClock clock;
        platform::InstantEventPump pump(clock);
        const auto start = std::chrono::steady_clock::now();
        auto opened = platform::FileToneOutput::open(path, clock);
        keyText(clock, pump, *opened.output, kSeconds);
        opened.output->finish();
        const double work = secondsSince(start);
        std::printf("%-6s file: %8.0f s of sound per s of work (%.3f s)\n", extension.c_str(),
                    platform::programToRealSeconds(clock.now()) / work, work);
    }

    platform::ManualClock clock;
    platform::InstantEventPump pump(clock);
    Stamps stamps;
    keyText(clock, pump, stamps, kSeconds);
    const double rate = 48000;
    const auto start = std::chrono::steady_clock::now();
    platform::ToneRenderer renderer(rate);
    std::vector<float> block(4800);
    for (const auto& [stamp, frequency] : stamps.edges) {
        const double at = (platform::programToRealSeconds(stamp) + 0.0025) * rate;
        while (static_cast<double>(renderer.position()) < at - rate * 0.005) {
            renderer.render(block.data(), block.size());
        }
        if (frequency > 0)
            renderer.toneOn(frequency, at);
        else
            renderer.toneOff(at);
    }
    const double work = secondsSince(start);
    std::printf("renderer alone: %8.0f s of sound per s of work (%.3f s)\n",
                static_cast<double>(renderer.position()) / rate / work, work);
    return 0;
}
