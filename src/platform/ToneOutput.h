#pragma once

#include <cstdint>

namespace tavo::platform {

// A continuous tone that can be started, retuned and stopped. Every change is stamped with a time on the
// program clock; an implementation sounds it at the sample for stamp + latency(), so that the moment the UI
// thread happens to make the call (it may be late after a busy handler) never reaches the sound. A stamp that
// is already too old to be placed is applied at the earliest sample still free.
class ToneOutput {
public:
    virtual ~ToneOutput() = default;

    // Starts the tone at `frequencyHz`, or retunes a sounding tone keeping its phase.
    virtual void toneOn(double frequencyHz, double stamp) = 0;
    // Silences the tone (a no-op when already silent).
    virtual void toneOff(double stamp) = 0;

    // The fixed delay L [program seconds] between a stamp and the sound it causes.
    virtual double latency() const = 0;
    // How far [program seconds] a stamp may lag behind the clock when it arrives and still be placed exactly
    // (L less what the output has already rendered ahead). A caller whose schedule lags by more must re-base it
    // on the present time.
    virtual double maxStampLag() const = 0;
};

}  // namespace tavo::platform
