#pragma once

#include "platform/OutputLatency.h"
#include "platform/RealtimeToneOutput.h"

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

// The tone output of the live program: the sound device when one works, the silent sink otherwise.
//
// The device is opened on a thread of its own, so start-up goes on meanwhile. A device's samples flow
// steadily only about a second after it starts; an edge that comes before that waits (sleeping, bounded)
// until they do. If the wait made its stamp too old to place, the edge gets the oldest stamp still placed
// exactly (now - maxStampLag()), the point from which the caller re-bases the edges that follow, so the
// first element still sounds whole.
// When no device opens, or it never becomes steady, or it stops later, the silent sink takes over with one
// notice and the program goes on with its timing intact; it never switches back.
class LiveToneOutput : public ToneOutput {
public:
    // Opens the device, or gives nothing and says why.
    using DeviceOpener = std::function<std::unique_ptr<RealtimeToneOutput>(std::string& whyNot)>;
    using Notice = std::function<void(const std::string&)>;

    // `clock` must outlive the output; `latency` [program s], when given, replaces the default L of both
    // the device and the silent sink.
    LiveToneOutput(const SteadyClock& clock, DeviceOpener openDevice, std::optional<double> latency, Notice notice);
    ~LiveToneOutput() override;
    LiveToneOutput(const LiveToneOutput&) = delete;
    LiveToneOutput& operator=(const LiveToneOutput&) = delete;

    void toneOn(double frequencyHz, double stamp) override;
    void toneOff(double stamp) override;
    double latency() const override;
    double maxStampLag() const override;

    // True once the silent sink has taken over.
    bool silent() const;

private:
    enum class State { Opening, Device, Silent };

    void route(double frequency, double stamp);  // 0 Hz for off
    bool settle(std::unique_lock<std::mutex>& lock);  // true when it had to wait
    void fallBack(const std::string& notice);

    const SteadyClock& clock_;
    std::optional<double> requestedLatency_;
    Notice notice_;
    OutputLatency provisional_;  // reported while the device is still opening

    mutable std::mutex mutex_;
    std::condition_variable decided_;
    State state_ = State::Opening;
    bool deviceSteady_ = false;
    std::unique_ptr<RealtimeToneOutput> device_;
    std::unique_ptr<SilentToneOutput> silent_;
    ToneOutput* active_ = nullptr;  // the device or the silent sink once decided
    bool on_ = false;  // the tone as the edges so far leave it, to carry over to the silent sink
    double frequency_ = 0.0;
    std::thread opener_;
};

// The live tone output on the default sound device through PortAudio, or silent where there is none
// (with one notice on stderr). TAVO_AUDIO_LATENCY_MS sets the latency L.
std::unique_ptr<LiveToneOutput> createLiveToneOutput(const SteadyClock& clock);

}  // namespace tavo::platform
