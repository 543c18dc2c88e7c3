#include "sending/SidetoneKeyer.h"

#include "engine/CodeEngine.h"
#include "platform/time/Clock.h"
#include "platform/time/EventPump.h"
#include "platform/audio/ToneOutput.h"
#include "records/CodeAttributes.h"

#include <algorithm>

namespace tavo::sending {

namespace {

constexpr double kReadyLookMs = 1.0;  // [program ms] how often a wait for the output looks, as the engine's does

platform::ToneOutput& usingKeying(platform::ToneOutput& tone)
{
    tone.useKeying(true);
    return tone;
}

}  // namespace

SidetoneKeyer::SidetoneKeyer(platform::Clock& clock, platform::EventPump& pump, platform::ToneOutput& tone,
                             const records::CodeAttributes& live)
    : clock_(clock),
      pump_(pump),
      output_(usingKeying(tone)),
      tone_(output_.keying()),
      live_(live),
      alive_(std::make_shared<bool>(true))
{
}

SidetoneKeyer::~SidetoneKeyer()
{
    *alive_ = false;
    output_.useKeying(false);
}

double SidetoneKeyer::nowMs() const { return clock_.now() * 1000.0; }

void SidetoneKeyer::setMode(KeyerMode mode)
{
    run();
    keyer_.setMode(mode);
    sendEdges(keyer_.advanceTo(debouncer_.settledUntil(nowMs())));
    arm();
}

KeyerMode SidetoneKeyer::mode() const { return keyer_.mode(); }

void SidetoneKeyer::setWeight(double weight) { weight_ = weight; }

void SidetoneKeyer::input(Contact contact, bool down) { input(KeyEvent{contact, down, nowMs()}); }

void SidetoneKeyer::input(const KeyEvent& event)
{
    // An input thread's reading may be dated a little before the present; never later.
    KeyEvent e = event;
    e.timeMs = std::min(e.timeMs, nowMs());
    if (e.down && tone_.refuses()) {
        if (refused_)
            refused_();
        return;
    }
    debouncer_.input(e);
    run();
}

void SidetoneKeyer::releaseAll()
{
    run();
    debouncer_.reset();
    keyer_.releaseAll(nowMs());
    sendEdges(keyer_.advanceTo(nowMs()));
    arm();
}

void SidetoneKeyer::stop()
{
    const double now = nowMs();
    const bool wasKeyed = keyer_.keyed();
    const double stampS = std::max(lastStampS_, clock_.now() - tone_.maxStampLag());
    tone_.cut(stampS);
    lastStampS_ = stampS;
    debouncer_.reset();
    const KeyerMode mode = keyer_.mode();
    keyer_ = Keyer(mode, keyer_.timing());
    waiting_.clear();
    offsetS_.reset();
    if (wasKeyed && listener_)
        listener_({false, std::max(now, lastEdgeMs_)});
}

bool SidetoneKeyer::idle() const
{
    return keyer_.idle() && waiting_.empty() && !debouncer_.nextDeadline() && !debouncer_.isDown(Contact::Dit) &&
           !debouncer_.isDown(Contact::Dah) && !debouncer_.isDown(Contact::Straight);
}

bool SidetoneKeyer::keyed() const { return keyer_.keyed(); }

void SidetoneKeyer::run(double dueMs)
{
    // A timer runs once the clock has reached its deadline; the deadline itself counts as reached, whatever
    // the conversion between seconds and milliseconds rounded.
    const double now = std::max(nowMs(), dueMs);
    keyer_.setTiming(KeyerTimingFor(live_, weight_));
    // The debounced changes and the keyer's own deadlines in time order: the keyer runs to each change before
    // taking it, and no further than a change still being debounced, which may yet be dated before.
    for (const KeyEvent& change : debouncer_.advanceTo(now)) {
        sendEdges(keyer_.advanceTo(change.timeMs));
        keyer_.input(change);
    }
    sendEdges(keyer_.advanceTo(debouncer_.settledUntil(now)));
    arm(now);
}

void SidetoneKeyer::sendEdges(const std::vector<KeyingEdge>& edges)
{
    for (const KeyingEdge& edge : edges) {
        if (!waiting_.empty() || (edge.on && !tone_.ready()))
            waiting_.push_back(edge);
        else
            sendEdge(edge, false);
    }
    if (!waiting_.empty() && tone_.ready()) {
        // The device is up: what waited for it starts a schedule of its own.
        std::vector<KeyingEdge> held = std::move(waiting_);
        waiting_.clear();
        bool first = true;
        for (const KeyingEdge& edge : held) {
            sendEdge(edge, first);
            first = false;
        }
    }
}

void SidetoneKeyer::sendEdge(const KeyingEdge& edge, bool startSchedule)
{
    const double nowS = clock_.now();
    const double maxLag = tone_.maxStampLag();
    const double edgeS = edge.timeMs / 1000.0;
    bool fresh = startSchedule || !offsetS_ || (edge.on && edge.timeMs - lastEdgeMs_ >= kNewScheduleAfterMs);
    if (!fresh && edgeS + *offsetS_ < nowS - maxLag)
        fresh = true;  // the timers ran later than the slack allows: this edge could not be placed exactly
    // A straight key's tone follows the key: once the schedule lags the present by more than kFollowMs more
    // than the output needs (its first edge came late, the machine was busy), the edge starts a new one
    // rather than carry that delay on to every edge after it.
    if (!fresh && keyer_.mode() == KeyerMode::Straight && edgeS + *offsetS_ > nowS - maxLag + kFollowMs / 1000.0)
        fresh = true;
    if (fresh) {
        tone_.newSchedule();
        offsetS_ = nowS - maxLag + std::min(slackMs() / 1000.0, maxLag) - edgeS;
    }
    // Never in the future, never before an edge already stamped.
    const double stampS = std::max(lastStampS_, std::min(edgeS + *offsetS_, nowS));
    if (edge.on)
        tone_.toneOn(engine::CodeEngine::PitchForFrequency(
                         static_cast<std::uint16_t>(std::max<std::int16_t>(live_.FreqOfTone, 0))),
                     stampS);
    else
        tone_.toneOff(stampS);
    lastStampS_ = stampS;
    lastEdgeMs_ = edge.timeMs;
    if (listener_)
        listener_(edge);
}

void SidetoneKeyer::arm(double atLeastMs)
{
    // As run() took it: a deadline just run must not look as if it were still to come.
    const double now = std::max(nowMs(), atLeastMs);
    std::optional<double> next = debouncer_.nextDeadline();
    // A keyer deadline already due waits for the change being debounced (it cannot run past it).
    if (const std::optional<double> keyerNext = keyer_.nextDeadline(); keyerNext && (*keyerNext > now || !next))
        next = std::min(next.value_or(*keyerNext), *keyerNext);
    if (!waiting_.empty())
        next = std::min(next.value_or(now + kReadyLookMs), now + kReadyLookMs);
    if (next)
        armAt(std::max(*next, now));
}

void SidetoneKeyer::armAt(double ms)
{
    // One timer at a time is enough: whichever runs first arms the next.
    if (!armed_.empty() && *armed_.begin() <= ms)
        return;
    armed_.insert(ms);
    pump_.callAt(ms / 1000.0, [this, ms, alive = std::weak_ptr<bool>(alive_)] {
        const std::shared_ptr<bool> still = alive.lock();
        if (!still || !*still)
            return;
        armed_.erase(ms);
        run(ms);
    });
}

}  // namespace tavo::sending
