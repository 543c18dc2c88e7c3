// How long after a key press in keyboard translation its first tone sounds (the 50 % point of its first rise),
// against the latency of the output device itself. Keys are posted to the main memo's event queue as a
// keyboard would deliver them, at idle and while an earlier character sounds, and go the program's whole way:
// the memo's key event, keyboard translation, the sender, the code engine and the tone output.
//
// Usage: keyboard_latency [silent|live] [KEYS] [GAP]   (default: silent 40)
//   GAP     idle keys only, GAP seconds apart (longer than the idle span after which the live output pauses
//           its stream, it measures the key that wakes the stream); without it idle keys come 0.6-0.7 s apart
//           and nested keys follow.
//   silent  the silent sink; its samples are kept and the first tone is found in them. The device latency
//           is how far ahead of playing the sink makes its samples (the end of each block).
//   live    the live tone output as the program opens it (the sound server); the first tone is where the
//           output places it (stamp + L, on the stream's own playback clock). The device latency is (a) the
//           stream's latency as the server reports it (all it was written ahead) and (b) how far ahead of
//           playing the output measures that an edge can still change its samples, with the time an edge may
//           take to reach the audio thread (L - maxStampLag - half a ramp).

#include "documents/DocumentView.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/audio/LiveToneOutput.h"
#include "platform/desktop/MemoEdit.h"
#include "platform/desktop/MessageBoxes.h"
#include "platform/audio/PulseToneOutput.h"
#include "platform/time/QtEventPump.h"
#include "platform/audio/SilentToneOutput.h"
#include "platform/time/SteadyClock.h"
#include "platform/audio/ToneRenderer.h"
#include "records/CharacterSelection.h"
#include "sessions/KeyboardTranslation.h"
#include "records/RunState.h"
#include "sessions/RunView.h"

#include "../tests/platform/audio/KeyingMeter.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace tavo;

namespace {

constexpr double kRequirementMargin = 5.0;                // [ms] allowed beyond the device's own latency
constexpr double kToMs = 1000.0 / platform::kClockScale;  // program seconds to real milliseconds

// The main window reduced to its memo; everything else keyboard translation sets is dropped.
class MemoOnlyView : public sessions::RunView, public documents::DocumentView {
public:
    platform::MemoEdit memo;
    int memoLineCount() const override { return memo.lineCount(); }
    std::vector<records::MemoLine> memoLines() const override
    {
        std::vector<records::MemoLine> out;
        for (auto& line : memo.linesWithWraps())
            out.push_back({std::move(line.text), line.continues});
        return out;
    }
    void appendMemoText(const QString& t) override { memo.appendText(t); }
    void addMemoText(const QString& t) override { memo.addLineText(t); }
    void clearMemo() override { memo.clearLines(); }
    QString memoWholeText() const override { return memo.wholeText(); }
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

// How far ahead of playing [real ms] an output is asked for samples, from what it allows for: L less the
// stamp lag it accepts less half a ramp.
double lookaheadOf(const platform::ToneOutput& out)
{
    return (out.latency() - out.maxStampLag()) * kToMs - platform::ToneRenderer::kDefaultRiseSeconds * 500.0;
}

// Passes every edge on and keeps, for the first tone-on after each key, its stamp, when it was made, and the
// latency and look-ahead the output had then.
class FirstToneTap : public platform::ToneOutput {
public:
    struct FirstTone {
        double keyAt;  // [program s] when the key was posted
        double madeAt;
        double stamp;
        double latency;
        double lookaheadMs;
        bool nested;  // typed while another character sounds
        bool silent;  // the live output had given up its device
    };
    FirstToneTap(platform::ToneOutput& out, const platform::Clock& clock, const platform::LiveToneOutput* live)
        : out_(out), clock_(clock), live_(live)
    {
    }
    void toneOn(double f, double stamp) override
    {
        const double at = clock_.now();
        out_.toneOn(f, stamp);
        if (armed_) {
            pending_.madeAt = at;
            pending_.stamp = stamp;
            pending_.latency = out_.latency();
            pending_.lookaheadMs = lookaheadOf(out_);
            pending_.silent = live_ != nullptr && live_->silent();
            tones.push_back(pending_);
            armed_ = false;
        }
    }
    void toneOff(double stamp) override { out_.toneOff(stamp); }
    void cut(double stamp) override { out_.cut(stamp); }
    void newSchedule() override { out_.newSchedule(); }
    bool ready() override { return out_.ready(); }
    double latency() const override { return out_.latency(); }
    double maxStampLag() const override { return out_.maxStampLag(); }
    void arm(double keyAt, bool nested)
    {
        pending_ = {keyAt, 0, 0, 0, 0, nested, false};
        armed_ = true;
    }
    std::vector<FirstTone> tones;

private:
    platform::ToneOutput& out_;
    const platform::Clock& clock_;
    const platform::LiveToneOutput* live_;
    FirstTone pending_{};
    bool armed_ = false;
};

// Every sample the silent sink makes, and how far ahead of playing it makes them.
struct SinkWatch {
    std::mutex mutex;
    std::vector<float> samples;
    std::vector<double> aheadMs;  // per block: play time of its last sample less the time it was made [real ms]
    double rate = 0.0;            // [samples per real second]
    double positionAtZero = NAN;  // [samples] the sample that plays at program time 0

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
    std::printf("  %-40s median %7.2f  p90 %7.2f  max %7.2f ms  (n=%zu)\n", what, s.median, s.p90, s.max, ms.size());
}

// The stream's latency as the sound server reports it [real ms], or NaN without a server.
double serverLatency(const platform::LiveToneOutput& live)
{
    auto* server = dynamic_cast<platform::PulseToneOutput*>(live.device());
    return server != nullptr ? server->serverFigures().latency * 1000.0 : NAN;
}

void postKey(QWidget& target, char key, bool nested, const platform::Clock& clock, FirstToneTap& tap)
{
    tap.arm(clock.now(), nested);
    QCoreApplication::postEvent(
        &target, new QKeyEvent(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QString(QChar::fromLatin1(key))));
}

// The requirement for each key against the device latency of its moment.
void verdict(const char* against, const std::vector<double>& deviceMs, const std::vector<double>& keyToTone)
{
    if (keyToTone.empty()) {
        std::printf("  against %s: no keys\n", against);
        return;
    }
    std::size_t within = 0;
    double worstExcess = -INFINITY;
    for (std::size_t i = 0; i < keyToTone.size(); ++i) {
        const double excess = keyToTone[i] - (deviceMs[i] + kRequirementMargin);
        within += excess <= 0 ? 1 : 0;
        worstExcess = std::max(worstExcess, excess);
    }
    const auto [low, high] = std::minmax_element(deviceMs.begin(), deviceMs.end());
    std::printf("  against %-40s (%.2f to %.2f ms): %s; %zu of %zu keys within, the latest %+.2f ms from the limit\n",
                against, *low, *high, within == keyToTone.size() ? "met" : "NOT met", within, keyToTone.size(),
                worstExcess);
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const bool useLive = argc > 1 && std::strcmp(argv[1], "live") == 0;
    const int keys = argc > 2 ? std::max(2, std::atoi(argv[2])) : 40;
    const double gap = argc > 3 ? std::atof(argv[3]) : 0.0;  // [real s] between idle keys; 0: the usual spacing

    QTemporaryDir scratchDir;  // keyboard translation writes its scratch file into the current directory
    QDir::setCurrent(scratchDir.path());

    platform::SteadyClock clock;
    platform::QtEventPump pump(clock);
    SinkWatch watch;
    std::unique_ptr<platform::SilentToneOutput> silent;
    std::unique_ptr<platform::LiveToneOutput> live;
    platform::ToneOutput* output = nullptr;
    double reportedMs = NAN;
    if (useLive) {
        live = platform::createLiveToneOutput(clock);
        live->newSchedule();
        while (!live->ready())
            QThread::msleep(5);
        reportedMs = serverLatency(*live);
        if (live->silent()) {
            std::fprintf(stderr, "no sound device\n");
            return 1;
        }
        output = live.get();
    } else {
        platform::SilentToneOutput::Options options;
        watch.rate = options.sampleRate;
        watch.samples.reserve(static_cast<std::size_t>(options.sampleRate * (2.0 * keys + 10)));
        options.monitor = [&](std::int64_t first, const float* s, std::size_t n) {
            std::lock_guard lock(watch.mutex);
            if (!std::isnan(watch.positionAtZero)) {
                const double playsAt = watch.timeOf(static_cast<double>(first) + static_cast<double>(n));
                watch.aheadMs.push_back((playsAt - clock.now()) * kToMs);
            }
            watch.samples.insert(watch.samples.end(), s, s + n);
        };
        std::lock_guard lock(watch.mutex);
        silent = std::make_unique<platform::SilentToneOutput>(clock, options);
        watch.positionAtZero = silent->positionOf(0.0);
        output = silent.get();
    }
    const double lookaheadAtStart = lookaheadOf(*output);

    FirstToneTap tap(*output, clock, live.get());
    records::CodeAttributes timing;  // start-up timing: dot 79 ms, dash 237 ms, element pause 79 ms
    records::RunState run;
    records::CharacterSelection selection;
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
    int step = 0;
    QTimer driver;
    driver.setTimerType(Qt::PreciseTimer);
    QObject::connect(&driver, &QTimer::timeout, &app, [&] {
        if (step < keys) {
            postKey(view.memo, 'e', false, clock, tap);
        } else if (step < 2 * keys && gap <= 0.0) {
            postKey(view.memo, 'o', false, clock, tap);  // 'o' counts as an idle key too
            QTimer::singleShot(250, Qt::PreciseTimer, &app, [&] { postKey(view.memo, 'e', true, clock, tap); });
        } else {
            driver.stop();
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
        }
        ++step;
        const int idleSpacing = gap > 0.0 ? static_cast<int>(gap * 1000) : 600;  // [real ms]
        driver.setInterval(step < keys ? idleSpacing + (step * 37) % 100 : 1300 + (step * 37) % 100);
    });
    driver.start(gap > 0.0 ? static_cast<int>(gap * 1000) : 1000);
    app.exec();

    // The 50 % points of the silent sink's rises, as program times.
    std::vector<double> rises;
    if (silent) {
        std::lock_guard lock(watch.mutex);
        const double pitch = engine::CodeEngine::PitchForFrequency(static_cast<std::uint16_t>(timing.FreqOfTone));
        for (const auto& e : test::findKeying(watch.samples, watch.rate, pitch, platform::ToneRenderer::kDefaultPeak)) {
            if (e.rising)
                rises.push_back(watch.timeOf(e.position));
        }
    }

    std::printf("output: %s\n", useLive ? "live tone output, as the program opens it" : "silent sink");
    std::printf("  tone output L %.2f ms, maxStampLag %.2f ms\n", output->latency() * kToMs,
                output->maxStampLag() * kToMs);
    double deviceMs = NAN;
    if (silent) {
        std::lock_guard lock(watch.mutex);
        deviceMs = stats(watch.aheadMs).median;
        std::printf("  device latency: samples made ahead of playing (block end), median %.2f ms, max %.2f ms\n",
                    deviceMs, stats(watch.aheadMs).max);
    } else if (live->silent()) {
        std::printf("  the device was given up during the run; (a) the server reported %.2f ms; (b) the output "
                    "measured a look-ahead of %.2f ms when it became steady\n",
                    reportedMs, lookaheadAtStart);
    } else {
        reportedMs = serverLatency(*live);
        std::printf("  device latency: (a) the server reports %.2f ms; (b) the output measures a look-ahead of %.2f ms "
                    "(%.2f ms when it became steady)\n",
                    reportedMs, lookaheadOf(*output), lookaheadAtStart);
    }

    std::vector<double> allKeyToTone, reported, lookahead;
    std::size_t afterFallback = 0;
    for (const bool nested : {false, true}) {
        std::vector<double> handled, keyToTone;
        for (const auto& t : tap.tones) {
            if (t.nested != nested)
                continue;
            if (t.silent) {
                ++afterFallback;
                continue;
            }
            handled.push_back((t.madeAt - t.keyAt) * kToMs);
            double tone = t.stamp + t.latency;  // where the output places the 50 % point
            if (silent) {
                const auto it = std::lower_bound(rises.begin(), rises.end(), t.keyAt);
                tone = it != rises.end() ? *it : NAN;
            }
            keyToTone.push_back((tone - t.keyAt) * kToMs);
            reported.push_back(reportedMs);
            lookahead.push_back(silent ? deviceMs : t.lookaheadMs);
        }
        std::printf("%s\n", nested ? "keys typed while a character sounds" : "keys typed at idle");
        print("key -> engine makes the first edge", handled);
        print(silent ? "key -> 50 % point found in the samples" : "key -> 50 % point (stamp + L)", keyToTone);
        allKeyToTone.insert(allKeyToTone.end(), keyToTone.begin(), keyToTone.end());
    }
    if (afterFallback > 0)
        std::printf("%zu keys left out: the live output had given up the device and sounded them silently\n",
                    afterFallback);
    std::printf("requirement: the first tone no later than the device latency + %.0f ms after the key\n",
                kRequirementMargin);
    if (silent) {
        verdict("the silent sink's look-ahead", lookahead, allKeyToTone);
    } else {
        verdict("(a) the latency the server reports", reported, allKeyToTone);
        verdict("(b) the look-ahead the output measures", lookahead, allKeyToTone);
    }
    return 0;
}
