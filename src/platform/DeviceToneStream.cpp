/*
 * Turns tone edges from the user-interface thread into device samples on the audio thread. post()
 * queues each edge in the ToneStream, and render() feeds each buffer's clock reading to the
 * PlaybackMapping and the LatencyPlanner. It then has the stream fill samples, calling place() to
 * turn each edge's stamp into a sample position. The mapping must be anchored before any edge is
 * placed, and steady_ is published only from render().
 */
#include "platform/DeviceToneStream.h"

#include "platform/Clock.h"
#include "platform/ToneRenderer.h"

namespace tavo::platform {

DeviceToneStream::Settings DeviceToneStream::settingsFor(double sampleRate, double period, double buffer,
                                                         double maxBuffer, std::optional<double> latency)
{
    Settings s;
    s.sampleRate = sampleRate;
    s.latency.rise = ToneRenderer::kDefaultRiseSeconds;
    s.latency.period = period;
    s.latency.requested = latency;
    s.latency.buffer = buffer;
    s.latency.maxBuffer = maxBuffer;
    return s;
}

DeviceToneStream::DeviceToneStream(const Settings& settings)
    : stream_(settings.sampleRate, settings.latency.rise), mapping_(settings.mapping), planner_(settings.latency)
{
}

void DeviceToneStream::post(double frequency, double stamp)
{
    // Only the first edge after newSchedule() carries the flag; clearing it here leaves every
    // later edge unflagged until the next newSchedule().
    stream_.post({stamp, frequency, startsSchedule_});
    startsSchedule_ = false;
}

double DeviceToneStream::place(const ToneEdge& edge)
{
    // L and the origin are moved only while no tone sounds, so a sounding tone is never shifted or
    // cut by the change.
    const bool silent = !stream_.renderer().sounding();
    if (edge.startsSchedule && silent) {
        planner_.scheduleStarts();
        mapping_.reanchor();
    } else if (edge.frequency > 0.0 && silent) {
        // A tone-on edge inside a space may nudge the origin toward the device clock by at most
        // one sample: 1/48000 real s at 48 kHz, scaled to program seconds.
        mapping_.correctInSpace(kClockScale / stream_.sampleRate());
    }
    return stream_.positionOf(edge.stamp + planner_.latency(), mapping_.origin());
}

void DeviceToneStream::render(float* out, std::size_t frames, double now, std::optional<double> played,
                              bool discontinuity)
{
    const bool wasSteady = steady_.load(std::memory_order_relaxed);
    // The device position is converted from real to program seconds, so now minus it is the
    // program time at which sample 0 played.
    if (played)
        mapping_.observe(now, now - *played * kClockScale, discontinuity);
    // wasSteady is read before this buffer, so underruns reported while the stream is still
    // settling never grow the buffer.
    if (discontinuity && wasSteady)
        planner_.underrun(now);
    if (!mapping_.anchored()) {
        stream_.fillWithoutEdges(out, frames);
        return;
    }
    // How far ahead of playing this buffer ends, on the settled estimate rather than the single reading.
    const double end = static_cast<double>(stream_.position() + static_cast<std::int64_t>(frames)) / sampleRate();
    // Example at 48 kHz: position 4800 plus 480 frames ends at 0.11 s; if the estimate says 0.02 s
    // have played, the lookahead is 0.09 s.
    planner_.observeLookahead(end - programToRealSeconds(now - mapping_.estimate()), now);
    if (!wasSteady) {
        planner_.scheduleStarts();
        // Release pairs with the acquire in steady(), so another thread that sees true also sees
        // the latency just planned.
        steady_.store(true, std::memory_order_release);
    }
    stream_.fill(out, frames, [this](const ToneEdge& e) { return place(e); });
}

}  // namespace tavo::platform
