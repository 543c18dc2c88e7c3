#include "engine/CodeEngine.h"

#include "platform/time/Clock.h"
#include "platform/time/EventPump.h"
#include "platform/audio/ToneOutput.h"

#include <algorithm>

namespace tavo::engine {

using records::CodeAttributes;

namespace {

constexpr std::uint16_t kHighestIgnoredFrequency = 18;  // [Hz] its divisor would not fit 16 bits
constexpr std::uint32_t kDivisorDividend = 1193181;     // the interval timer's input clock, as always divided
// [program s] how often a wait for the output looks: often, as a key that wakes a paused device waits here
constexpr double kReadyPollSeconds = 0.001;

}  // namespace

// Marks a wait as dispatching for its lifetime, also when a handler throws.
class CodeEngine::Dispatching {
public:
    explicit Dispatching(CodeEngine& e) : e_(e)
    {
        if (e_.waitDepth_++ == 0) {
            e_.stopWatch_.Start();
            e_.tone_.textRun(true);  // a learner's keying must not come in between
        }
        e_.scheduleValid_ = false;
    }
    ~Dispatching()
    {
        if (--e_.waitDepth_ == 0) {
            e_.stopWatch_.Stop();
            e_.tone_.textRun(false);
        }
    }
    Dispatching(const Dispatching&) = delete;
    Dispatching& operator=(const Dispatching&) = delete;

private:
    CodeEngine& e_;
};

CodeEngine::CodeEngine(platform::Clock& clock, platform::EventPump& pump, platform::ToneOutput& tone,
                       const CodeAttributes& live)
    : clock_(clock), pump_(pump), tone_(tone), live_(live), stopWatch_(clock)
{
}

double CodeEngine::PitchForFrequency(std::uint16_t frequency)
{
    if (frequency <= kHighestIgnoredFrequency)
        return 0.0;
    const std::uint32_t divisor = kDivisorDividend / frequency;
    return platform::kTimerTickRate / static_cast<double>(divisor);
}

double CodeEngine::stamp(Use use)
{
    if (use == Use::Sound && !tone_.ready())
        waitForTone();
    const double now = clock_.now();
    const double maxLag = tone_.maxStampLag();
    // The chain of stamps so far has lapsed: what comes now is a schedule of its own, where the output may
    // move its latency and its reading of the device's clock.
    if (!scheduled_ || schedule_ < now - maxLag) {
        scheduled_ = true;
        tone_.newSchedule();
    }
    // A schedule re-based for sound starts as far back as the output can still place exactly: a key pressed
    // at idle then sounds after the device's own latency instead of after the whole safety margin, and the
    // elements that follow keep their exact spacing because their waits start from the same point. A wait
    // that a nested handler starts from scratch keeps its full span on the clock.
    if (!scheduleValid_) {
        schedule_ = std::max(schedule_, use == Use::Wait ? now : now - maxLag);
        scheduleValid_ = true;
    } else if (now - schedule_ > maxLag) {
        schedule_ = std::max(schedule_, now - maxLag);
    }
    return schedule_;
}

double CodeEngine::nextSoundTime() const
{
    return std::max(schedule_, clock_.now() - tone_.maxStampLag()) + tone_.latency();
}

void CodeEngine::waitForTone()
{
    // Dispatching all the while, like any wait: the window stays responsive and nothing blocks on the device.
    Dispatching dispatching(*this);
    while (!tone_.ready())
        pump_.waitUntil(clock_.now() + kReadyPollSeconds);
}

void CodeEngine::ToneOn(std::uint16_t frequency)
{
    if (frequency <= kHighestIgnoredFrequency)
        return;
    tone_.toneOn(PitchForFrequency(frequency), stamp(Use::Sound));
}

void CodeEngine::ToneOff()
{
    if (scheduleValid_) {
        const double at = stamp(Use::Edge);
        tone_.toneOff(at);
        lastToneOffHeard_ = at + tone_.latency();
    } else {
        // Pause, a menu or a window command, run nested in a wait or at idle: the tone must fall silent as
        // soon as the output can, not after the edges it was already given.
        schedule_ = std::max(schedule_, clock_.now() - tone_.maxStampLag());
        tone_.cut(schedule_);
        lastToneOffHeard_ = schedule_ + tone_.latency();
    }
}

void CodeEngine::WaitMs(std::int32_t ms)
{
    const double start = stamp(Use::Wait);
    const double deadline = start + std::max(ms, 0) / 1000.0;
    {
        Dispatching dispatching(*this);
        if (ms <= 0) {
            pump_.processPendingEvents();
        } else {
            // Always one pass, even when the deadline already lies behind; loop in case the pump wakes early.
            do
                pump_.waitUntil(deadline);
            while (clock_.now() < deadline);
        }
    }
    schedule_ = std::max(schedule_, deadline);
    scheduleValid_ = true;
}

std::int32_t CodeEngine::spanMs(ElementTiming::Span span, std::int32_t ms)
{
    return timing_ == nullptr ? ms : timing_->length(span, ms);
}

void CodeEngine::sendElement(std::int16_t toneMs, ElementTiming::Span span)
{
    ToneOn(static_cast<std::uint16_t>(std::max<std::int16_t>(live_.FreqOfTone, 0)));
    WaitMs(spanMs(span, live_.DelayForFastCPU.scale(toneMs)));
    ToneOff();
    WaitMs(spanMs(ElementTiming::Span::ElementSpace, live_.DelayForFastCPU.scale(live_.PauseAfterDotsDashes)));
}

void CodeEngine::SendDot() { sendElement(live_.DurationOfDots, ElementTiming::Span::Dot); }

void CodeEngine::SendDash() { sendElement(live_.DurationOfDashes, ElementTiming::Span::Dash); }

void CodeEngine::CharacterGap()
{
    WaitMs(spanMs(ElementTiming::Span::CharacterSpace, live_.DelayForFastCPU.scale(live_.PauseBetweenCharacters)));
}

void CodeEngine::WordGap()
{
    WaitMs(spanMs(ElementTiming::Span::WordSpace, live_.DelayForFastCPU.scale(live_.PauseBetweenWords)));
}

}  // namespace tavo::engine
