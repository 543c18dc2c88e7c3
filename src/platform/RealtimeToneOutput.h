#pragma once

#include "platform/ToneOutput.h"

#include <chrono>

namespace tavo::platform {

// A tone output that plays in real time on a thread of its own (a sound device, or the silent sink).
class RealtimeToneOutput : public ToneOutput {
public:
    // Sleeps until samples flow steadily and edges can be placed exactly, for at most `timeout`; true when
    // they do.
    virtual bool waitUntilSteady(std::chrono::milliseconds timeout) = 0;
    // False once the output has stopped playing for good (a stream error, callbacks that stopped coming).
    virtual bool healthy() = 0;
};

}  // namespace tavo::platform
