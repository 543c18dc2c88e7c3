#pragma once

#include "engine/CodeAttributes.h"
#include "engine/StopWatch.h"

#include <cstdint>

namespace tavo::platform {
class Clock;
class EventPump;
class ToneOutput;
}  // namespace tavo::platform

namespace tavo::engine {

// The sounding primitives: the tone switch, the responsive wait and the four elements, all timed from the
// live CodeAttributes record, which is read afresh by every element so that a change committed while code
// sounds applies from the next element on.
//
// Waits dispatch window events; a handler run inside a wait may sound code of its own (nested waits). Each
// wait ends when its own span has passed on the clock, whatever nested waits did meanwhile.
//
// Tone edges are stamped with the time the engine *meant* them to happen (the deadline of the wait before
// them) rather than the moment the call was made, so that a late return from a wait does not stretch the
// sound. When the schedule falls behind the clock by more than the tone output can absorb (a pause, a nested
// character, a modal box) the schedule is re-based on the present.
class CodeEngine {
public:
    CodeEngine(platform::Clock& clock, platform::EventPump& pump, platform::ToneOutput& tone,
               const CodeAttributes& live);

    // Starts the tone at `frequency` Hz or retunes it; 18 Hz and below change nothing.
    void ToneOn(std::uint16_t frequency);
    void ToneOff();
    // Returns after `ms` milliseconds (program clock), dispatching events all the while; a span of zero or less
    // dispatches pending events once.
    void WaitMs(std::int32_t ms);

    void SendDot();
    void SendDash();
    void CharacterGap();
    void WordGap();

    bool toneSounding() const { return sounding_; }
    TStopWatch& StopWatch1() { return stopWatch_; }

    // The pitch [Hz] that the interval timer's divisor for `frequency` produces.
    static double PitchForFrequency(std::uint16_t frequency);

private:
    double stamp();  // the time to stamp the next tone edge with

    platform::Clock& clock_;
    platform::EventPump& pump_;
    platform::ToneOutput& tone_;
    const CodeAttributes& live_;
    TStopWatch stopWatch_;
    bool sounding_ = false;
    double schedule_ = 0.0;       // program time at which the engine's timeline stands
    bool scheduleValid_ = false;  // false while a wait is dispatching events or nothing was sounded yet
};

}  // namespace tavo::engine
