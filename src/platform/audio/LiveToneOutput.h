#pragma once

#include "platform/audio/OutputLatency.h"
#include "platform/audio/RealtimeToneOutput.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavo::platform {

class SteadyClock;
class SilentToneOutput;

struct LiveToneTiming {
    std::chrono::milliseconds ready{4000};  // a device that does not play steadily by then is given up
    std::chrono::milliseconds retry{3000};  // the least time between looks for a lost device
    // Where those spans are measured.
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// The tone output of the live program: the desktop's sound server, else the sound device, else the silent
// sink, switched only where a schedule starts and never with the user-interface thread waiting on a device.
//
// The device is opened on a thread of its own, so start-up goes on meanwhile, and its samples flow steadily
// only a moment later: until then ready() is false and a caller about to sound waits (dispatching events)
// at most a few seconds before the output gives up and runs silently. When no device opens the silent sink
// takes over with one notice. When a working device stops (the sound server killed or hung) the silent sink
// takes over at once, with one notice, so a run goes on with its timing intact; the next schedule that starts
// a while later looks for the device again and takes it back once it plays.
class LiveToneOutput : public ToneOutput {
public:
    // Opens the device, or gives nothing and says why. Runs on a thread of its own; must return in bounded time.
    using DeviceOpener = std::function<std::unique_ptr<RealtimeToneOutput>(std::string& whyNot)>;
    using Notice = std::function<void(const std::string&)>;

    using Timing = LiveToneTiming;

    // `clock` must outlive the output; `latency` [program s], when given, replaces the default L of every
    // output it uses.
    LiveToneOutput(const SteadyClock& clock, DeviceOpener openDevice, std::optional<double> latency, Notice notice,
                   Timing timing = {});
    ~LiveToneOutput() override;
    LiveToneOutput(const LiveToneOutput&) = delete;
    LiveToneOutput& operator=(const LiveToneOutput&) = delete;

    void toneOn(double frequencyHz, double stamp) override;
    void toneOff(double stamp) override;
    void cut(double stamp) override;
    void newSchedule() override;
    bool ready() override;
    // Given to the device in use, the silent sink and every device taken later; never to the keying output.
    void setMixer(const SignalMixerFactory& make) override;
    // The keying output is a live output of its own, opened with `openKeying` by the first use and closed after
    // the last; without an opener the keying goes through this output.
    void setKeyingOpener(DeviceOpener openKeying, Notice notice);
    void useKeying(bool use) override;
    ToneOutput& keying() override;
    double latency() const override;
    double maxStampLag() const override;

    // Blocks until the attempt to open a device has ended, opened or not, for at most `limit`; true when it has.
    // For callers with nothing else to do meanwhile; the program itself never waits here, it asks ready()
    // while dispatching events.
    bool waitForOpening(std::chrono::milliseconds limit);

    // True while the silent sink sounds in place of a device.
    bool silent() const;
    // The device in use, if any (for the benchmarks' reports).
    RealtimeToneOutput* device() const;

private:
    using Lock = std::unique_lock<std::mutex>;

    void startOpening(Lock& lock);
    void settle(Lock& lock);   // takes the opener's result, gives up a device that fails
    void dropStoppedDevice();  // a device in use that stopped: silence takes over, the device is looked for again
    void useSilence(const std::string& notice);
    void route(double frequency, double stamp);  // 0 Hz for off, ToneEdge::kCut for a cut

    const SteadyClock& clock_;
    DeviceOpener openDevice_;
    std::optional<double> requestedLatency_;
    Notice notice_;
    Timing timing_;
    OutputLatency provisional_;  // reported while no output is in use yet

    mutable std::mutex mutex_;
    ToneOutput* active_ = nullptr;                // the device or the silent sink; none while the first device opens
    std::unique_ptr<RealtimeToneOutput> device_;  // in use
    std::unique_ptr<SilentToneOutput> silent_;
    // An attempt to open a device: its thread, when it began, and what it gave.
    std::thread opener_;
    bool opening_ = false;
    bool openerDone_ = false;
    std::condition_variable openerFinished_;  // openerDone_ was set
    bool reopening_ = false;                  // looking again for a device that was lost
    std::chrono::steady_clock::time_point attemptStart_;
    std::unique_ptr<RealtimeToneOutput> candidate_;  // opened, waiting to play steadily
    std::string whyNot_;
    bool lost_ = false;  // a device that played has stopped
    bool on_ = false;    // the tone as the edges so far leave it, to carry over to the silent sink
    double frequency_ = 0.0;
    SignalMixerFactory mixer_;  // the band, for every output used
    // User-interface thread.
    DeviceOpener openKeying_;
    Notice keyingNotice_;
    int keyingUses_ = 0;
    std::unique_ptr<LiveToneOutput> keying_;  // while used
};

// The live tone output: the sound server through its own client library, else the default sound device
// through PortAudio, else silent (with one notice on stderr). TAVO_AUDIO_LATENCY_MS sets the latency L of text
// runs. Its keying output is a short-buffered stream of the sound server of its own, else the sound device
// opened once more.
std::unique_ptr<LiveToneOutput> createLiveToneOutput(const SteadyClock& clock);

}  // namespace tavo::platform
