/*
 * Plans the latency L from the device's period and buffer, the rise and the worst lookahead seen.
 * Lookahead readings and underruns raise needed_ on the audio thread, but latency_ changes only in
 * scheduleStarts().
 */
#include "platform/LatencyPlanner.h"

#include "platform/Clock.h"

#include <algorithm>

namespace tavo::platform {

LatencyPlanner::LatencyPlanner(const Settings& settings)
    : settings_(settings), buffer_(settings.buffer), worstLookahead_(settings.buffer), latency_(0.0), needed_(0.0)
{
    needed_.store(needed(), std::memory_order_relaxed);
    // needed_ is stored first because planned() builds on needed().
    latency_.store(planned(), std::memory_order_relaxed);
}

double LatencyPlanner::needed() const
{
    // Example: lookahead 0.1 s, rise 0.005 s and period 0.01 s give 0.1125 real s, scaled to
    // program seconds.
    return (worstLookahead_ + settings_.rise / 2 + settings_.period) * kClockScale;
}

double LatencyPlanner::planned() const
{
    // An L fixed by the user is taken as it is, even when below needed.
    return settings_.requested ? *settings_.requested : needed() + settings_.reserve * kClockScale;
}

double LatencyPlanner::maxStampLag() const
{
    // How far a stamp may lag now and still be placed: the slack of L over needed, or 0 when L
    // falls short.
    return std::max(0.0, latency_.load(std::memory_order_relaxed) - needed_.load(std::memory_order_relaxed));
}

void LatencyPlanner::observeLookahead(double lookahead)
{
    // Worst lookahead only grows; a NaN reading fails the comparison and is ignored.
    if (!(lookahead > worstLookahead_))
        return;
    worstLookahead_ = lookahead;
    needed_.store(needed(), std::memory_order_relaxed);
}

void LatencyPlanner::underrun(double at)
{
    // An underrun within underrunSpacing of the last counts with it. lastUnderrun_ moves anyway,
    // so a run of close underruns grows the buffer only once.
    const bool separate = !underrunSeen_ || at - lastUnderrun_ >= settings_.underrunSpacing;
    underrunSeen_ = true;
    lastUnderrun_ = at;
    if (!separate || buffer_ >= settings_.maxBuffer)
        return;
    // Example with growth 1.5: 0.05 s becomes 0.075 s, never beyond maxBuffer.
    buffer_ = std::min(settings_.maxBuffer, buffer_ * settings_.growth);
    // The device will fill this much further ahead: edges must come that much earlier from now on.
    worstLookahead_ = std::max(worstLookahead_, buffer_);
    needed_.store(needed(), std::memory_order_relaxed);
    grown_.store(true, std::memory_order_relaxed);
}

void LatencyPlanner::scheduleStarts()
{
    latency_.store(planned(), std::memory_order_relaxed);
}

}  // namespace tavo::platform
