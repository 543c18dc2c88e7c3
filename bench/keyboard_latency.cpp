// How long after a key press in keyboard translation its first tone starts, against the latency of the
// output device itself. Keys are posted to the main memo's event queue as a keyboard would deliver them, at
// idle and while an earlier character sounds, and go the program's whole way: the memo's key event, keyboard
// translation, the sender, the code engine and the tone output.
//
// Usage: keyboard_latency [silent|portaudio] [KEYS]   (default: silent 40)
//   silent     the silent sink; its samples are watched, so the first tone is measured where it is rendered
//   portaudio  the default sound device (PulseAudio through ALSA); the first tone is where the output places
//              the edge (stamp + L) and the device latency is what PortAudio reports for the same stream

#include "documents/DocumentView.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/Cp1252.h"
#include "platform/MemoEdit.h"
#include "platform/MessageBoxes.h"
#include "platform/PortAudioToneOutput.h"
#include "platform/QtEventPump.h"
#include "platform/SilentToneOutput.h"
#include "platform/SteadyClock.h"
#include "platform/ToneRenderer.h"
#include "selection/CharacterSelection.h"
#include "sessions/KeyboardTranslation.h"
#include "sessions/RunState.h"
#include "sessions/RunView.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace tavo;

namespace {

constexpr double kRequirementMargin = 5.0;  // [ms] allowed beyond the device's own latency

// The main window reduced to its memo; everything else keyboard translation sets is dropped.
class MemoOnlyView : public sessions::RunView, public documents::DocumentView {
public:
    platform::MemoEdit memo;
    int memoLineCount() const override { return memo.lineCount(); }
    std::string memoLine(int i) const override { return memo.line(i); }
    void replaceMemoLine(int i, const std::string& t) override { memo.replaceLine(i, t); }
    void addMemoLine(const std::string& t) override { memo.addLine(t); }
    void clearMemo() override { memo.clearLines(); }
    QString memoText(int i) const override { return platform::toQString(memo.line(i)); }
    void replaceMemoText(int i, const QString& t) override { memo.replaceLine(i, platform::fromQString(t)); }
    void addMemoText(const QString& t) override { memo.addLine(platform::fromQString(t)); }
    QString memoWholeText() const override { return memo.toPlainText(); }
    bool memoModified() const override { return memo.modified(); }
    void setMemoModified(bool m) override { memo.setModified(m); }
    void setMemoVisible(bool v) override { memo.setVisible(v); }
    bool memoEnabled() const override { return memo.isEnabled(); }
    void setMemoEnabled(bool e) override { memo.setEnabled(e); }
    void focusMemo() override { memo.setFocus(); }
    void focusMemoAtStart() override
    {
        memo.setCaretPosition(0);
        memo.setFocus();
    }
    void setWindowCaption(const QString&) override {}
    void closeMainWindow() override {}
    void setCaption(const std::string&) override {}
    void setBlankPanelVisible(bool) override {}
    bool buttonEnabled(Window, Button) const override { return false; }
    void setButtonEnabled(Window, Button, bool) override {}
    void setStartHint(Window, const std::string&) override {}
    void setMenuEnabled(Menu, bool) override {}
    bool copyWindowVisible() const override { return false; }
    void showCopyWindow() override {}
    void clearCopyMemo() override {}
    void focusCopyMemoAtStart() override {}
    void focusCopyMemo() override {}
};

class PrintedBoxes : public platform::MessageBoxes {
public:
    void error(const std::string& t, int) override { std::fprintf(stderr, "error: %s\n", t.c_str()); }
    void information(const std::string& t, int) override { std::fprintf(stderr, "information: %s\n", t.c_str()); }
    platform::Answer confirm(const std::string&, int) override { return platform::Answer::Cancel; }
    void beep() override {}
};

// Passes every edge on and keeps the stamp of the first tone-on after each key.
class StampTap : public platform::ToneOutput {
public:
    explicit StampTap(platform::ToneOutput& out) : out_(out) {}
    void toneOn(double f, double stamp) override
    {
        if (armed_) {
            firstOnStamps.push_back(stamp);
            armed_ = false;
        }
        out_.toneOn(f, stamp);
    }
    void toneOff(double stamp) override { out_.toneOff(stamp); }
    double latency() const override { return out_.latency(); }
    double maxStampLag() const override { return out_.maxStampLag(); }
    void arm() { armed_ = true; }
    std::vector<double> firstOnStamps;

private:
    platform::ToneOutput& out_;
    bool armed_ = false;
};

// Where the silent sink's samples turn from silence to sound, and how far ahead of playing it makes them.
struct SinkWatch {
    std::mutex mutex;
    std::vector<std::int64_t> onsets;  // [samples]
    std::vector<double> aheadMs;       // per block: play time of its first sample less the time it was made
    bool sounding = false;
    double rate = 0.0;             // [samples per real second]
    double positionAtZero = NAN;   // [samples] the sample that plays at program time 0

    double timeOf(double position) const  // [program s] when sample `position` plays
    {
        return (position - positionAtZero) / rate * platform::kClockScale;
    }
};

struct Stats {
    double median, p90, max;
};
Stats stats(std::vector<double> v)
{
    if (v.empty())
        return {NAN, NAN, NAN};
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[static_cast<std::size_t>(std::lround(q * static_cast<double>(v.size() - 1)))]; };
    return {at(0.5), at(0.9), v.back()};
}
void print(const char* what, const std::vector<double>& ms)
{
    const Stats s = stats(ms);
    std::printf("  %-44s median %7.2f  p90 %7.2f  max %7.2f ms  (n=%zu)\n", what, s.median, s.p90, s.max, ms.size());
}

// The output latency PortAudio reports for the stream the tone output opens (default device, mono float,
// 48 kHz, 10 ms periods, 100 ms suggested).
double portAudioReportedLatency()
{
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    double reported = NAN;
    if (Pa_Initialize() == paNoError) {
        PaStreamParameters p{};
        p.device = Pa_GetDefaultOutputDevice();
        p.channelCount = 1;
        p.sampleFormat = paFloat32;
        p.suggestedLatency = 0.100;
        PaStream* s = nullptr;
        if (p.device != paNoDevice &&
            Pa_OpenStream(&s, nullptr, &p, 48000, 480, paClipOff, nullptr, nullptr) == paNoError) {
            reported = Pa_GetStreamInfo(s)->outputLatency;
            Pa_CloseStream(s);
        }
        Pa_Terminate();
    }
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(null);
    return reported * 1000.0;
}

void postKey(QWidget& target, char key, std::vector<double>& keyTimes, const platform::Clock& clock, StampTap& tap)
{
    const QString text(QChar::fromLatin1(key));
    keyTimes.push_back(clock.now());
    tap.arm();
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, text));
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const bool usePortAudio = argc > 1 && std::strcmp(argv[1], "portaudio") == 0;
    const int keys = argc > 2 ? std::max(2, std::atoi(argv[2])) : 40;

    QTemporaryDir scratchDir;  // keyboard translation writes its scratch file into the current directory
    QDir::setCurrent(scratchDir.path());

    platform::SteadyClock clock;
    platform::QtEventPump pump(clock);
    SinkWatch watch;
    std::unique_ptr<platform::SilentToneOutput> silent;
    std::unique_ptr<platform::PortAudioToneOutput> device;
    platform::ToneOutput* output = nullptr;
    double deviceLatencyMs = NAN;
    if (usePortAudio) {
        deviceLatencyMs = portAudioReportedLatency();
        std::string whyNot;
        device = platform::PortAudioToneOutput::open(clock, std::nullopt, whyNot);
        if (!device || !device->waitUntilSteady(std::chrono::seconds(5))) {
            std::fprintf(stderr, "no sound device: %s\n", whyNot.c_str());
            return 1;
        }
        output = device.get();
    } else {
        platform::SilentToneOutput::Options options;
        watch.rate = options.sampleRate;
        options.monitor = [&](std::int64_t first, const float* s, std::size_t n) {
            std::lock_guard lock(watch.mutex);
            if (!std::isnan(watch.positionAtZero)) {
                const double playsAt = watch.timeOf(static_cast<double>(first));
                watch.aheadMs.push_back((playsAt - clock.now()) / platform::kClockScale * 1000.0);
            }
            for (std::size_t i = 0; i < n; ++i) {
                const bool on = s[i] != 0.0f;
                if (on && !watch.sounding)
                    watch.onsets.push_back(first + static_cast<std::int64_t>(i));
                watch.sounding = on;
            }
        };
        std::lock_guard lock(watch.mutex);
        silent = std::make_unique<platform::SilentToneOutput>(clock, options);
        watch.positionAtZero = silent->positionOf(0.0);
        output = silent.get();
    }

    StampTap tap(*output);
    engine::CodeAttributes timing;  // start-up timing: dot 79 ms, dash 237 ms, element pause 79 ms
    sessions::RunState run;
    selection::CharacterSelection selection;
    engine::CodeEngine engine(clock, pump, tap, timing);
    engine::CharacterSender sender(engine, run, selection);
    MemoOnlyView view;
    PrintedBoxes boxes;
    sessions::KeyboardTranslation keyboard(view, view, run, selection, sender, boxes);
    view.memo.setKeyPressHandler([&](char c) { keyboard.Memo1KeyPress(c); });
    view.memo.resize(400, 300);
    view.memo.show();
    keyboard.Keyboard1Click();

    // Idle keys: an 'e' (158 ms of sound) every 600 ms plus a varying offset, so keys fall anywhere in the
    // output's period. Nested keys: an 'e' typed 250 ms into an 'o', in the pause after its first dash.
    std::vector<double> idleKeyTimes, nestedKeyTimes;
    std::vector<std::size_t> nestedIndex;  // which tap stamps belong to nested keys
    int step = 0;
    QTimer driver;
    driver.setTimerType(Qt::PreciseTimer);
    QObject::connect(&driver, &QTimer::timeout, &app, [&] {
        if (step < keys) {
            postKey(view.memo, 'e', idleKeyTimes, clock, tap);
        } else if (step < 2 * keys) {
            postKey(view.memo, 'o', idleKeyTimes, clock, tap);  // 'o' counts as an idle key too
            QTimer::singleShot(250, Qt::PreciseTimer, &app, [&] {
                nestedIndex.push_back(tap.firstOnStamps.size());
                postKey(view.memo, 'e', nestedKeyTimes, clock, tap);
            });
        } else {
            driver.stop();
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
        }
        ++step;
        driver.setInterval(step < keys ? 600 + (step * 37) % 100 : 1300 + (step * 37) % 100);
    });
    driver.start(1000);  // the output has settled by then
    app.exec();

    // Split the first tone-on stamps between idle and nested keys, in the order they came.
    std::vector<double> idleStamps, nestedStamps;
    for (std::size_t i = 0; i < tap.firstOnStamps.size(); ++i) {
        const bool nested = std::find(nestedIndex.begin(), nestedIndex.end(), i) != nestedIndex.end();
        (nested ? nestedStamps : idleStamps).push_back(tap.firstOnStamps[i]);
    }
    const double L = output->latency();
    const double toMs = 1000.0 / platform::kClockScale;  // program seconds to real milliseconds
    auto report = [&](const char* title, const std::vector<double>& keyTimes, const std::vector<double>& stamps) {
        std::vector<double> handled, placed, rendered;
        for (std::size_t i = 0; i < std::min(keyTimes.size(), stamps.size()); ++i) {
            handled.push_back((stamps[i] - keyTimes[i]) * toMs);
            placed.push_back((stamps[i] + L - keyTimes[i]) * toMs);
            if (silent) {
                std::lock_guard lock(watch.mutex);
                // The ramp begins half a rise before the instant, or later when the edge came too late.
                const double riseSamples = platform::ToneRenderer::kDefaultRiseSeconds * watch.rate;
                const double from = silent->positionOf(stamps[i] + L) - riseSamples;
                const auto it = std::lower_bound(watch.onsets.begin(), watch.onsets.end(),
                                                 static_cast<std::int64_t>(std::floor(from)));
                if (it != watch.onsets.end())
                    rendered.push_back((watch.timeOf(static_cast<double>(*it)) - keyTimes[i]) * toMs);
            }
        }
        std::printf("%s\n", title);
        print("key -> engine stamps its first edge", handled);
        print("key -> keying instant (stamp + L, 50 % point)", placed);
        if (!rendered.empty())
            print("key -> first non-zero sample rendered", rendered);
        return stats(placed);
    };

    if (silent) {
        std::lock_guard lock(watch.mutex);
        deviceLatencyMs = stats(watch.aheadMs).median;
    }
    std::printf("output: %s\n", usePortAudio ? "PortAudio, default device" : "silent sink");
    std::printf("  device latency (%s)  %.2f ms\n",
                usePortAudio ? "PortAudio's outputLatency" : "samples made ahead of playing", deviceLatencyMs);
    std::printf("  tone output L %.2f ms, maxStampLag %.2f ms\n", L * toMs, output->maxStampLag() * toMs);
    const Stats idle = report("keys typed at idle", idleKeyTimes, idleStamps);
    const Stats nested = report("keys typed while a character sounds", nestedKeyTimes, nestedStamps);
    const double limit = deviceLatencyMs + kRequirementMargin;
    const double worst = std::max(idle.max, nested.max);
    std::printf("requirement: first tone no later than device latency + %.0f ms = %.2f ms: %s (worst %.2f ms)\n",
                kRequirementMargin, limit, worst <= limit ? "met" : "NOT met", worst);
    return 0;
}
