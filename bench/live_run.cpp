// The live program's sound, recorded back: "PARIS PARIS" sounded by the text run through the live tone output
// (the sound server, as the program opens it), with the steady clock and the Qt event loop of the program.
// The recording is made outside (live_run.sh records a private sound server's null sink); this program sounds
// once per process and afterwards compares the recordings with the nominal timeline: mark and space lengths,
// dropouts, the first element, the processor time used, and in the pause runs how soon Pause silences the tone.
//
// Usage: live_run sound LOG [--wpm N] [--settle S] [--pause]
//                            sound once at N wpm (default 20); stamps and processor figures go to LOG. The run
//                            starts at once, as an automatic run at start-up does, or after S seconds of idle
//                            event loop. --pause sounds "TTTT" and clicks Pause 60 ms into the second dash's
//                            sound, then Cancel.
//        live_run render WAV LOG [--wpm N]     the text rendered to a sound file: an exact recording that checks
//                                              the analysis
//        live_run analyse [--list] LOG WAV [...]   one recording per sounding; --list shows every mark

#include "BenchSupport.h"
#include "records/TextBuffer.h"
#include "engine/CharacterSender.h"
#include "records/CodeAttributes.h"
#include "conditions/BandMixer.h"
#include "engine/CodeEngine.h"
#include "platform/audio/FileToneOutput.h"
#include "platform/time/InstantEventPump.h"
#include "platform/audio/LiveToneOutput.h"
#include "platform/audio/PulseToneOutput.h"
#include "platform/time/ManualClock.h"
#include "platform/time/QtEventPump.h"
#include "platform/time/SteadyClock.h"
#include "platform/audio/ToneRenderer.h"
#include "records/CharacterSelection.h"
#include "sessions/RenderView.h"
#include "records/RunState.h"
#include "sessions/TextRun.h"

#include "../tests/platform/audio/KeyingMeter.h"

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
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace tavo;
using bench::cpuSeconds;
using bench::wakeUps;

namespace {

const std::string kRunText = "PARIS PARIS";
const std::string kPauseText = "TTTT";
constexpr double kPauseIntoMark = 0.060;   // [program s] into the second mark's sound that Pause is clicked
std::string kText = kRunText;              // what this process sounds or analyses
int kSpeed = 20;                           // [wpm] code and character speed
constexpr double kTailSeconds = 0.3;       // [real s] after the last edge has played
constexpr double kIdleSeconds = 4.0;       // [real s] of idle event loop measured after the run
constexpr double kWholeTolerance = 0.001;  // [s] a first mark no shorter than this is whole

// Reads "--wpm N", "--settle S", "--pause" and "--band" from argv[from...].
struct Options {
    double settle = 0.0;
    bool pause = false;
    bool band = false;  // every band condition that changes samples on: noise, fading, static, three stations
};
Options readOptions(int argc, char** argv, int from)
{
    Options o;
    for (int i = from; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wpm") == 0 && i + 1 < argc)
            kSpeed = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--settle") == 0 && i + 1 < argc)
            o.settle = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--pause") == 0)
            o.pause = true;
        else if (std::strcmp(argv[i], "--band") == 0)
            o.band = true;
    }
    if (o.pause)
        kText = kPauseText;
    return o;
}

records::CodeAttributes timing()
{
    records::CodeAttributes attributes;
    bool edited = false;
    records::Update_Code_Attributes(kSpeed, kSpeed, attributes, edited);
    return attributes;
}

// Where every edge is stamped and when it is handed over, and the processor time at the second edge (the
// first waits while the device opens; the path of the first edge is kept free of measuring).
class EdgeLog : public platform::ToneOutput {
public:
    struct Edge {
        bool on;
        double stamp;     // [program s]
        double calledAt;  // [program s]
        double latency;   // [program s] the output's L once the edge was handed over
    };
    EdgeLog(platform::ToneOutput& out, const platform::Clock& clock) : out_(out), clock_(clock) { edges.reserve(1024); }
    void toneOn(double f, double stamp) override
    {
        const double at = clock_.now();
        out_.toneOn(f, stamp);
        add({true, stamp, at, out_.latency()});
    }
    void toneOff(double stamp) override
    {
        const double at = clock_.now();
        out_.toneOff(stamp);
        add({false, stamp, at, out_.latency()});
    }
    void cut(double stamp) override { out_.cut(stamp); }
    void newSchedule() override { out_.newSchedule(); }
    bool ready() override { return out_.ready(); }
    double latency() const override { return out_.latency(); }
    double maxStampLag() const override { return out_.maxStampLag(); }

    std::vector<Edge> edges;
    double secondAt = 0.0;     // [program s]
    double cpuAtSecond = 0.0;  // [s]
    long wakesAtSecond = 0;
    std::function<void(const Edge&)> onEdge;  // after each edge is handed over

private:
    void add(const Edge& e)
    {
        edges.push_back(e);
        if (onEdge)
            onEdge(e);
        if (edges.size() == 2) {
            secondAt = clock_.now();
            cpuAtSecond = cpuSeconds();
            wakesAtSecond = wakeUps();
        }
    }

    platform::ToneOutput& out_;
    const platform::Clock& clock_;
};

// "PARIS PARIS" as Translate > Text sounds it from the memo, on the given clock, pump and tone output.
struct TextSounding {
    platform::EventPump& pump;
    records::CodeAttributes live = timing();
    records::RunState run;
    records::CharacterSelection selection;
    records::TextBuffer buffer;
    sessions::RenderView view;
    engine::CodeEngine engine;
    engine::CharacterSender sender{engine, run, selection};
    sessions::TextRun textRun{view, engine, sender, run, selection, buffer, pump};

    TextSounding(platform::Clock& clock, platform::EventPump& eventPump, platform::ToneOutput& tone)
        : pump(eventPump), engine(clock, eventPump, tone, live)
    {
        view.addMemoText(QString::fromLatin1(kText.c_str()));
    }
};

struct Extra {
    double serverBuffer = NAN;   // [real s] the buffer the server granted
    double serverLatency = NAN;  // [real s] the stream's latency as the server reported it
    double pauseAt = NAN;        // [program s] when Pause was clicked
    double startAt = NAN;        // [program s] when the run was started
};

void writeLog(const char* path, const std::string& output, const double (&cpu)[3], const double (&wall)[3],
              const long (&wakes)[3], const std::vector<EdgeLog::Edge>& edges, const Extra& extra = {})
{
    std::ofstream out(path);
    out.precision(9);
    out << "output " << output << '\n';
    out << "wpm " << kSpeed << '\n';
    out << "text " << (kText == kPauseText ? "pause" : "run") << '\n';
    auto known = [](double v) { return std::isnan(v) ? -1.0 : v; };  // -1 for a figure not taken
    out << "server " << known(extra.serverBuffer) << ' ' << known(extra.serverLatency) << '\n';
    out << "pause " << known(extra.pauseAt) << '\n';
    out << "start " << known(extra.startAt) << '\n';
    const char* const names[] = {"cpu_open", "cpu_sound", "cpu_idle"};
    for (int i = 0; i < 3; ++i)
        out << names[i] << ' ' << cpu[i] << ' ' << wall[i] << ' ' << wakes[i] << '\n';
    for (const auto& e : edges)
        out << "edge " << e.on << ' ' << e.stamp << ' ' << e.calledAt << ' ' << e.latency << '\n';
}

int sound(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const Options options = readOptions(argc, argv, 3);
    QApplication app(argc, argv);
    platform::SteadyClock clock;
    platform::QtEventPump pump(clock);
    const double cpuStart = cpuSeconds();
    auto output = platform::createLiveToneOutput(clock);
    if (options.band) {
        conditions::BandConditions band;
        band.noise.on = band.fading.on = band.statics.on = band.interference.on = true;
        band.interference.stations = 3;
        band.fading.rateHz = 1.0;
        band.statics.crashesPerMinute = 60.0;
        band.seed = 1;
        output->setMixer(conditions::MixerFactory(band));
    }
    EdgeLog log(*output, clock);
    TextSounding sounding(clock, pump, log);

    Extra extra;
    if (options.pause) {
        // Pause is clicked while the second mark sounds, as a user hearing it would; Cancel ends the pause.
        log.onEdge = [&](const EdgeLog::Edge& e) {
            if (log.edges.size() != 3)
                return;
            const double clickAt = e.stamp + e.latency + kPauseIntoMark;
            const auto ms = static_cast<int>(std::lround(platform::programToRealSeconds(clickAt - clock.now()) * 1000));
            QTimer::singleShot(std::max(ms, 0), Qt::PreciseTimer, &app, [&] {
                extra.pauseAt = clock.now();
                QTimer::singleShot(500, &app, [&] { sounding.textRun.CancelBitBtnClick(); });
                sounding.textRun.PauseBitBtnClick(sessions::RunView::Window::Main);
            });
        };
    }
    double soundEnd = 0, cpuSoundEnd = 0;
    long wakesStart = wakeUps(), wakesSoundEnd = 0;
    // The run starts from the event loop, as a menu command does; the idle time follows in the same loop.
    QTimer::singleShot(static_cast<int>(options.settle * 1000), &app, [&] {
        extra.startAt = clock.now();
        sounding.textRun.Text1Click();
        pump.waitUntil(log.edges.back().stamp + output->latency() + kTailSeconds * platform::kClockScale);
        soundEnd = clock.now();
        cpuSoundEnd = cpuSeconds();
        wakesSoundEnd = wakeUps();
        if (auto* server = dynamic_cast<platform::PulseToneOutput*>(output->device())) {
            const auto figures = server->serverFigures();
            extra.serverBuffer = figures.buffer;
            extra.serverLatency = figures.latency;
        }
        QTimer::singleShot(static_cast<int>(kIdleSeconds * 1000), &app, &QCoreApplication::quit);
    });
    app.exec();
    const double idleEnd = clock.now();
    const double cpu[3] = {log.cpuAtSecond - cpuStart, cpuSoundEnd - log.cpuAtSecond, cpuSeconds() - cpuSoundEnd};
    const double wall[3] = {platform::programToRealSeconds(log.secondAt),
                            platform::programToRealSeconds(soundEnd - log.secondAt),
                            platform::programToRealSeconds(idleEnd - soundEnd)};
    const long wakes[3] = {log.wakesAtSecond - wakesStart, wakesSoundEnd - log.wakesAtSecond,
                           wakeUps() - wakesSoundEnd};
    writeLog(argv[2], output->silent() ? "silent" : "device", cpu, wall, wakes, log.edges, extra);
    return 0;
}

// The same text rendered to a sound file, without real time: a recording with exact timing, on which the
// analysis must find no error.
int render(const char* wav, const char* logPath)
{
    platform::ManualClock clock;
    platform::InstantEventPump pump(clock);
    auto opened = platform::FileToneOutput::open(wav, clock);
    if (!opened.output) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    EdgeLog log(*opened.output, clock);
    TextSounding sounding(clock, pump, log);
    sounding.textRun.Text1Click();
    if (const std::string error = opened.output->finish(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double none[3] = {NAN, NAN, NAN};
    const long noWakes[3] = {0, 0, 0};
    writeLog(logPath, "file", none, none, noWakes, log.edges);
    return 0;
}

// The marks of the text as the text run sounds them, [real s] from the first mark's start.
struct Mark {
    double on, off;
};
std::vector<Mark> nominalMarks()
{
    const records::CodeAttributes a = timing();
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
    double cpu[3] = {}, wall[3] = {};  // start-up to the end of the first mark, sounding, idle
    long wakes[3] = {};                // the process's wake-ups (voluntary context switches) in each
    std::vector<EdgeLog::Edge> edges;
    Extra extra;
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
        else if (key == "wpm")
            words >> kSpeed;
        else if (key == "text") {
            std::string which;
            words >> which;
            kText = which == "pause" ? kPauseText : kRunText;
        } else if (key == "server")
            words >> s.extra.serverBuffer >> s.extra.serverLatency;
        else if (key == "pause")
            words >> s.extra.pauseAt;
        else if (key == "start")
            words >> s.extra.startAt;
        else if (key == "cpu_open" || key == "cpu_sound" || key == "cpu_idle") {
            const int i = key == "cpu_open" ? 0 : key == "cpu_sound" ? 1 : 2;
            words >> s.cpu[i] >> s.wall[i] >> s.wakes[i];
        } else if (key == "edge") {
            EdgeLog::Edge e{};
            words >> e.on >> e.stamp >> e.calledAt >> e.latency;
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
    int paired = 0;
    int missing = 0;  // nominal marks with no recorded one
    int extra = 0;    // recorded stretches of sound with no nominal mark: pieces of a split mark, stray sound
    int broken = 0;   // stretches whose keying is not one rise and one fall
    int dips = 0;     // marks whose body sags below 90 % of the peak
    double firstLengthMs = NAN;  // the first recorded mark, when it is the first nominal one
    bool firstWhole = false;
    std::vector<double> stampErrors;  // |recorded edge - (stamp + L)| less the median [ms]: the placement alone
    // [ms] from the start of the run to the first recorded tone's rise, read on the program clock through the
    // other edges (recorded less their median offset from stamp + L): with the device ready at the start
    // (--settle), how soon a key typed at idle is heard.
    double firstToneMs = NAN;
};

// Pairs recorded marks with nominal ones in order, so that lost, split and extra marks and a timeline that
// shifts (after an underrun) are told apart: the alignment with the least summed difference of lengths and
// of the spaces before them (capped: the mark before may be a piece of a split one), where leaving a mark
// unpaired costs a fixed price. A small, capped price on the distance from the nominal position settles
// ties between equal marks.
std::vector<int> align(const std::vector<Mark>& found, const std::vector<Mark>& nominal)
{
    constexpr double kUnpaired = 0.040;  // [s]
    constexpr double kSpaceCap = 0.020;  // [s]
    constexpr double kPlaceCap = 0.010;  // [s]
    const std::size_t n = nominal.size(), m = found.size();
    auto pairCost = [&](std::size_t k, std::size_t j) {
        double cost = std::abs((found[j].off - found[j].on) - (nominal[k].off - nominal[k].on));
        cost += std::min(kPlaceCap, 0.1 * std::abs(found[j].on - found[0].on - (nominal[k].on - nominal[0].on)));
        if (k > 0 && j > 0)
            cost +=
                std::min(kSpaceCap, std::abs((found[j].on - found[j - 1].off) - (nominal[k].on - nominal[k - 1].off)));
        return cost;
    };
    std::vector<std::vector<double>> cost(n + 1, std::vector<double>(m + 1, 0.0));
    for (std::size_t k = 0; k <= n; ++k) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (k == 0 || j == 0) {
                cost[k][j] = kUnpaired * static_cast<double>(k + j);
                continue;
            }
            cost[k][j] = std::min(
                {cost[k - 1][j] + kUnpaired, cost[k][j - 1] + kUnpaired, cost[k - 1][j - 1] + pairCost(k - 1, j - 1)});
        }
    }
    std::vector<int> match(n, -1);
    for (std::size_t k = n, j = m; k > 0 && j > 0;) {
        if (cost[k][j] == cost[k - 1][j - 1] + pairCost(k - 1, j - 1)) {
            match[k - 1] = static_cast<int>(j - 1);
            --k;
            --j;
        } else if (cost[k][j] == cost[k - 1][j] + kUnpaired) {
            --k;
        } else {
            --j;
        }
    }
    return match;
}

// Stretches of sound, found coarsely on the envelope, then their keying instants in the samples [s].
std::vector<Mark> recordedMarks(const std::vector<float>& samples, double rate, double frequency, RunResult& r)
{
    const std::vector<double> env = envelope(samples, rate, frequency);
    const double peak = *std::max_element(env.begin(), env.end());
    if (peak < 0.1 * platform::ToneRenderer::kDefaultPeak)
        return {};  // no tone at all
    const auto margin = static_cast<std::size_t>(0.010 * rate);
    std::vector<Mark> found;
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
            ++r.broken;
        }
        n = end;
    }
    return found;
}

// Compares one recording with the nominal marks.
RunResult analyse(const std::vector<float>& samples, double rate, const std::vector<Mark>& nominal,
                  const std::vector<EdgeLog::Edge>& edges, double startAt, bool list)
{
    RunResult r;
    const double frequency = engine::CodeEngine::PitchForFrequency(static_cast<std::uint16_t>(timing().FreqOfTone));
    const std::vector<Mark> found = recordedMarks(samples, rate, frequency, r);
    const std::vector<int> match = align(found, nominal);
    r.paired = static_cast<int>(std::count_if(match.begin(), match.end(), [](int j) { return j >= 0; }));
    r.missing = static_cast<int>(nominal.size()) - r.paired;
    r.extra = static_cast<int>(found.size()) - r.paired;
    for (std::size_t k = 0; k < nominal.size(); ++k) {
        if (match[k] < 0)
            continue;
        const Mark& f = found[static_cast<std::size_t>(match[k])];
        r.markErrors.push_back(std::abs((f.off - f.on) - (nominal[k].off - nominal[k].on)) * 1000);
        if (k + 1 < nominal.size() && match[k + 1] == match[k] + 1) {
            const Mark& g = found[static_cast<std::size_t>(match[k + 1])];
            r.spaceErrors.push_back(std::abs((g.on - f.off) - (nominal[k + 1].on - nominal[k].off)) * 1000);
        }
    }
    if (!found.empty() && match[0] == 0) {
        r.firstLengthMs = (found[0].off - found[0].on) * 1000;
        r.firstWhole = found[0].off - found[0].on >= nominal[0].off - nominal[0].on - kWholeTolerance &&
                       (found.size() < 2 || match.size() < 2 || match[1] == 1);
    }
    // Where each edge sounds against its stamp plus L, less the median; the first edge is left out, as it
    // waited for the device. L is the one the run ended with: the audio thread sets a schedule's L when it
    // takes the schedule's first edge, a moment after the log read it.
    std::vector<double> onDev(nominal.size(), NAN), offDev(nominal.size(), NAN);  // [ms]
    const double latency = edges.empty() ? 0.0 : edges.back().latency;
    auto placed = [latency](const EdgeLog::Edge& e) { return platform::programToRealSeconds(e.stamp + latency); };
    if (edges.size() == 2 * nominal.size()) {
        std::vector<double> offsets;
        for (std::size_t k = 0; k < nominal.size(); ++k) {
            if (match[k] < 0)
                continue;
            const Mark& f = found[static_cast<std::size_t>(match[k])];
            if (k > 0)
                offsets.push_back(onDev[k] = f.on - placed(edges[2 * k]));
            offsets.push_back(offDev[k] = f.off - placed(edges[2 * k + 1]));
        }
        std::sort(offsets.begin(), offsets.end());
        const double median = offsets.empty() ? NAN : offsets[offsets.size() / 2];
        if (match[0] == 0 && startAt >= 0)
            r.firstToneMs =
                (found[static_cast<std::size_t>(match[0])].on - median - platform::programToRealSeconds(startAt)) *
                1000;
        for (std::size_t k = 0; k < nominal.size(); ++k) {
            for (double* d : {&onDev[k], &offDev[k]}) {
                *d = (*d - median) * 1000;
                if (!std::isnan(*d))
                    r.stampErrors.push_back(std::abs(*d));
            }
        }
    }
    if (list) {
        const double origin = found.empty() ? 0.0 : found[0].on;
        for (std::size_t k = 0, j = 0; k < nominal.size() || j < found.size();) {
            const bool pairHere = k < nominal.size() && match[k] == static_cast<int>(j);
            const bool nominalAlone = k < nominal.size() && match[k] < 0;
            if (pairHere || !nominalAlone) {
                if (j >= found.size())
                    break;
                std::printf("    recorded %9.3f ms long %8.3f", (found[j].on - origin) * 1000,
                            (found[j].off - found[j].on) * 1000);
            } else {
                std::printf("    %37s", "(missing)");
            }
            if (pairHere || nominalAlone)
                std::printf("   nominal %9.3f long %8.3f   vs stamps %+8.3f %+8.3f\n", nominal[k].on * 1000,
                            (nominal[k].off - nominal[k].on) * 1000, onDev[k], offDev[k]);
            else
                std::printf("   (extra)\n");
            k += pairHere || nominalAlone ? 1 : 0;
            j += pairHere || !nominalAlone ? 1 : 0;
        }
    }
    return r;
}

// How the user-interface thread kept to the schedule: the edges whose stamp left the nominal chain (the
// schedule was re-based because the thread came later than the output allows), and for every edge how late
// the wait before it returned [real ms]: after the time the chain gives the edge, or after the edge before
// when that time had passed already (a fresh schedule starts behind the clock and catches up). The first
// edge is left out: it waits while the device opens. Also how much the output's L grew while the text
// sounded.
struct StampFigures {
    int rebased = -1;
    double latencyMs = NAN;  // L at the end of the first mark [real ms]
    double growthMs = NAN;   // L at the last edge less that
    std::vector<double> lateMs;
};
StampFigures stampFigures(const std::vector<EdgeLog::Edge>& edges, const std::vector<Mark>& nominal)
{
    StampFigures f;
    if (edges.size() != 2 * nominal.size())
        return f;
    f.rebased = 0;
    f.latencyMs = platform::programToRealSeconds(edges[1].latency) * 1000;
    f.growthMs = platform::programToRealSeconds(edges.back().latency - edges[1].latency) * 1000;
    auto nominalAt = [&](std::size_t i) { return i % 2 == 0 ? nominal[i / 2].on : nominal[i / 2].off; };
    for (std::size_t i = 2; i < edges.size(); ++i) {
        const double chained = platform::programToRealSeconds(edges[i - 1].stamp) + nominalAt(i) - nominalAt(i - 1);
        if (std::abs(platform::programToRealSeconds(edges[i].stamp) - chained) > 1e-5)
            ++f.rebased;
        const double due = std::max(chained, platform::programToRealSeconds(edges[i - 1].calledAt));
        f.lateMs.push_back((platform::programToRealSeconds(edges[i].calledAt) - due) * 1000);
    }
    return f;
}

void printQuantiles(const char* what, const Quantiles& q)
{
    std::printf("  %-52s p50 %6.3f  p99 %6.3f  max %7.3f  (n=%zu)\n", what, q.p50, q.p99, q.max, q.n);
}

// Pause runs: how long after the click the tone falls to half its level, against the second mark's start,
// which sounds at its stamp + L.
int analysePauses(int argc, char** argv)
{
    std::printf("Pause clicked %.0f ms into the second dash of \"%s\" at %d wpm\n", kPauseIntoMark * 1000,
                kText.c_str(), kSpeed);
    std::printf("run output | marks | second mark[ms] | Pause -> 50 %% of the fall[ms] | server buffer/latency[ms]\n");
    std::vector<double> delays;
    int failures = 0;
    const double frequency = engine::CodeEngine::PitchForFrequency(static_cast<std::uint16_t>(timing().FreqOfTone));
    for (int i = 2; i + 1 < argc; i += 2) {
        const Sounding s = readLog(argv[i]);
        double rate = 0;
        const std::vector<float> samples = readWav(argv[i + 1], rate);
        RunResult r;
        const std::vector<Mark> found =
            samples.empty() ? std::vector<Mark>{} : recordedMarks(samples, rate, frequency, r);
        if (found.size() != 2 || s.edges.size() < 3 || s.extra.pauseAt < 0) {
            std::printf("%3d  %zu marks recorded, %zu edges: not a clean pause run\n", i / 2, found.size(),
                        s.edges.size());
            ++failures;
            continue;
        }
        const EdgeLog::Edge& on = s.edges[2];
        const double silentAt = platform::programToRealSeconds(on.stamp + on.latency) + (found[1].off - found[1].on);
        const double delay = (silentAt - platform::programToRealSeconds(s.extra.pauseAt)) * 1000;
        delays.push_back(delay);
        std::printf("%3d %-6s | %5zu | %15.3f | %30.2f | %6.2f / %6.2f\n", i / 2, s.output.c_str(), found.size(),
                    (found[1].off - found[1].on) * 1000, delay, s.extra.serverBuffer * 1000,
                    s.extra.serverLatency * 1000);
    }
    printQuantiles("Pause -> silence [ms]", quantiles(delays));
    std::printf("runs that were not clean pause runs: %d of %d\n", failures, (argc - 2) / 2);
    return 0;
}

int analyseAll(int argc, char** argv)
{
    const bool list = std::strcmp(argv[2], "--list") == 0;
    if (list) {
        ++argv;
        --argc;
    }
    readLog(argv[2]);  // its speed and text
    if (kText == kPauseText)
        return analysePauses(argc, argv);
    const std::vector<Mark> nominal = nominalMarks();
    const records::CodeAttributes a = timing();
    std::printf("\"%s\" at %d wpm: dot %d ms, dash %d ms, element pause %d ms, character gap %d ms, word gap %d ms "
                "(program ms; real = x 1.0025), %zu marks\n",
                kText.c_str(), kSpeed, a.DurationOfDots, a.DurationOfDashes, a.PauseAfterDotsDashes,
                a.PauseBetweenCharacters, a.PauseBetweenWords, nominal.size());
    std::printf("run output  L[ms]   L+ | marks miss extra broken dips | first[ms] whole | mark err p50/p99/max "
                "| space err p50/p99/max | vs stamps p99/max | rebased wait-late | CPU%% open sound idle "
                "| wake/s sound idle | server buf/lat[ms]\n");
    std::vector<double> serverLatency, soundCpu, soundWakes, idleCpu, idleWakes, firstTones;
    std::vector<double> allMarks, allSpaces, allStamps, allLate, cleanMarks, cleanSpaces;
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
        const RunResult r = analyse(samples, rate, nominal, s.edges, s.extra.startAt, list);
        if (!std::isnan(r.firstToneMs) && s.wall[0] > 0)
            firstTones.push_back(r.firstToneMs);
        const StampFigures stamps = stampFigures(s.edges, nominal);
        const int rebased = stamps.rebased;
        const std::vector<double>& late = stamps.lateMs;
        const Quantiles m = quantiles(r.markErrors), sp = quantiles(r.spaceErrors), st = quantiles(r.stampErrors);
        const bool dropout = r.missing + r.extra + r.broken + r.dips > 0;
        auto collect = [&](std::vector<double>& all, std::vector<double>& clean, const std::vector<double>& part) {
            all.insert(all.end(), part.begin(), part.end());
            if (!dropout && rebased == 0)
                clean.insert(clean.end(), part.begin(), part.end());
        };
        collect(allMarks, cleanMarks, r.markErrors);
        collect(allSpaces, cleanSpaces, r.spaceErrors);
        allStamps.insert(allStamps.end(), r.stampErrors.begin(), r.stampErrors.end());
        allLate.insert(allLate.end(), late.begin(), late.end());
        std::printf("%3d %-6s %5.1f %4.1f | %5d %4d %5d %6d %4d | %9.3f %-5s | %5.3f %6.3f %7.3f | %5.3f %6.3f "
                    "%7.3f | %7.3f %7.3f | %7d %7.2f | %4.1f %5.2f %5.2f | %5.0f %5.0f | %5.1f %5.1f\n",
                    i / 2, s.output.c_str(), stamps.latencyMs, stamps.growthMs, r.paired, r.missing, r.extra, r.broken,
                    r.dips, r.firstLengthMs, r.firstWhole ? "yes" : "NO", m.p50, m.p99, m.max, sp.p50, sp.p99, sp.max,
                    st.p99, st.max, rebased, quantiles(late).max, 100 * s.cpu[0] / s.wall[0],
                    100 * s.cpu[1] / s.wall[1], 100 * s.cpu[2] / s.wall[2], static_cast<double>(s.wakes[1]) / s.wall[1],
                    static_cast<double>(s.wakes[2]) / s.wall[2], s.extra.serverBuffer * 1000,
                    s.extra.serverLatency * 1000);
        soundCpu.push_back(100 * s.cpu[1] / s.wall[1]);
        idleCpu.push_back(100 * s.cpu[2] / s.wall[2]);
        soundWakes.push_back(static_cast<double>(s.wakes[1]) / s.wall[1]);
        idleWakes.push_back(static_cast<double>(s.wakes[2]) / s.wall[2]);
        if (s.extra.serverLatency >= 0)
            serverLatency.push_back(s.extra.serverLatency * 1000);
        if (dropout || !r.firstWhole)
            ++failures;
    }
    std::printf("all runs [ms]:\n");
    printQuantiles("mark length error", quantiles(allMarks));
    printQuantiles("space length error", quantiles(allSpaces));
    printQuantiles("... runs without dropouts or re-based edges: marks", quantiles(cleanMarks));
    printQuantiles("... spaces", quantiles(cleanSpaces));
    printQuantiles("edge vs its stamp", quantiles(allStamps));
    printQuantiles("wait before an edge returned late", quantiles(allLate));
    printQuantiles("the server's reported stream latency", quantiles(serverLatency));
    printQuantiles("start of the run -> first tone heard (with --settle: key at idle)", quantiles(firstTones));
    std::printf("the program's own process:\n");
    printQuantiles("CPU while sounding [% of a core]", quantiles(soundCpu));
    printQuantiles("wake-ups per second while sounding", quantiles(soundWakes));
    printQuantiles("CPU idle after the run [% of a core]", quantiles(idleCpu));
    printQuantiles("wake-ups per second idle after the run", quantiles(idleWakes));
    std::printf("runs with a dropout or a broken first mark: %d of %d\n", failures, (argc - 2) / 2);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "sound") == 0)
        return sound(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "render") == 0) {
        readOptions(argc, argv, 4);
        return render(argv[2], argv[3]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "analyse") == 0)
        return analyseAll(argc, argv);
    std::fprintf(stderr, "usage: live_run sound LOG [--wpm N] [--settle SECONDS] [--pause]\n"
                         "       live_run render WAV LOG [--wpm N]\n"
                         "       live_run analyse [--list] LOG WAV [LOG WAV ...]\n");
    return 2;
}
