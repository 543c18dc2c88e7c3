// Edge placement: a minute of mixed text keyed by the code engine, once through the silent sink in real time
// (the live event loop, the audio thread and the UI thread as in the program) and once through the sound-file
// renderer; every keying instant found in the samples is compared with the sample its stamp asks for.

#include "BenchSupport.h"
#include "engine/CharacterSender.h"
#include "records/CodeAttributes.h"
#include "engine/CodeEngine.h"
#include "platform/audio/FileToneOutput.h"
#include "platform/time/InstantEventPump.h"
#include "platform/time/ManualClock.h"
#include "platform/time/QtEventPump.h"
#include "platform/audio/SilentToneOutput.h"
#include "platform/time/SteadyClock.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"

#include "../tests/platform/audio/KeyingMeter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tavo;
using bench::keyText;

namespace {

// The mixed text is keyed over and over until this much program time has passed, so the minute
// holds more than one pass through it.
constexpr double kSeconds = 60.0;     // [program s] of text to key
constexpr std::uint16_t kTone = 600;  // [Hz] as the user sets it
const std::string kText = "CQ CQ DE TAVO 5NN 73, QTH BERLIN? 0123456789 THE QUICK BROWN FOX JUMPS OVER THE LAZY "
                          "DOG. (A/B) = 'OK' + \"FB\" ; 1:2 - ";

// Records every edge the engine makes, with its stamp and the moment of the call.
class Recorder : public platform::ToneOutput {
public:
    // One engine call: whether it turns the tone on, the program time it asks the edge to fall at,
    // and the clock's reading when the call was made, which can come later than the stamp.
    struct Edge {
        bool on;
        double stamp;
        double calledAt;
    };
    Recorder(platform::ToneOutput& out, const platform::Clock& clock) : out_(out), clock_(clock) {}
    // Each edge is recorded before it is passed on, so `edges` keeps the order in which the engine
    // called.
    void toneOn(double f, double stamp) override
    {
        edges.push_back({true, stamp, clock_.now()});
        out_.toneOn(f, stamp);
    }
    void toneOff(double stamp) override
    {
        edges.push_back({false, stamp, clock_.now()});
        out_.toneOff(stamp);
    }
    // The wrapped output's own figures are passed through, so the engine times its edges exactly
    // as it would without the recorder.
    double latency() const override { return out_.latency(); }
    double maxStampLag() const override { return out_.maxStampLag(); }
    std::vector<Edge> edges;

private:
    platform::ToneOutput& out_;
    const platform::Clock& clock_;
};

// `stamped` counts recorded edges and `found` counts keying instants detected in the samples;
// `beyondOne` counts pairs more than one sample apart.
struct Summary {
    std::size_t stamped = 0;
    std::size_t found = 0;
    double median = 0, p99 = 0, worst = 0;  // |error| [samples]
    std::size_t beyondOne = 0;
};

// Pairs the i-th recorded edge with the i-th instant found, in order, only as far as the shorter
// list goes. A pair whose directions differ scores 1e9, so it sorts to the worst end. Of 200
// errors, p99 is the one at sorted index 198.
Summary compare(const std::vector<Recorder::Edge>& edges, const std::vector<float>& samples, double rate,
                auto&& positionOf)
{
    Summary s;
    s.stamped = edges.size();
    const auto found = test::findKeying(samples, rate, engine::CodeEngine::PitchForFrequency(kTone), 0.5);
    s.found = found.size();
    std::vector<double> errors;
    for (std::size_t i = 0; i < std::min(edges.size(), found.size()); ++i) {
        const double e = std::abs(found[i].position - positionOf(edges[i].stamp));
        errors.push_back(found[i].rising == edges[i].on ? e : 1e9);
    }
    // With no pairs, the summary keeps its zero errors.
    if (errors.empty())
        return s;
    std::sort(errors.begin(), errors.end());
    s.median = errors[errors.size() / 2];
    s.p99 = errors[errors.size() * 99 / 100];
    s.worst = errors.back();
    s.beyondOne = static_cast<std::size_t>(std::count_if(errors.begin(), errors.end(), [](double e) { return e > 1; }));
    return s;
}

void print(const char* path, const Summary& s)
{
    std::printf("%-14s edges stamped %5zu, found %5zu; error [samples] median %.4f  p99 %.4f  max %.4f; "
                "more than one sample off: %zu\n",
                path, s.stamped, s.found, s.median, s.p99, s.worst, s.beyondOne);
}

// Real time: the steady clock and Qt's event loop drive the engine. The monitor runs on the audio
// thread, so the shared sample buffer is guarded by the mutex.
void silentSink()
{
    platform::SteadyClock clock;
    platform::QtEventPump pump(clock);
    std::mutex mutex;
    std::vector<float> samples;
    // Room for 65 s at 48 kHz, 3,120,000 floats, so the audio thread's inserts during the minute
    // do not reallocate.
    samples.reserve(static_cast<std::size_t>(48000 * (kSeconds + 5)));
    platform::SilentToneOutput::Options options;
    options.monitor = [&](std::int64_t, const float* block, std::size_t count) {
        std::lock_guard lock(mutex);
        samples.insert(samples.end(), block, block + count);
    };
    platform::SilentToneOutput sink(clock, options);
    Recorder recorder(sink, clock);
    keyText(clock, pump, recorder, kSeconds);
    // The last edge plays at its stamp plus the latency. The loop waits, polling every 20 ms,
    // until 4800 more samples (0.1 s at 48 kHz) have been made, so its whole ramp is in the
    // buffer.
    const double last = recorder.edges.back().stamp + sink.latency();
    while (true) {
        {
            std::lock_guard lock(mutex);
            if (static_cast<double>(samples.size()) > sink.positionOf(last) + 4800)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<float> heard;
    {
        std::lock_guard lock(mutex);
        // A copy taken under the lock, so the analysis does not race the audio thread, which keeps
        // appending.
        heard = samples;
    }
    std::vector<double> lateness;
    // Positive values mean the engine called after the instant it stamped.
    for (const auto& e : recorder.edges)
        lateness.push_back((e.calledAt - e.stamp) * 1000);
    std::sort(lateness.begin(), lateness.end());
    std::printf("silent sink: L = %.1f ms, max stamp lag %.1f ms; calls after their stamp [ms] median %.2f  p99 %.2f  "
                "max %.2f\n",
                sink.latency() * 1000, sink.maxStampLag() * 1000, lateness[lateness.size() / 2],
                lateness[lateness.size() * 99 / 100], lateness.back());
    print("silent sink",
          compare(recorder.edges, heard, 48000, [&](double stamp) { return sink.positionOf(stamp + sink.latency()); }));
}

// The output and the recorder live in the inner block, so the file is finished before libsndfile
// opens it. The edges are copied out before the recorder goes.
void soundFile()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("minute.wav").toStdString();
    platform::ManualClock clock;
    platform::InstantEventPump pump(clock);
    std::vector<Recorder::Edge> edges;
    double latency = 0;
    {
        auto opened = platform::FileToneOutput::open(path, clock);
        if (!opened.output) {
            std::printf("sound file: %s\n", opened.error.c_str());
            return;
        }
        Recorder recorder(*opened.output, clock);
        keyText(clock, pump, recorder, kSeconds);
        latency = opened.output->latency();
        // An empty string means the file was written.
        const std::string error = opened.output->finish();
        if (!error.empty())
            std::printf("sound file: %s\n", error.c_str());
        edges = recorder.edges;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    // The file's positions count real seconds at its own rate, so each program stamp plus the
    // latency is converted first.
    print("sound file", compare(edges, samples, info.samplerate, [&](double stamp) {
              return platform::programToRealSeconds(stamp + latency) * info.samplerate;
          }));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%.0f s of text at 20 wpm, %u Hz, 48 kHz\n", kSeconds, kTone);
    soundFile();
    silentSink();
    return 0;
}
