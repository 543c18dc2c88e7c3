// The live program's sound, recorded back: "PARIS PARIS" at 20 wpm sounded by the text run through the live
// tone output (PortAudio on the default device, as the program opens it), with the steady clock and the Qt
// event loop of the program. The recording is made outside (live_run.sh records a private sound server's
// null sink); this program sounds once per process and afterwards compares the recordings with the nominal
// timeline: mark and space lengths, dropouts, the first element, and the processor time used.
//
// Usage: live_run sound LOG [--settle SECONDS]     sound once; stamps and processor figures go to LOG. The run
//                                                  starts at once, as an automatic run at start-up does, or
//                                                  after SECONDS of idle event loop.
//        live_run analyse LOG WAV [LOG WAV ...]    one recording per sounding

#include "documents/TextBuffer.h"
#include "engine/CharacterSender.h"
#include "engine/CodeAttributes.h"
#include "engine/CodeEngine.h"
#include "platform/LiveToneOutput.h"
#include "platform/QtEventPump.h"
#include "platform/SteadyClock.h"
#include "selection/CharacterSelection.h"
#include "sessions/RenderView.h"
#include "sessions/RunState.h"
#include "sessions/TextRun.h"

#include "../tests/platform/KeyingMeter.h"

#include <QApplication>
#include <QTimer>

#include <sndfile.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace tavo;

namespace {

const std::string kText = "PARIS PARIS";
constexpr int kSpeed = 20;                 // [wpm] code and character speed
constexpr double kTailSeconds = 0.3;       // [real s] after the last edge has played
constexpr double kIdleSeconds = 4.0;       // [real s] of idle event loop measured after the run
constexpr double kMatchWindow = 0.015;     // [s] a recorded mark this close to a nominal one is that mark
constexpr double kWholeTolerance = 0.001;  // [s] a first mark this close to its length is whole

engine::CodeAttributes timing()
{
    engine::CodeAttributes attributes;
    bool edited = false;
    engine::Update_Code_Attributes(kSpeed, kSpeed, attributes, edited);
    return attributes;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Where every edge is stamped and when it is handed over, and the processor time at the first edge's return
// (which waits while the device opens).
class EdgeLog : public platform::ToneOutput {
public:
    struct Edge {
        bool on;
        double stamp;     // [program s]
        double calledAt;  // [program s]
    };
    EdgeLog(platform::ToneOutput& out, const platform::Clock& clock) : out_(out), clock_(clock) {}
    void toneOn(double f, double stamp) override
    {
        const double at = clock_.now();
        out_.toneOn(f, stamp);
        add({true, stamp, at});
    }
    void toneOff(double stamp) override
    {
        const double at = clock_.now();
        out_.toneOff(stamp);
        add({false, stamp, at});
    }
    double latency() const override { return out_.latency(); }
    double maxStampLag() const override { return out_.maxStampLag(); }

    std::vector<Edge> edges;
    double firstReturnedAt = 0.0;   // [program s]
    double cpuAtFirstReturn = 0.0;  // [s]

private:
    void add(const Edge& e)
    {
        if (edges.empty()) {
            firstReturnedAt = clock_.now();
            cpuAtFirstReturn = cpuSeconds();
        }
        edges.push_back(e);
    }

    platform::ToneOutput& out_;
    const platform::Clock& clock_;
};

int sound(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const double settle = argc > 4 && std::strcmp(argv[3], "--settle") == 0 ? std::atof(argv[4]) : 0.0;
    QApplication app(argc, argv);
    platform::SteadyClock clock;
    platform::QtEventPump pump(clock);
    const double cpuStart = cpuSeconds();
    auto output = platform::createLiveToneOutput(clock);
    EdgeLog log(*output, clock);

    engine::CodeAttributes live = timing();
    sessions::RunState run;
    selection::CharacterSelection selection;
    documents::TextBuffer buffer;
    sessions::RenderView view;
    view.addMemoLine(kText);
    engine::CodeEngine engine(clock, pump, log, live);
    engine::CharacterSender sender(engine, run, selection);
    sessions::TextRun textRun(view, engine, sender, run, selection, buffer, pump);

    double soundEnd = 0, cpuSoundEnd = 0;
    // The run starts from the event loop, as a menu command does; the idle time follows in the same loop.
    QTimer::singleShot(static_cast<int>(settle * 1000), &app, [&] {
        textRun.Text1Click();
        pump.waitUntil(log.edges.back().stamp + output->latency() + kTailSeconds * platform::kClockScale);
        soundEnd = clock.now();
        cpuSoundEnd = cpuSeconds();
        QTimer::singleShot(static_cast<int>(kIdleSeconds * 1000), &app, &QCoreApplication::quit);
    });
    app.exec();
    const double idleEnd = clock.now();
    const double cpuIdleEnd = cpuSeconds();

    std::ofstream out(argv[2]);
    const double toReal = 1.0 / platform::kClockScale;
    out << "output " << (output->silent() ? "silent" : "device") << '\n'
        << "latency_ms " << output->latency() * toReal * 1000 << '\n'
        << "max_stamp_lag_ms " << output->maxStampLag() * toReal * 1000 << '\n'
        << "cpu_open " << log.cpuAtFirstReturn - cpuStart << ' ' << log.firstReturnedAt * toReal << '\n'
        << "cpu_sound " << cpuSoundEnd - log.cpuAtFirstReturn << ' ' << (soundEnd - log.firstReturnedAt) * toReal
        << '\n'
        << "cpu_idle " << cpuIdleEnd - cpuSoundEnd << ' ' << (idleEnd - soundEnd) * toReal << '\n';
    out.precision(9);
    for (const auto& e : log.edges)
        out << "edge " << e.on << ' ' << e.stamp << ' ' << e.calledAt << '\n';
    return out ? 0 : 1;
}

// The marks of the text as the text run sounds them, [real s] from the first mark's start.
struct Mark {
    double on, off;
};
std::vector<Mark> nominalMarks()
{
    const engine::CodeAttributes a = timing();
    auto span = [&](std::int16_t ms) { return platform::programToRealSeconds(a.DelayForFastCPU.scale(ms) / 1000.0); };
    std::vector<Mark> marks;
    double t = 0;
    for (char c : kText) {
        if (c == ' ') {
            t += span(a.PauseBetweenWords);
            continue;
        }
        const std::string_view pattern = engine::StandardPattern(static_cast<std::uint8_t>(c)).value();
        for (char element : pattern) {
            const double length = span(element == '.' ? a.DurationOfDots : a.DurationOfDashes);
            marks.push_back({t, t + length});
            t += length + span(a.PauseAfterDotsDashes);
        }
        t += span(a.PauseBetweenCharacters);
    }
    return marks;
}

struct Sounding {
    std::string output;
    double latencyMs = NAN, maxLagMs = NAN;
    double cpu[3] = {}, wall[3] = {};  // start-up to the first edge, sounding, idle
    std::vector<EdgeLog::Edge> edges;
};

Sounding readLog(const char* path)
{
    Sounding s;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "output")
            words >> s.output;
        else if (key == "latency_ms")
            words >> s.latencyMs;
        else if (key == "max_stamp_lag_ms")
            words >> s.maxLagMs;
        else if (key == "cpu_open" || key == "cpu_sound" || key == "cpu_idle") {
            const int i = key == "cpu_open" ? 0 : key == "cpu_sound" ? 1 : 2;
            words >> s.cpu[i] >> s.wall[i];
        } else if (key == "edge") {
            EdgeLog::Edge e{};
            words >> e.on >> e.stamp >> e.calledAt;
            s.edges.push_back(e);
        }
    }
    return s;
}

std::vector<float> readWav(const char* path, double& rate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr || info.channels != 1)
        return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    samples.resize(static_cast<std::size_t>(sf_readf_float(file, samples.data(), info.frames)));
    sf_close(file);
    rate = info.samplerate;
    return samples;
}

// The tone's amplitude around each sample: quadrature demodulation averaged over one carrier period, so it
// holds through a jump of the carrier's phase (as after lost samples).
std::vector<double> envelope(const std::vector<float>& x, double rate, double frequency)
{
    const double omega = 2 * std::numbers::pi * frequency / rate;
    const auto period = static_cast<std::size_t>(std::lround(rate / frequency));
    std::vector<double> i(x.size() + 1), q(x.size() + 1), env(x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n) {
        i[n + 1] = i[n] + x[n] * std::cos(omega * static_cast<double>(n));
        q[n + 1] = q[n] + x[n] * std::sin(omega * static_cast<double>(n));
    }
    for (std::size_t n = period / 2; n + period - period / 2 <= x.size(); ++n) {
        const std::size_t a = n - period / 2, b = a + period;
        env[n] = 2.0 / static_cast<double>(period) * std::hypot(i[b] - i[a], q[b] - q[a]);
    }
    return env;
}

struct Quantiles {
    double p50 = NAN, p99 = NAN, max = NAN;
    std::size_t n = 0;
};
Quantiles quantiles(std::vector<double> v)
{
    Quantiles q;
    q.n = v.size();
    if (v.empty())
        return q;
    std::sort(v.begin(), v.end());
    auto at = [&](double p) { return v[static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())) - 1)]; };
    q.p50 = at(0.5);
    q.p99 = at(0.99);
    q.max = v.back();
    return q;
}

struct RunResult {
    std::vector<double> markErrors, spaceErrors;  // |recorded - nominal| [ms]
    int missing = 0, extra = 0, split = 0, dips = 0;
    bool firstWhole = false;
    double firstLengthMs = NAN;
    double driftMs = NAN;  // the largest deviation of an edge from the nominal timeline [ms]
};

// Compares one recording with the nominal marks.
RunResult analyse(const std::vector<float>& samples, double rate, const std::vector<Mark>& nominal)
{
    RunResult r;
    const double frequency = engine::CodeEngine::PitchForFrequency(static_cast<std::uint16_t>(timing().FreqOfTone));
    const std::vector<double> env = envelope(samples, rate, frequency);
    const double peak = *std::max_element(env.begin(), env.end());

    // Stretches of sound, found coarsely on the envelope, then their keying instants in the samples.
    std::vector<Mark> found;
    const auto margin = static_cast<std::size_t>(0.010 * rate);
    for (std::size_t n = 0; n < env.size();) {
        if (env[n] < 0.5 * peak) {
            ++n;
            continue;
        }
        std::size_t end = n;
        while (end < env.size() && env[end] >= 0.5 * peak)
            ++end;
        const std::size_t from = n > margin ? n - margin : 0, to = std::min(env.size(), end + margin);
        const auto edges = test::findKeying(samples.data() + from, to - from, rate, frequency, peak);
        const double base = static_cast<double>(from);
        if (edges.size() == 2 && edges[0].rising && !edges[1].rising) {
            found.push_back({(base + edges[0].position) / rate, (base + edges[1].position) / rate});
            // A mark's body must stay near the peak: a dip means samples were lost or repeated.
            const auto bodyFrom = static_cast<std::size_t>(base + edges[0].position + 0.004 * rate);
            const auto bodyTo = static_cast<std::size_t>(base + edges[1].position - 0.004 * rate);
            for (std::size_t k = bodyFrom; k < bodyTo; ++k) {
                if (env[k] < 0.9 * peak) {
                    ++r.dips;
                    break;
                }
            }
        } else {
            found.push_back({static_cast<double>(n) / rate, static_cast<double>(end) / rate});  // coarse
            ++r.split;
        }
        n = end;
    }
    if (found.empty()) {
        r.missing = static_cast<int>(nominal.size());
        return r;
    }

    // The offset between the timelines that lines up the most marks.
    double offset = 0;
    std::size_t best = 0;
    for (const Mark& f : found) {
        for (const Mark& m : nominal) {
            const double candidate = f.on - m.on;
            const auto lined = static_cast<std::size_t>(std::count_if(found.begin(), found.end(), [&](const Mark& g) {
                return std::any_of(nominal.begin(), nominal.end(),
                                   [&](const Mark& k) { return std::abs(g.on - k.on - candidate) < kMatchWindow; });
            }));
            if (lined > best) {
                best = lined;
                offset = candidate;
            }
        }
    }
    std::vector<int> match(nominal.size(), -1);
    for (std::size_t k = 0; k < nominal.size(); ++k) {
        for (std::size_t j = 0; j < found.size(); ++j) {
            if (std::abs(found[j].on - nominal[k].on - offset) < kMatchWindow)
                match[k] = static_cast<int>(j);
        }
    }
    r.missing = static_cast<int>(std::count(match.begin(), match.end(), -1));
    r.extra = static_cast<int>(found.size()) - static_cast<int>(nominal.size() - static_cast<std::size_t>(r.missing));

    // Deviation from the nominal timeline, after taking out the median offset of the matched marks.
    std::vector<double> offsets;
    for (std::size_t k = 0; k < nominal.size(); ++k) {
        if (match[k] >= 0)
            offsets.push_back(found[static_cast<std::size_t>(match[k])].on - nominal[k].on);
    }
    std::nth_element(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(offsets.size() / 2), offsets.end());
    const double median = offsets[offsets.size() / 2];
    r.driftMs = 0;
    for (std::size_t k = 0; k < nominal.size(); ++k) {
        if (match[k] < 0)
            continue;
        const Mark& f = found[static_cast<std::size_t>(match[k])];
        r.markErrors.push_back(std::abs((f.off - f.on) - (nominal[k].off - nominal[k].on)) * 1000);
        r.driftMs = std::max({r.driftMs, std::abs(f.on - nominal[k].on - median) * 1000,
                              std::abs(f.off - nominal[k].off - median) * 1000});
        if (k + 1 < nominal.size() && match[k + 1] >= 0) {
            const Mark& g = found[static_cast<std::size_t>(match[k + 1])];
            r.spaceErrors.push_back(std::abs((g.on - f.off) - (nominal[k + 1].on - nominal[k].off)) * 1000);
        }
    }
    if (match[0] >= 0) {
        const Mark& first = found[static_cast<std::size_t>(match[0])];
        r.firstLengthMs = (first.off - first.on) * 1000;
        r.firstWhole = std::abs(first.off - first.on - (nominal[0].off - nominal[0].on)) <= kWholeTolerance;
    }
    return r;
}

// How many edges the engine stamped off the nominal chain (the schedule was re-based: the user-interface
// thread came later than the output allows), and the latest hand-over after its stamp [real ms].
void stampFigures(const std::vector<EdgeLog::Edge>& edges, const std::vector<Mark>& nominal, int& offChain,
                  double& latestMs)
{
    offChain = 0;
    latestMs = 0;
    if (edges.size() != 2 * nominal.size())
        return;
    // From the second edge on: the first may have been moved by the output while the device opened.
    const double origin = platform::programToRealSeconds(edges[1].stamp) - nominal[0].off;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const double want = origin + (i % 2 == 0 ? nominal[i / 2].on : nominal[i / 2].off);
        if (std::abs(platform::programToRealSeconds(edges[i].stamp) - want) > 1e-5)
            ++offChain;
        latestMs = std::max(latestMs, platform::programToRealSeconds(edges[i].calledAt - edges[i].stamp) * 1000);
    }
}

void printQuantiles(const char* what, const Quantiles& q)
{
    std::printf("  %-20s p50 %6.3f  p99 %6.3f  max %6.3f ms  (n=%zu)\n", what, q.p50, q.p99, q.max, q.n);
}

int analyseAll(int argc, char** argv)
{
    const std::vector<Mark> nominal = nominalMarks();
    const engine::CodeAttributes a = timing();
    std::printf("\"%s\" at %d wpm: dot %d ms, dash %d ms, element pause %d ms, character gap %d ms, word gap %d ms "
                "(program ms; real = x 1.0025), %zu marks\n",
                kText.c_str(), kSpeed, a.DurationOfDots, a.DurationOfDashes, a.PauseAfterDotsDashes,
                a.PauseBetweenCharacters, a.PauseBetweenWords, nominal.size());
    std::printf("run output  L[ms] lag[ms] | marks miss extra split dips | first[ms] whole | mark err p50/p99/max "
                "| space err p50/p99/max | drift | off-chain late[ms] | CPU%% open sound idle\n");
    std::vector<double> allMarks, allSpaces;
    int failures = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const Sounding s = readLog(argv[i]);
        double rate = 0;
        const std::vector<float> samples = readWav(argv[i + 1], rate);
        if (samples.empty() || s.edges.empty()) {
            std::printf("%3d  no recording or no log (%s, %s)\n", i / 2, argv[i], argv[i + 1]);
            ++failures;
            continue;
        }
        const RunResult r = analyse(samples, rate, nominal);
        int offChain = 0;
        double latestMs = 0;
        stampFigures(s.edges, nominal, offChain, latestMs);
        const Quantiles m = quantiles(r.markErrors), sp = quantiles(r.spaceErrors);
        allMarks.insert(allMarks.end(), r.markErrors.begin(), r.markErrors.end());
        allSpaces.insert(allSpaces.end(), r.spaceErrors.begin(), r.spaceErrors.end());
        std::printf("%3d %-6s %6.1f %6.1f | %5zu %4d %5d %5d %4d | %9.3f %-5s | %5.3f %5.3f %5.3f | %5.3f %5.3f "
                    "%5.3f | %5.3f | %9d %8.2f | %4.1f %5.2f %5.2f\n",
                    i / 2, s.output.c_str(), s.latencyMs, s.maxLagMs, nominal.size() - static_cast<std::size_t>(r.missing),
                    r.missing, r.extra, r.split, r.dips, r.firstLengthMs, r.firstWhole ? "yes" : "NO", m.p50, m.p99,
                    m.max, sp.p50, sp.p99, sp.max, r.driftMs, offChain, latestMs, 100 * s.cpu[0] / s.wall[0],
                    100 * s.cpu[1] / s.wall[1], 100 * s.cpu[2] / s.wall[2]);
        if (r.missing + r.extra + r.split + r.dips > 0 || !r.firstWhole)
            ++failures;
    }
    std::printf("all runs:\n");
    printQuantiles("mark length error", quantiles(allMarks));
    std::printf("  (first mark included; its nominal length is %.3f ms)\n", (nominal[0].off - nominal[0].on) * 1000);
    printQuantiles("space length error", quantiles(allSpaces));
    std::printf("runs with a dropout or a broken first mark: %d\n", failures);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "sound") == 0)
        return sound(argc, argv);
    if (argc >= 4 && argc % 2 == 0 && std::strcmp(argv[1], "analyse") == 0)
        return analyseAll(argc, argv);
    std::fprintf(stderr, "usage: live_run sound LOG [--settle SECONDS]\n       live_run analyse LOG WAV [LOG WAV ...]\n");
    return 2;
}
