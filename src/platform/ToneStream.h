#pragma once

#include "platform/EdgeQueue.h"
#include "platform/ToneRenderer.h"

#include <cstddef>
#include <cstdint>

namespace tavo::platform {

// The path from stamped edges to samples that the real-time outputs share: the user-interface thread posts
// edges, the audio thread fills buffers and places every edge at the sample that plays at stamp + latency.
class ToneStream {
public:
    ToneStream(double sampleRate, double riseSeconds) : renderer_(sampleRate, riseSeconds) {}

    // User-interface thread. A frequency of 0 is an off. False when the audio thread has stopped draining.
    bool post(double frequency, double stamp) { return queue_.push({stamp, frequency}); }

    // Audio thread: the next `frames` samples. Sample n, counted from the stream's first, plays at program
    // time origin + n * kClockScale / rate; an edge is placed where stamp + latency falls.
    void fill(float* out, std::size_t frames, double origin, double latency);

    // Audio thread: the next `frames` samples without taking any edge (while the device's timing settles).
    void fillWithoutEdges(float* out, std::size_t frames) { renderer_.render(out, frames); }

    std::int64_t position() const { return renderer_.position(); }  // samples filled so far
    // Audio thread: silent with no edge placed ahead, so the latency can change without touching the rhythm.
    bool idle() const { return renderer_.idle(); }
    double sampleRate() const { return renderer_.sampleRate(); }
    double riseSeconds() const { return renderer_.riseSamples() / renderer_.sampleRate(); }
    // The sample position [samples] that plays at `programTime`.
    double positionOf(double programTime, double origin) const;

private:
    EdgeQueue queue_;
    ToneRenderer renderer_;
};

}  // namespace tavo::platform
