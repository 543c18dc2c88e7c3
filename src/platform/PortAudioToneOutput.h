#pragma once

#include "platform/OutputLatency.h"
#include "platform/PlaybackMapping.h"
#include "platform/RealtimeToneOutput.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavo::platform {

class SteadyClock;
class ToneStream;
struct PortAudioCallbacks;

// The tone on the default sound output through PortAudio: a mono float stream that is opened once and kept
// running, its callback rendering from the edges the user-interface thread posts. An edge sounds at the
// sample that plays at stamp + L, found through the stream's own report of when each buffer plays
// (PlaybackMapping). Samples flow steadily only about a second after the stream starts; until then no edge
// is taken and waitUntilSteady() says so.
//
// L is set when the stream becomes steady, from how far ahead of playing the callbacks are actually asked
// for samples (with PulseAudio behind ALSA, 130-160 ms where PortAudio reports 90 ms; callbacks come in
// bursts). Should the device later ask further ahead (PulseAudio raises its latency
// after an underrun), maxStampLag() shrinks at once so that the caller re-bases rather than hand over edges
// that can no longer be placed, and L grows to match at the next moment the tone is silent with nothing
// queued, where the change cannot bend the rhythm. An L set by the user stays as it is.
class PortAudioToneOutput : public RealtimeToneOutput {
public:
    // Opens and starts the stream; nothing, with the reason in `whyNot`, when there is no default output
    // device or it does not open. `latency` [program s] replaces the default L (see planLatency).
    static std::unique_ptr<PortAudioToneOutput> open(const SteadyClock& clock, std::optional<double> latency,
                                                     std::string& whyNot);
    ~PortAudioToneOutput() override;
    PortAudioToneOutput(const PortAudioToneOutput&) = delete;
    PortAudioToneOutput& operator=(const PortAudioToneOutput&) = delete;

    void toneOn(double frequencyHz, double stamp) override;
    void toneOff(double stamp) override;
    double latency() const override;
    double maxStampLag() const override;
    bool waitUntilSteady(std::chrono::milliseconds timeout) override;
    bool healthy() override;

private:
    friend struct PortAudioCallbacks;

    PortAudioToneOutput(const SteadyClock& clock, std::optional<double> latency);
    bool start(std::string& whyNot);
    // Audio thread. `now` [program s] and `dacDelay` [real s], how long until the buffer's first sample
    // plays, are read together.
    void render(float* out, std::size_t frames, double now, double dacDelay, bool underflow);
    void planFor(double lookahead);  // audio thread

    const SteadyClock& clock_;
    std::optional<double> requestedLatency_;
    std::unique_ptr<ToneStream> stream_;
    OutputLatency provisional_;   // from the reported latency, until the stream is steady
    double reportedDelay_ = 0.0;  // [real s] the stream's output latency, for reports without a DAC time
    // Audio thread only.
    PlaybackMapping mapping_;
    struct Callback {
        double at;         // [program s] when it came
        double bufferEnd;  // [real s of stream time] where its buffer ended
    };
    std::array<Callback, 16> recentCallbacks_{};  // the latest while the mapping settles
    std::size_t callbackCount_ = 0;
    double plannedLookahead_ = 0.0;  // [real s] what the present L allows for
    // Written by the audio thread once it is steady.
    std::atomic<double> latency_{0.0};         // L [program s]
    std::atomic<double> worstLookahead_{0.0};  // [real s] since the stream became steady
    bool initialized_ = false;
    void* handle_ = nullptr;  // the PaStream

    std::atomic<bool> steady_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::int64_t> lastCallback_{0};  // [steady_clock ticks]
    bool failed_ = false;
};

}  // namespace tavo::platform
