#pragma once

#include "platform/LatencyPlanner.h"
#include "platform/PlaybackMapping.h"
#include "platform/ToneStream.h"

#include <atomic>
#include <cstddef>
#include <optional>

namespace tavo::platform {

// The part of a sound device output that does not depend on the sound library: edges in from the
// user-interface thread, samples out on the audio thread, each edge at the sample that plays at stamp + L.
//
// The audio thread hands over, with every buffer it fills, the program time and the device's playback
// position at that time. From these a PlaybackMapping keeps where sample 0 plays and a LatencyPlanner keeps
// L. Both change only where the rhythm allows: L and the mapping's origin when a schedule starts with
// nothing sounding, the origin by at most a sample inside a space (to follow the drift of the device's
// clock). Until the mapping has settled no edge is taken and steady() is false.
class DeviceToneStream {
public:
    struct Settings {
        double sampleRate = 48000.0;
        LatencyPlanner::Settings latency;
        PlaybackMapping::Settings mapping;
    };

    // The settings of a device that asks for samples every `period`, filling `buffer` ahead of playing (which
    // underruns may grow to `maxBuffer`) [real s]; `latency` [program s] when the user fixed L.
    static Settings settingsFor(double sampleRate, double period, double buffer, double maxBuffer,
                                std::optional<double> latency);

    explicit DeviceToneStream(const Settings& settings);

    // User-interface thread.
    void toneOn(double frequencyHz, double stamp) { post(frequencyHz, stamp); }
    void toneOff(double stamp) { post(0.0, stamp); }
    void cut() { stream_.post({0.0, ToneEdge::kCut, false}); }
    void newSchedule() { startsSchedule_ = true; }

    // Any thread.
    double latency() const { return planner_.latency(); }
    double maxStampLag() const { return planner_.maxStampLag(); }
    bool steady() const { return steady_.load(std::memory_order_acquire); }
    bool bufferGrown() const { return planner_.grown(); }
    double sampleRate() const { return stream_.sampleRate(); }
    double riseSeconds() const { return stream_.riseSeconds(); }

    // Audio thread: fills the next `frames` samples. `now` [program s] is read right before `played`, the
    // device's playback position then [real s of samples, counted from the stream's first]; no position when
    // the device gave none that can be trusted. `discontinuity`: the device reported an underrun.
    void render(float* out, std::size_t frames, double now, std::optional<double> played, bool discontinuity);
    // Audio thread.
    std::int64_t position() const { return stream_.position(); }  // samples filled so far
    double buffer() const { return planner_.buffer(); }           // [real s] the device buffer to ask for
    const PlaybackMapping& mapping() const { return mapping_; }

private:
    void post(double frequency, double stamp);
    double place(const ToneEdge& edge);

    ToneStream stream_;
    bool startsSchedule_ = true;  // user-interface thread
    // Audio thread.
    PlaybackMapping mapping_;
    LatencyPlanner planner_;
    std::atomic<bool> steady_{false};
};

}  // namespace tavo::platform
