/*
 * Tracks the device's playback origin on the program clock from per-callback observations.
 * Unanchored, `observe()` averages readings that agree; once anchored, it follows a mean for
 * `settleSpan` after each move, then slews slowly or jumps on a persistent error. `origin_`
 * changes only through anchoring, `reanchor()` or `correctInSpace()`.
 */
#include "platform/audio/PlaybackMapping.h"

#include <algorithm>
#include <cmath>

namespace tavo::platform {

void PlaybackMapping::restartSettling(double at, double origin)
{
    settleStart_ = at;
    settleLow_ = settleHigh_ = settleSum_ = origin;
    settleCount_ = 1;
}

void PlaybackMapping::moveEstimate(double at, double origin)
{
    estimate_ = origin;
    jumping_ = false;
    followUntil_ = at + settings_.settleSpan;
    followSum_ = 0.0;
    followCount_ = 0;
}

void PlaybackMapping::restart()
{
    anchored_ = false;
    resuming_ = true;
}

void PlaybackMapping::correctInSpace(double maxStep)
{
    const double error = estimate_ - origin_;
    // With the default dead band, an error of 0.4 ms leaves the origin alone; 0.6 ms moves it by
    // at most `maxStep`.
    if (std::abs(error) > settings_.deadBand)
        origin_ += std::clamp(error, -maxStep, maxStep);
}

void PlaybackMapping::observe(double at, double origin, bool discontinuity)
{
    if (!std::isfinite(origin))
        return;
    // Clamped so that a clock read out of order never makes a negative slew step.
    const double since = std::max(0.0, at - lastAt_);
    lastAt_ = at;
    if (resuming_) {
        moveEstimate(at, origin);
        origin_ = origin;
        anchored_ = true;
        resuming_ = false;
        return;
    }
    if (!anchored_) {
        if (settleCount_ == 0 || discontinuity) {
            restartSettling(at, origin);
            return;
        }
        const double low = std::min(settleLow_, origin);
        const double high = std::max(settleHigh_, origin);
        // One reading outside the tolerance restarts the whole settling span from that reading.
        if (high - low > settings_.settleTolerance) {
            restartSettling(at, origin);
            return;
        }
        settleLow_ = low;
        settleHigh_ = high;
        settleSum_ += origin;
        ++settleCount_;
        // Anchors at the mean only when both the count and the time span are reached.
        if (settleCount_ >= settings_.settleCount && at - settleStart_ >= settings_.settleSpan) {
            estimate_ = origin_ = settleSum_ / static_cast<double>(settleCount_);
            anchored_ = true;
        }
        return;
    }

    if (discontinuity) {
        moveEstimate(at, origin);
        return;
    }
    if (at < followUntil_) {
        followSum_ += origin;
        estimate_ = followSum_ / static_cast<double>(++followCount_);
        return;
    }
    const double error = origin - estimate_;
    if (std::abs(error) >= settings_.jump) {
        const double sign = error > 0 ? 1.0 : -1.0;
        // A reading on the other side, or within `jump`, restarts the persistence wait, so only a
        // step held for `jumpPersistence` moves the estimate.
        if (!jumping_ || sign != jumpSign_) {
            jumping_ = true;
            jumpSince_ = at;
            jumpSign_ = sign;
        } else if (at - jumpSince_ >= settings_.jumpPersistence) {
            moveEstimate(at, origin);
        }
        return;
    }
    jumping_ = false;
    // Example: 10 ms between callbacks gives a step of 2 µs, so an error of 1 ms times the gain of
    // 0.02, 20 µs, is clamped to 2 µs.
    const double step = settings_.maxSlew * since;
    estimate_ += std::clamp(error * settings_.gain, -step, step);
}

}  // namespace tavo::platform
