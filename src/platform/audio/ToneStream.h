#pragma once

#include "platform/audio/EdgeQueue.h"
#include "platform/audio/SignalMixer.h"
#include "platform/audio/ToneRenderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavo::platform {

// The path from stamped edges to samples that the real-time outputs share: the user-interface thread posts
// edges, the audio thread fills buffers and places every edge at the sample its placement gives.
//
// A device may let samples it was given be replaced until shortly before they play (a sound server does).
// Then the stream keeps the latest samples written, and a renderer where they may still change (settled()):
// an edge taken later than the samples it changes were written is rendered from there, and the samples that
// came out different are written again (rewriting). So a device can be written far ahead, with few wake-ups,
// and still sound a key or a Pause as soon as one that is written only just ahead. Samples written again
// are exactly those a renderer given every edge in time would have made.
class ToneStream {
public:
    // `rewritable` [samples]: how many of the latest samples written may be written again; 0 for a device that
    // plays what it was given (each edge is then taken before the samples it changes are written).
    ToneStream(double sampleRate, double riseSeconds, std::size_t rewritable = 0);

    // User-interface thread. A frequency of 0 is an off, ToneEdge::kCut a cut. False when the audio thread has
    // stopped draining.
    bool post(const ToneEdge& edge) { return queue_.push(edge); }
    bool post(double frequency, double stamp) { return queue_.push({stamp, frequency, false}); }
    // User-interface thread: the band the samples made from now on go through (nothing: the clean tone alone,
    // as without any). Taken by the audio thread at its next block.
    void setMixer(std::unique_ptr<SignalMixer> mixer) { mixer_.set(std::move(mixer)); }

    // Audio thread: the samples before `position` [samples] can no longer be written again (they play, or are
    // about to). Kept within what was written and what is kept of it; never moves back.
    void settle(std::int64_t position);
    // Audio thread: takes the queued edges, `place(edge)` giving each its sample position [samples, counted
    // from the stream's first]; it may look at the renderer (renderer()) to see what is sounding. A cut is
    // applied where it stands in the queue, without a position: the tone fades out from settled(). Returns
    // the first sample already written that the edges changed (position() when none): the samples from there
    // to position() are to be written again (written()).
    template <typename Place>
    std::int64_t take(Place&& place);
    // Audio thread: the samples [from, position()) as they stand now; from >= settled().
    void written(std::int64_t from, float* out) const;
    // Audio thread: the next `frames` samples, with the edges taken so far.
    void render(float* out, std::size_t frames);

    // Audio thread: takes the queued edges and fills the next `frames` samples, the edges placed by `place`
    // (for a device that plays what it was given: every sample is final once written).
    template <typename Place>
    void fill(float* out, std::size_t frames, Place&& place)
    {
        take(place);
        render(out, frames);
        settle(position());
    }
    // Audio thread: sample n, counted from the stream's first, plays at program time
    // origin + n * kClockScale / rate; an edge is placed where stamp + latency falls.
    void fill(float* out, std::size_t frames, double origin, double latency)
    {
        fill(out, frames, [&](const ToneEdge& e) { return positionOf(e.stamp + latency, origin); });
    }

    // Audio thread: the next `frames` samples without taking any edge (while the device's timing settles).
    void fillWithoutEdges(float* out, std::size_t frames)
    {
        render(out, frames);
        settle(position());
    }

    // Audio thread: the renderer holding every edge taken so far.
    const ToneRenderer& renderer() const { return history_.empty() ? ahead_ : settled_; }
    std::int64_t position() const { return ahead_.position(); }  // samples filled so far
    // The first sample that may be written again.
    std::int64_t settled() const { return history_.empty() ? position() : settled_.position(); }
    std::size_t rewritable() const { return history_.size(); }
    // Audio thread: silent with nothing queued and no edge placed ahead.
    bool idle() const { return ahead_.idle() && queue_.front() == nullptr; }
    double sampleRate() const { return ahead_.sampleRate(); }
    double riseSeconds() const { return ahead_.riseSamples() / ahead_.sampleRate(); }
    // The sample position [samples] that plays at `programTime`.
    double positionOf(double programTime, double origin) const;

private:
    std::int64_t renderAgain();  // ahead_ anew from settled_; the first sample that came out different

    EdgeQueue queue_;
    // At settled(), with every edge taken; unused where nothing is written again (ahead_ takes the edges).
    ToneRenderer settled_;
    ToneRenderer ahead_;          // at position()
    ToneRenderer again_;          // settled_ rendered again after an edge came (a member: it is too large for a stack)
    std::vector<float> history_;  // the latest samples written, sample n at n % size
    // The band: each sample's gain and what was added, kept beside history_ (written again as they were made),
    // for the samples from mixedFrom_ on; before it, and with no band ever, the samples are the tone's alone.
    MixerSlot mixer_;
    std::vector<float> gain_;
    std::vector<float> added_;
    std::int64_t mixedFrom_ = -1;  // none yet
};

template <typename Place>
std::int64_t ToneStream::take(Place&& place)
{
    ToneRenderer& taker = history_.empty() ? ahead_ : settled_;
    bool taken = false;
    // An edge stays queued while the renderer is full; it is taken on a later fill.
    while (taker.canAccept()) {
        const ToneEdge* edge = queue_.front();
        if (edge == nullptr)
            break;
        if (edge->frequency < 0.0) {
            taker.cut();
        } else {
            const double at = place(*edge);
            if (edge->frequency > 0.0)
                taker.toneOn(edge->frequency, at);
            else
                taker.toneOff(at);
        }
        queue_.pop();
        taken = true;
    }
    if (!taken || history_.empty())
        return position();
    if (settled() == position()) {
        ahead_ = settled_;  // nothing written may change
        return position();
    }
    return renderAgain();
}

}  // namespace tavo::platform
