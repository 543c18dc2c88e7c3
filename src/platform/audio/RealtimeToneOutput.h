#pragma once

#include "platform/audio/ToneOutput.h"

#include <string>

namespace tavo::platform {

// A tone output that plays in real time on a thread of its own (a sound device, or the silent sink). None of
// its calls waits for the device.
class RealtimeToneOutput : public ToneOutput {
public:
    // True once samples flow steadily and edges can be placed exactly.
    virtual bool steady() const = 0;
    // False once the output has stopped playing for good (a stream error, a server gone, callbacks that
    // stopped coming).
    virtual bool healthy() = 0;
    // Once, a report of a trade the device forced (a longer buffer after underruns); empty otherwise.
    virtual std::string takeNotice() { return {}; }
};

}  // namespace tavo::platform
