#include "platform/audio/DeviceToneStream.h"

#include "platform/time/Clock.h"
#include "platform/audio/ToneRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

namespace {

LatencyPlanner::Settings plannerSettings(const DeviceToneStream::Settings& settings)
{
    LatencyPlanner::Settings s = settings.latency;
    if (settings.rewriteMargin)
        s.rewriteAhead = *settings.rewriteMargin;
    return s;
}

}  // namespace

DeviceToneStream::DeviceToneStream(const Settings& settings)
    : stream_(settings.sampleRate, settings.latency.rise,
              settings.rewriteMargin ? static_cast<std::size_t>(std::ceil(settings.rewritable * settings.sampleRate))
                                     : 0),
      mapping_(settings.mapping),
      planner_(plannerSettings(settings)),
      pauseAfter_(settings.pauseAfter),
      rewriteMargin_(settings.rewriteMargin),
      wakeBefore_(settings.wakeBefore * kClockScale)
{
}

void DeviceToneStream::toneOn(double frequencyHz, double stamp)
{
    post(frequencyHz, stamp);
    wake();
}

void DeviceToneStream::post(double frequency, double stamp)
{
    // An off or a cut is queued even while the device looks paused, without waking it: the audio thread may
    // be calling a pause off for a tone-on queued just before (pauseWhenIdle), and that tone must end. Only
    // one such edge is queued in a row, so that window commands at idle cannot fill the queue of a device
    // paused for hours; the ones after it would act on silence.
    if (frequency > 0.0) {
        quietQueued_ = false;
    } else if (paused()) {
        if (quietQueued_)
            return;
        quietQueued_ = true;
    }
    // A cut is no edge of a schedule: it leaves the start of the next to the tone that follows.
    const bool starts = frequency != ToneEdge::kCut && std::exchange(startsSchedule_, false);
    stream_.post({stamp, frequency, starts});
    // An edge that changes samples already written, or may by the time the device next asks, is taken at
    // once; the others wait for the device's next request.
    if (rewrites() && waker_ && phase_.load(std::memory_order_acquire) == Phase::Playing &&
        (frequency == ToneEdge::kCut || stamp + latency() < writtenEnd_.load(std::memory_order_acquire) + wakeBefore_))
        waker_();
}

bool DeviceToneStream::ready()
{
    wake();
    return steady() && phase_.load(std::memory_order_acquire) == Phase::Playing;
}

void DeviceToneStream::wake()
{
    // Always a read-modify-write, also where the phase stays as it is. The edge is queued before it, and the
    // audio thread marks a pause with one before it looks at the queue (pauseWhenIdle): whichever of the two
    // comes second in the phase's order sees the other's work, so no edge waits on a paused device.
    Phase seen = phase_.load(std::memory_order_relaxed);
    while (!phase_.compare_exchange_weak(seen, seen == Phase::Paused ? Phase::Waking : seen)) {
    }
    if (seen == Phase::Paused && waker_)
        waker_();
}

bool DeviceToneStream::pauseWhenIdle(double now)
{
    if (devicePaused_ || !idle_ || now - idleSince_ < pauseAfter_ || !steady())
        return false;
    Phase playing = Phase::Playing;
    if (!phase_.compare_exchange_strong(playing, Phase::Paused))
        return false;
    if (!stream_.idle()) {
        // An edge came meanwhile: the device plays on (a wake-up that saw the pause finds it playing).
        phase_.store(Phase::Playing);
        idle_ = false;
        return false;
    }
    devicePaused_ = true;
    return true;
}

bool DeviceToneStream::resume()
{
    if (!devicePaused_)
        return false;
    devicePaused_ = false;
    idle_ = false;
    silentSinceWake_ = true;
    mapping_.restart();
    // Also after a wake-up meant for a pause that was called off (the user-interface thread may not have seen
    // this pause): the stream is playing again once the mapping has anchored.
    phase_.store(Phase::Waking);
    return true;
}

double DeviceToneStream::place(const ToneEdge& edge)
{
    const bool silent = !stream_.renderer().sounding();
    if (edge.startsSchedule && silent) {
        planner_.scheduleStarts();
        mapping_.reanchor();
    } else if (edge.frequency > 0.0 && silent) {
        mapping_.correctInSpace(kClockScale / stream_.sampleRate());
    }
    return stream_.positionOf(edge.stamp + planner_.latency(), mapping_.origin());
}

std::int64_t DeviceToneStream::update(double now, std::optional<double> played, bool discontinuity, std::size_t frames)
{
    now_ = now;
    took_ = false;
    // A request that crossed the pause on its way: silence, and no reading of a clock that stands still.
    if (devicePaused_)
        return position();
    const bool wasSteady = steady_.load(std::memory_order_relaxed);
    if (played)
        mapping_.observe(now, now - *played * kClockScale, discontinuity);
    // Running dry in the silence after a wake-up (the device plays what it held before this thread is fully
    // awake) cut nothing: it is no reason for a longer buffer, and no notice.
    if (discontinuity && wasSteady && !silentSinceWake_)
        planner_.underrun(now);
    if (!mapping_.anchored())
        return position();
    // [samples] playing now, on the settled estimate rather than the single reading.
    const double playing = programToRealSeconds(now - mapping_.estimate()) * sampleRate();
    // The first sample an edge handed over after this one can still change: after the samples asked for now,
    // or, where written samples can be replaced, the margin ahead of playing.
    std::int64_t floor = position() + static_cast<std::int64_t>(frames);
    if (rewrites()) {
        const double margin = std::max(*rewriteMargin_, takenAhead_);
        stream_.settle(static_cast<std::int64_t>(std::ceil(playing + margin * sampleRate())));
        floor = settled();
    }
    planner_.observeLookahead((static_cast<double>(floor) - playing) / sampleRate(), now);
    if (!wasSteady) {
        planner_.scheduleStarts();
        steady_.store(true, std::memory_order_release);
    }
    if (phase_.load(std::memory_order_acquire) == Phase::Waking) {
        // Playing again with the mapping anchored anew (or a pause called off): the edges may come.
        planner_.scheduleStarts();
        phase_.store(Phase::Playing, std::memory_order_release);
    }
    took_ = true;
    const std::int64_t changed = stream_.take([this](const ToneEdge& e) { return place(e); });
    // The samples asked for now will be written without the edges handed over from here on: an edge that
    // falls among them must wake this thread.
    publishWrittenEnd(position() + static_cast<std::int64_t>(frames));
    return changed;
}

void DeviceToneStream::publishWrittenEnd(std::int64_t end)
{
    writtenEnd_.store(mapping_.origin() + static_cast<double>(end) / sampleRate() * kClockScale,
                      std::memory_order_release);
}

void DeviceToneStream::render(float* out, std::size_t frames)
{
    stream_.render(out, frames);
    if (!rewrites())
        stream_.settle(position());
    if (!took_)
        return;
    if (!stream_.idle()) {
        idle_ = false;
        silentSinceWake_ = false;
    } else if (!idle_) {
        idle_ = true;
        idleSince_ = now_;
    }
}

}  // namespace tavo::platform
