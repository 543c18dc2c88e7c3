/*
 * Plans the latency L from the worst lookahead the device shows: needed() adds half a rise and a
 * period to the larger of the current and previous window's worst, and planned() adds the reserve
 * unless L was fixed. needed_ is republished whenever that worst grows, while latency_ changes
 * only here and in scheduleStarts().
 */
#include "platform/audio/LatencyPlanner.h"

#include "platform/time/Clock.h"

#include <algorithm>

namespace tavo::platform {

LatencyPlanner::LatencyPlanner(const Settings& settings)
    : settings_(settings),
      buffer_(settings.buffer),
      windowWorst_(settings.rewriteAhead.value_or(settings.buffer)),
      latency_(0.0),
      needed_(0.0)
{
    needed_.store(needed(), std::memory_order_relaxed);
    latency_.store(planned(), std::memory_order_relaxed);
}

double LatencyPlanner::needed() const
{
    // A worst of 0.02 s, a 0.005 s rise and a 0.01 s period need 0.0325 real s.
    return (std::max(windowWorst_, previousWorst_) + settings_.rise / 2 + settings_.period) * kClockScale;
}

double LatencyPlanner::planned() const
{
    return settings_.requested ? *settings_.requested : needed() + settings_.reserve * kClockScale;
}

double LatencyPlanner::maxStampLag() const
{
    return std::max(0.0, latency_.load(std::memory_order_relaxed) - needed_.load(std::memory_order_relaxed));
}

void LatencyPlanner::publish() { needed_.store(needed(), std::memory_order_relaxed); }

void LatencyPlanner::observeLookahead(double lookahead, double at)
{
    lookahead = std::max(lookahead, 0.0);  // a buffer that ends before playing is still the least there is
    if (!observed_) {
        observed_ = true;
        windowStart_ = at;
        windowWorst_ = lookahead;
    } else if (at - windowStart_ >= settings_.window) {
        // The finished window's worst is kept, so a drop in lookahead lowers needed() only after a
        // whole further window.
        previousWorst_ = windowWorst_;
        windowWorst_ = lookahead;
        windowStart_ = at;
    } else if (lookahead > windowWorst_) {
        windowWorst_ = lookahead;
    } else {
        return;
    }
    publish();
}

void LatencyPlanner::underrun(double at)
{
    // Underruns closer together than underrunSpacing grow the buffer once.
    const bool separate = !underrunSeen_ || at - lastUnderrun_ >= settings_.underrunSpacing;
    underrunSeen_ = true;
    lastUnderrun_ = at;
    if (!separate || buffer_ >= settings_.maxBuffer)
        return;
    buffer_ = std::min(settings_.maxBuffer, buffer_ * settings_.growth);
    // The device will fill this much further ahead: unless it lets written samples be replaced, edges must
    // come that much earlier from now on.
    if (!settings_.rewriteAhead) {
        windowWorst_ = std::max(windowWorst_, buffer_);
        publish();
    }
    grown_.store(true, std::memory_order_relaxed);
}

void LatencyPlanner::scheduleStarts() { latency_.store(planned(), std::memory_order_relaxed); }

}  // namespace tavo::platform
