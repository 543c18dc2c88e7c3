#pragma once

#include "sending/KeyInput.h"
#include "sending/Keyer.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavo::platform {
class Clock;
class EventPump;
class ToneOutput;
}  // namespace tavo::platform

namespace tavo::records {
struct CodeAttributes;
}

namespace tavo::sending {

// Keys the tone output from contact events: debounces them, runs the keyer and hands its edges to the output
// stamped so that every mark and space keeps its length to the sample. It never waits: each element's end and
// each debounced change is a timer of the event pump (EventPump::callAt), so the window stays responsive and a
// key held for minutes costs one timer an element (a straight key held costs none).
//
// The edges go to the output's keying path (ToneOutput::keying(), used while this keyer lives): a stream of
// its own with a short buffer where the device has one, and never through the band.
//
// Stamps. A keyer edge at time t [program ms] is stamped t + offset (in program seconds). The offset is fixed
// for a schedule, so lengths are exact within it; it is chosen where a schedule starts so that the first edge
// is stamped slackMs() less than maxStampLag() behind the present: heard after the device's own latency plus
// that slack (the sidetone's delay), while the edges that follow, handed over up to the slack later in the
// rhythm than the first (a late timer), still fall within what the output can place exactly. A straight key
// has no slack: its edges come from the key, not from timers, so its tone answers as soon as the output can;
// an edge handed over later than the output can place simply starts a new schedule, and so does one that the
// schedule would place more than kFollowMs later than it could (a schedule whose first edge came late would
// otherwise delay every edge after it as much). A new schedule
// (ToneOutput::newSchedule) starts with the first edge, with an edge that would lag more than maxStampLag(),
// and with a mark after kNewScheduleAfterMs of silence, as the engine starts one after idle time.
// Before a tone-on the output must be ready (a device waking from its idle pause): until it is, the edges wait,
// and a timer looks again every millisecond, as the engine's wait does; the output becomes ready within
// seconds or gives its device up.
//
// The tone's pitch is the live record's Frequency of Tone, as the engine sounds it; the keyer's speed comes
// from the live record at each element (KeyerTimingFor with the weight set here). Only one thing may key an
// output at a time: while the engine sounds through it (a character played for the echo drill), give this
// keyer no input, and start the engine only once idle() is true.
class SidetoneKeyer {
public:
    SidetoneKeyer(platform::Clock& clock, platform::EventPump& pump, platform::ToneOutput& tone,
                  const records::CodeAttributes& live);
    ~SidetoneKeyer();
    SidetoneKeyer(const SidetoneKeyer&) = delete;
    SidetoneKeyer& operator=(const SidetoneKeyer&) = delete;

    void setMode(KeyerMode mode);
    KeyerMode mode() const;
    // The dah/dit ratio (kMinWeight..kMaxWeight), or kRecordWeight for the record's own dash.
    void setWeight(double weight);
    double weight() const { return weight_; }

    // A contact change now (on the program clock), or at the time an input thread read it.
    void input(Contact contact, bool down);
    void input(const KeyEvent& event);
    // Opens every contact now (a window that loses the keyboard, a serial key unplugged): the keyer finishes
    // its element and stops.
    void releaseAll();
    // Silences the tone at once (a cut), forgets every contact and edge still waiting.
    void stop();

    // Called with each keying edge as it is handed to the output, at its keyer time [program ms]: for the
    // decoder and the window.
    void setEdgeListener(std::function<void(const KeyingEdge&)> listener) { listener_ = std::move(listener); }
    // Called when a contact closing is refused because a text run has the sound (ToneOwner): the contact is
    // not keyed, so that the learner's keying never comes in between the text's characters.
    void setRefusalListener(std::function<void()> listener) { refused_ = std::move(listener); }

    // No contact closed, no element in progress, nothing waiting: the output is free for the engine.
    bool idle() const;
    // The sidetone is keyed.
    bool keyed() const;

    // [program ms] How far within a schedule an iambic keyer's timers may run late before an element cannot be
    // placed exactly; a straight key has none (slackMs()).
    static constexpr double kSlackMs = 3.0;
    double slackMs() const { return keyer_.mode() == KeyerMode::Straight ? 0.0 : kSlackMs; }
    // [program ms] How much later than it could, a straight key's edge may be heard to keep its mark's or
    // space's length exact; beyond, the tone follows the key at once.
    static constexpr double kFollowMs = 2.0;
    // [program ms] A mark after this much silence starts a new schedule.
    static constexpr double kNewScheduleAfterMs = 1000.0;

private:
    void run(double dueMs = 0.0);                          // everything due by now, or by `dueMs` [program ms] if later
    void sendEdges(const std::vector<KeyingEdge>& edges);  // to the output, or held until it is ready
    void sendEdge(const KeyingEdge& edge, bool startSchedule);  // stamps one and keys the output with it
    void arm(double atLeastMs = 0.0);  // the timer for the next deadline, the present taken as at least there
    void armAt(double ms);
    double nowMs() const;

    platform::Clock& clock_;
    platform::EventPump& pump_;
    platform::ToneOutput& output_;  // the one that gives the keying path
    platform::ToneOutput& tone_;    // its keying path
    const records::CodeAttributes& live_;
    Debouncer debouncer_;
    Keyer keyer_;
    double weight_ = kRecordWeight;
    std::function<void(const KeyingEdge&)> listener_;
    std::function<void()> refused_;
    std::vector<KeyingEdge> waiting_;  // edges held until the output is ready
    std::set<double> armed_;           // [program ms] timers asked of the pump and not yet run
    std::optional<double> offsetS_;    // [program s] stamp = edge time + offset, within the schedule
    double lastEdgeMs_ = 0.0;          // the latest edge handed over
    double lastStampS_ = 0.0;
    std::shared_ptr<bool> alive_;  // the pump's timers run nothing once this keyer is gone
};

}  // namespace tavo::sending
