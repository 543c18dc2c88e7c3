#pragma once

#include "platform/EdgeQueue.h"
#include "platform/ToneRenderer.h"

#include <cstddef>
#include <cstdint>

namespace tavo::platform {

// The path from stamped edges to samples that the real-time outputs share: the user-interface thread posts
// edges, the audio thread fills buffers and places every edge at the sample its placement gives.
class ToneStream {
public:
    ToneStream(double sampleRate, double riseSeconds) : renderer_(sampleRate, riseSeconds) {}

    // User-interface thread. A frequency of 0 is an off, ToneEdge::kCut a cut. False when the audio thread has
    // stopped draining.
    bool post(const ToneEdge& edge) { return queue_.push(edge); }
    bool post(double frequency, double stamp) { return queue_.push({stamp, frequency, false}); }

    // Audio thread: the next `frames` samples. `place(edge)` gives the sample position [samples, counted from
    // the stream's first] of each edge as it is taken; it may look at the renderer (renderer()) to see what
    // is sounding. A cut is applied where it stands in the queue, without a position.
    template <typename Place>
    void fill(float* out, std::size_t frames, Place&& place)
    {
        // An edge stays queued while the renderer is full; it is taken on a later fill.
        while (renderer_.canAccept()) {
            const ToneEdge* edge = queue_.front();
            if (edge == nullptr)
                break;
            if (edge->frequency < 0.0) {
                renderer_.cut();
            } else {
                const double at = place(*edge);
                if (edge->frequency > 0.0)
                    renderer_.toneOn(edge->frequency, at);
                else
                    renderer_.toneOff(at);
            }
            queue_.pop();
        }
        renderer_.render(out, frames);
    }

    // Audio thread: sample n, counted from the stream's first, plays at program time
    // origin + n * kClockScale / rate; an edge is placed where stamp + latency falls.
    void fill(float* out, std::size_t frames, double origin, double latency)
    {
        fill(out, frames, [&](const ToneEdge& e) { return positionOf(e.stamp + latency, origin); });
    }

    // Audio thread: the next `frames` samples without taking any edge (while the device's timing settles).
    void fillWithoutEdges(float* out, std::size_t frames) { renderer_.render(out, frames); }

    const ToneRenderer& renderer() const { return renderer_; }  // audio thread
    std::int64_t position() const { return renderer_.position(); }  // samples filled so far
    // Audio thread: silent with nothing queued and no edge placed ahead.
    bool idle() const { return renderer_.idle() && queue_.front() == nullptr; }
    double sampleRate() const { return renderer_.sampleRate(); }
    double riseSeconds() const { return renderer_.riseSamples() / renderer_.sampleRate(); }
    // The sample position [samples] that plays at `programTime`.
    double positionOf(double programTime, double origin) const;

private:
    EdgeQueue queue_;
    ToneRenderer renderer_;
};

}  // namespace tavo::platform
