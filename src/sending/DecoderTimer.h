#pragma once

#include "sending/Keyer.h"

#include <memory>
#include <optional>

namespace tavo::platform {
class Clock;
class EventPump;
}  // namespace tavo::platform

namespace tavo::sending {

class Decoder;

// Runs a decoder in the program's time: hands it keying edges and, in the silences, runs it at the deadlines it
// asks for (Decoder::nextDeadline) from a timer of the event pump, so a character shows as soon as the silence
// after it is long enough, with no polling. Connect it to a SidetoneKeyer's edge listener.
class DecoderTimer {
public:
    DecoderTimer(platform::Clock& clock, platform::EventPump& pump, Decoder& decoder);
    ~DecoderTimer();
    DecoderTimer(const DecoderTimer&) = delete;
    DecoderTimer& operator=(const DecoderTimer&) = delete;

    void edge(const KeyingEdge& edge);
    // After the decoder was cleared or reset from outside: looks again at what it waits for.
    void rearm();

private:
    void run(double dueMs);

    platform::Clock& clock_;
    platform::EventPump& pump_;
    Decoder& decoder_;
    std::optional<double> armedMs_;  // the timer asked of the pump and not yet run
    std::shared_ptr<bool> alive_;    // the pump's timers run nothing once this is gone
};

}  // namespace tavo::sending
