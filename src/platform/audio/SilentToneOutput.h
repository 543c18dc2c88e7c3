#pragma once

#include "platform/audio/OutputLatency.h"
#include "platform/audio/RealtimeToneOutput.h"
#include "platform/time/SteadyClock.h"
#include "platform/audio/ToneRenderer.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tavo::platform {

class ToneStream;

// The tone output of a machine without sound: the same renderer as a sound device, fed by a thread of its
// own that makes the samples at the pace a device would play them (paced by the monotonic clock) and
// discards them. The timing of the program is therefore the same with and without sound.
class SilentToneOutput : public RealtimeToneOutput {
public:
    // Sees every block of samples as it is made, on the sink's thread; `first` is the index of samples[0].
    using Monitor = std::function<void(std::int64_t first, const float* samples, std::size_t count)>;

    struct Options {
        double sampleRate = 48000.0;
        double riseSeconds = ToneRenderer::kDefaultRiseSeconds;
        std::optional<double> latency;  // L [program s]; by default just above what the pacing needs
        Monitor monitor;
    };

    explicit SilentToneOutput(const SteadyClock& clock) : SilentToneOutput(clock, Options{}) {}
    SilentToneOutput(const SteadyClock& clock, Options options);
    ~SilentToneOutput() override;
    SilentToneOutput(const SilentToneOutput&) = delete;
    SilentToneOutput& operator=(const SilentToneOutput&) = delete;

    void toneOn(double frequencyHz, double stamp) override;
    void toneOff(double stamp) override;
    void cut(double stamp) override;
    void setMixer(const SignalMixerFactory& make) override;
    double latency() const override { return plan_.latency; }
    double maxStampLag() const override { return plan_.maxStampLag; }
    bool steady() const override { return true; }
    bool healthy() override { return true; }

    // The sample position [samples] that is made for program time `programTime` (edges: stamp + latency()).
    double positionOf(double programTime) const;

private:
    void run();

    Options options_;
    std::unique_ptr<ToneStream> stream_;
    std::size_t block_;  // [samples] made per wake-up
    OutputLatency plan_;
    SteadyClock::Real::time_point firstPlays_;  // when sample 0 would play
    double origin_;                             // the same on the program clock

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tavo::platform
