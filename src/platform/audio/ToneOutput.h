#pragma once

#include "platform/audio/SignalMixer.h"

#include <cstdint>

namespace tavo::platform {

// A continuous tone that can be started, retuned and stopped. Every change is stamped with a time on the
// program clock; an implementation sounds it at the sample for stamp + latency(), so that the moment the UI
// thread happens to make the call (it may be late after a busy handler) never reaches the sound. A stamp that
// is already too old to be placed is applied at the earliest sample still free.
//
// Stamps come in schedules: within one, stamps chain from the waits between them and the output keeps their
// spacing to the sample; newSchedule() marks where one ends and the next begins, the only place where an
// output may change its latency or its reading of the device's clock.
class ToneOutput {
public:
    virtual ~ToneOutput() = default;

    // Starts the tone at `frequencyHz`, or retunes a sounding tone keeping its phase.
    virtual void toneOn(double frequencyHz, double stamp) = 0;
    // Silences the tone (a no-op when already silent).
    virtual void toneOff(double stamp) = 0;
    // Silences the tone as soon as the output can: every edge handed over and not yet sounded is dropped and
    // the tone fades out at the earliest sample still to be played. `stamp` is where the caller's schedule
    // stands; an output without real time uses it as an ordinary off.
    virtual void cut(double stamp) { toneOff(stamp); }
    // The edges that follow do not chain to the ones before.
    virtual void newSchedule() {}
    // False while the output cannot yet place edges exactly (a sound device still starting, or waking from a
    // pause it took while idle: asking wakes it); a caller about to sound then waits, dispatching events,
    // until it is true. Never false for long: an output that cannot get ready gives up its device and becomes
    // ready without it.
    virtual bool ready() { return true; }
    // The band the tone goes through from now on: `make` builds the mixer for the output's sample rate (empty:
    // none, the clean tone alone). An output that makes no samples (one that only records edges) has no band.
    virtual void setMixer(const SignalMixerFactory& make) { static_cast<void>(make); }

    // The fixed delay L [program seconds] between a stamp and the sound it causes.
    virtual double latency() const = 0;
    // How far [program seconds] a stamp may lag behind the clock when it arrives and still be placed exactly
    // (L less what the output has already rendered ahead). A caller whose schedule lags by more must re-base it
    // on the present time.
    virtual double maxStampLag() const = 0;
};

}  // namespace tavo::platform
