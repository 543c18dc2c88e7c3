#include "platform/audio/ToneRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tavo::platform {

namespace {

constexpr std::size_t kShapeSteps = 1024;
constexpr std::size_t kMaxSegment = 4096;   // [samples] the sine rotator is re-seeded at least this often
constexpr double kMinHalfSeconds = 0.0005;  // shortest half ramp given to an edge that arrives late
constexpr double kHighestShare = 0.45;      // tones above this share of the sample rate would alias: silent

// The rising raised-cosine edge, 0 to 1 over x in [0, 1], tabulated once.
const std::array<double, kShapeSteps + 1>& shapeTable()
{
    static const auto table = [] {
        std::array<double, kShapeSteps + 1> t{};
        for (std::size_t i = 0; i <= kShapeSteps; ++i)
            t[i] = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / kShapeSteps);
        return t;
    }();
    return table;
}

double shape(double x)
{
    const double scaled = x * kShapeSteps;
    const auto i = std::min(static_cast<std::size_t>(scaled), kShapeSteps - 1);
    const double frac = scaled - static_cast<double>(i);
    const auto& t = shapeTable();
    return t[i] + (t[i + 1] - t[i]) * frac;
}

std::int64_t firstSampleAtOrAfter(double position) { return static_cast<std::int64_t>(std::ceil(position)); }

}  // namespace

ToneRenderer::ToneRenderer(double sampleRate, double riseSeconds, float peak)
    : rate_(sampleRate), rise_(std::max(0.0, riseSeconds) * sampleRate), peak_(peak)
{
    shapeTable();  // built here rather than on the audio thread
}

bool ToneRenderer::canAccept() const { return !transitions_.full() && !retunes_.full(); }

bool ToneRenderer::toneOn(double frequencyHz, double position)
{
    if (!(frequencyHz > 0.0) || !std::isfinite(frequencyHz) || !std::isfinite(position))
        return true;
    if (!canAccept())
        return false;
    if (logicalOn_) {
        if (frequencyHz != logicalFrequency_) {
            position = std::max({position, lastPosition_, static_cast<double>(next_)});
            retunes_.push({position, frequencyHz, seq_++});
            lastPosition_ = position;
            logicalFrequency_ = frequencyHz;
        }
        return true;
    }
    addTransition(position, frequencyHz);
    logicalOn_ = true;
    logicalFrequency_ = frequencyHz;
    return true;
}

bool ToneRenderer::toneOff(double position)
{
    if (!logicalOn_ || !std::isfinite(position))
        return true;
    if (!canAccept())
        return false;
    addTransition(position, 0.0);
    logicalOn_ = false;
    return true;
}

void ToneRenderer::cut()
{
    transitions_ = {};
    retunes_ = {};
    const auto now = static_cast<double>(next_);
    lastPosition_ = now;
    logicalOn_ = false;
    const bool audible = ramping_ || to_ > 0.0;
    if (!audible) {
        haveTransition_ = false;
        return;
    }
    // The fall begins at the next sample; the renderer takes its level from wherever the envelope stands.
    const double half = rise_ / 2;
    transitions_.push({now + half, half, 0.0, seq_++});
    haveTransition_ = true;
    lastAt_ = now + half;
    lastHalf_ = half;
    lastPosition_ = lastAt_;
}

void ToneRenderer::addTransition(double position, double frequency)
{
    const double full = rise_ / 2;
    double p = std::max(position, lastPosition_);
    double half = full;
    if (!transitions_.empty()) {
        // The previous edge's ramp has not begun: fit both ramps between the two instants.
        Transition& previous = transitions_.back();
        const double gap = p - previous.at;
        previous.half = std::min(previous.half, gap / 2);
        half = std::min(full, gap / 2);
    } else {
        double earliest = static_cast<double>(next_);
        if (haveTransition_)
            earliest = std::max(earliest, lastAt_ + lastHalf_);
        const double shortest = std::min(full, kMinHalfSeconds * rate_);
        if (p - full >= earliest) {
            half = full;
        } else if (p - earliest >= shortest) {
            half = p - earliest;  // keep the instant, shorten the ramp
        } else {
            p = earliest + full;  // too late to keep the instant: start a whole ramp at the first free sample
            half = full;
        }
    }
    transitions_.push({p, half, frequency, seq_++});
    haveTransition_ = true;
    lastAt_ = p;
    lastHalf_ = half;
    lastPosition_ = p;
}

double ToneRenderer::settledBefore() const
{
    if (!haveTransition_)
        return static_cast<double>(next_);
    return std::max(static_cast<double>(next_), lastAt_ - rise_ / 2);
}

double ToneRenderer::envelopeAt(std::int64_t n) const
{
    if (!ramping_)
        return to_;
    const double t = static_cast<double>(n) - rampStart_;
    if (t < 0.0)
        return from_;
    if (t >= rampLength_)
        return to_;
    return from_ + (to_ - from_) * shape(t / rampLength_);
}

void ToneRenderer::activateDue(std::int64_t n)
{
    // Events take effect in the order of their positions, ties in the order they came.
    while (true) {
        const bool transitionDue =
            !transitions_.empty() && firstSampleAtOrAfter(transitions_.front().at - transitions_.front().half) <= n;
        const bool retuneDue = !retunes_.empty() && firstSampleAtOrAfter(retunes_.front().at) <= n;
        if (!transitionDue && !retuneDue)
            return;
        bool takeTransition = transitionDue;
        if (transitionDue && retuneDue) {
            const Transition& t = transitions_.front();
            const Retune& r = retunes_.front();
            const double start = t.at - t.half;
            takeTransition = start < r.at || (start == r.at && t.seq < r.seq);
        }
        if (takeTransition) {
            const Transition t = transitions_.front();
            transitions_.pop();
            from_ = envelopeAt(n);
            to_ = t.frequency > 0.0 ? 1.0 : 0.0;
            if (t.frequency > 0.0)
                frequency_ = t.frequency;
            rampStart_ = t.at - t.half;
            rampLength_ = 2 * t.half;
            ramping_ = true;
        } else {
            frequency_ = retunes_.front().frequency;
            retunes_.pop();
        }
    }
}

std::int64_t ToneRenderer::nextTrigger() const
{
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    if (!transitions_.empty()) {
        const Transition& t = transitions_.front();
        next = std::min(next, firstSampleAtOrAfter(t.at - t.half));
    }
    if (!retunes_.empty())
        next = std::min(next, firstSampleAtOrAfter(retunes_.front().at));
    return next;
}

void ToneRenderer::advance(float* out, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        activateDue(next_);
        auto span = static_cast<std::int64_t>(std::min(count - done, kMaxSegment));
        span = std::min(span, nextTrigger() - next_);
        if (ramping_) {
            const std::int64_t end = firstSampleAtOrAfter(rampStart_ + rampLength_);
            if (end <= next_) {
                ramping_ = false;
                continue;
            }
            span = std::min(span, end - next_);
        }
        const auto n = static_cast<std::size_t>(span);
        renderSine(out != nullptr ? out + done : nullptr, n, ramping_);
        done += n;
        next_ += span;
    }
}

void ToneRenderer::renderSine(float* out, std::size_t count, bool ramping)
{
    const double step = frequency_ / rate_;  // [cycles per sample]
    const bool audible = step < kHighestShare;
    if (out == nullptr) {
        // Skipped: only the phase moves on.
    } else if ((!ramping && to_ == 0.0) || !audible) {
        std::fill(out, out + count, 0.0f);
    } else {
        // A rotating phasor, seeded from the accumulator for every segment so that rounding cannot build up.
        constexpr double turn = 2 * std::numbers::pi;
        double c = std::cos(turn * phase_);
        double s = std::sin(turn * phase_);
        const double wc = std::cos(turn * step);
        const double ws = std::sin(turn * step);
        for (std::size_t k = 0; k < count; ++k) {
            const double level = ramping ? envelopeAt(next_ + static_cast<std::int64_t>(k)) : to_;
            out[k] = static_cast<float>(peak_ * level * s);
            const double c2 = c * wc - s * ws;
            s = s * wc + c * ws;
            c = c2;
        }
    }
    // The phase runs on through silence, so the carrier is one continuous sine.
    phase_ += static_cast<double>(count) * step;
    phase_ -= std::floor(phase_);
}

}  // namespace tavo::platform
