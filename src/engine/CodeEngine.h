#pragma once

#include "records/CodeAttributes.h"
#include "engine/ElementTiming.h"
#include "engine/StopWatch.h"

#include <cstdint>

namespace tavo::platform {
class Clock;
class EventPump;
class ToneOutput;
}  // namespace tavo::platform

namespace tavo::engine {

// The sounding primitives: the tone switch, the responsive wait and the four elements, all timed from the
// live CodeAttributes record, which is read afresh by every step so that a change committed while code
// sounds applies from the next element on.
//
// Waits dispatch window events; a handler run inside a wait may sound code of its own (nested waits). Each
// wait ends when its own span has passed on the clock, whatever nested waits did meanwhile: a wait whose
// span ran out while a nested handler ran returns after one more dispatching pass.
//
// Tone edges reach the tone output with a stamp on the program clock, and the output sounds each one a fixed
// latency after its stamp, so the moment the call is made (late, after a slow event pass) never reaches the
// sound. The stamps come from a schedule: the program time at which the code sounded so far ends.
//  1. An edge is stamped with the schedule, and a wait starts at it (deadline = schedule + span). Before
//     either, the schedule is re-based on the present when it is not in force (nothing sounded yet, or the
//     caller is a handler nested in a wait) or when it lags the clock by more than the output's
//     maxStampLag() (after idle time, a pause, a nested character or a modal box): an older stamp could not
//     be placed exactly. A re-based schedule starts maxStampLag() before the present (never before an edge
//     already stamped), so the first edge sounds as early as the output allows: a key typed at idle is
//     heard after the device's latency, not after the margin that later, late-arriving edges need. Only a
//     wait that a nested handler starts before any edge starts at the present, keeping its span on the clock.
//  2. While a wait dispatches events the schedule is not in force, so a nested handler (a key typed in
//     keyboard mode, Pause's ToneOff) starts from the present, not from the suspended wait's schedule. Its
//     own elements then chain from its own waits.
//  3. When a wait returns, the schedule moves to the later of its deadline and wherever nested code left
//     it, and is in force again. So consecutive elements chain exactly from their deadlines however late
//     the pump returns, and the outer code's later edges never precede a nested handler's edges.
// Every schedule value is reached by the clock before it is used, so stamps never decrease, never lie in
// the future and never lag the clock by more than maxStampLag().
// Where the chain of stamps has lapsed (rule 1's re-basing) the output is told that a new schedule starts:
// only there may it change its latency. Before a tone-on the engine waits, dispatching events, until the
// output is ready (a sound device still starting), so that the first element sounds whole.
class CodeEngine {
public:
    CodeEngine(platform::Clock& clock, platform::EventPump& pump, platform::ToneOutput& tone,
               const records::CodeAttributes& live);

    // Starts the tone at `frequency` Hz or retunes it; 18 Hz and below change nothing.
    void ToneOn(std::uint16_t frequency);
    // Within a schedule an off stamped like any edge; outside one (Pause, menus, window commands, all of them
    // handlers) a cut: the output drops what it was given and falls silent as soon as it can.
    void ToneOff();
    // Returns after `ms` milliseconds (program clock), dispatching events all the while; a span of zero or less
    // dispatches pending events once.
    void WaitMs(std::int32_t ms);

    // A dot or dash: tone, then the pause after it. A negative FreqOfTone counts as no tone.
    void SendDot();
    void SendDash();
    void CharacterGap();
    void WordGap();

    // The hand that times elements and spaces from now on (nothing: the record's spans exactly). Not owned.
    void setElementTiming(ElementTiming* timing) { timing_ = timing; }

    // [program s] when an edge handed over now would be heard: where the schedule stands (as the next edge
    // would be stamped) plus the output's latency. The run shows its echo then.
    double nextSoundTime() const;
    // [program s] when the latest tone-off handed to the output is heard: its stamp plus the output's latency
    // at that moment; 0 before any. A drill times an answer from the end of the
    // sound the learner heard, not from when the UI thread passed the off.
    double lastToneOffHeard() const { return lastToneOffHeard_; }
    const platform::Clock& clock() const { return clock_; }
    // Runs while any wait is in progress; nested waits leave it running for the wait that encloses them.
    TStopWatch& StopWatch1() { return stopWatch_; }

    // The pitch [Hz] that the interval timer's divisor for `frequency` produces; 0 for 18 Hz and below.
    static double PitchForFrequency(std::uint16_t frequency);

private:
    class Dispatching;

    enum class Use { Sound, Edge, Wait };  // a tone-on, any other edge, a wait
    double stamp(Use use);                 // the schedule, re-based first where rule 1 says so
    void waitForTone();                    // until the output is ready, dispatching events
    void sendElement(std::int16_t toneMs, ElementTiming::Span span);
    std::int32_t spanMs(ElementTiming::Span span, std::int32_t ms);  // the record's span, through the hand

    platform::Clock& clock_;
    platform::EventPump& pump_;
    platform::ToneOutput& tone_;
    const records::CodeAttributes& live_;
    TStopWatch stopWatch_;
    ElementTiming* timing_ = nullptr;
    double schedule_ = 0.0;       // [program s] where the code sounded so far ends
    bool scheduleValid_ = false;  // false while a wait is dispatching events or nothing was sounded yet
    bool scheduled_ = false;      // a schedule was ever started
    int waitDepth_ = 0;           // waits in progress, nested ones included
    double lastToneOffHeard_ = 0.0;
};

}  // namespace tavo::engine
