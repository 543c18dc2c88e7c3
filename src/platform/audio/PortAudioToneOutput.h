#pragma once

#include "platform/audio/DeviceToneStream.h"
#include "platform/audio/RealtimeToneOutput.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavo::platform {

class SteadyClock;
struct PortAudioCallbacks;

// The tone on the default sound device through PortAudio, for machines without a sound server: a mono float
// stream that is opened once and kept running, its callback rendering from the edges the user-interface
// thread posts. An edge sounds at the sample that plays at stamp + L, found through the stream's own report
// of when each buffer plays (DeviceToneStream). Samples flow steadily only about a second after the stream
// starts; until then steady() is false.
class PortAudioToneOutput : public RealtimeToneOutput {
public:
    // Opens and starts the stream; nothing, with the reason in `whyNot`, when there is no default output
    // device or it does not open. `latency` [program s] replaces the planned L.
    static std::unique_ptr<PortAudioToneOutput> open(const SteadyClock& clock, std::optional<double> latency,
                                                     std::string& whyNot);
    ~PortAudioToneOutput() override;
    PortAudioToneOutput(const PortAudioToneOutput&) = delete;
    PortAudioToneOutput& operator=(const PortAudioToneOutput&) = delete;

    void toneOn(double frequencyHz, double stamp) override { stream_->toneOn(frequencyHz, stamp); }
    void toneOff(double stamp) override { stream_->toneOff(stamp); }
    void cut(double) override { stream_->cut(); }
    void newSchedule() override { stream_->newSchedule(); }
    void setMixer(const SignalMixerFactory& make) override
    {
        if (stream_)
            stream_->setMixer(make);
    }
    double latency() const override { return stream_->latency(); }
    double maxStampLag() const override { return stream_->maxStampLag(); }
    bool steady() const override { return stream_ && stream_->steady(); }
    bool healthy() override;

private:
    friend struct PortAudioCallbacks;

    PortAudioToneOutput(const SteadyClock& clock, std::optional<double> latency);
    bool start(std::string& whyNot);

    const SteadyClock& clock_;
    std::optional<double> requestedLatency_;
    std::unique_ptr<DeviceToneStream> stream_;
    double reportedDelay_ = 0.0;  // [real s] the stream's output latency, for reports without a DAC time
    bool initialized_ = false;
    void* handle_ = nullptr;  // the PaStream

    std::atomic<bool> finished_{false};
    std::atomic<std::int64_t> lastCallback_{0};  // [steady_clock ticks]
    bool failed_ = false;
};

}  // namespace tavo::platform
