#pragma once

#include "platform/input/KeyContacts.h"
#include "sending/Decoder.h"
#include "sending/FistAnalysis.h"
#include "sending/SidetoneKeyer.h"

#include <functional>
#include <memory>
#include <optional>

namespace tavo::platform {
class Clock;
class EventPump;
class ToneOutput;
}  // namespace tavo::platform

namespace tavo::records {
struct CodeAttributes;
}

namespace tavo::sending {

// One learner at the key: contacts from any input key the sidetone (SidetoneKeyer, which debounces them), and
// the keyer's edges are read by the decoder. The decoder ends a character, and writes a word space, in the
// silence after it: a timer of the event pump brings it there, so the text appears while the learner pauses,
// not only at the next mark. Shared by the Send Practice window and the echo drill.
class SendingSession {
public:
    SendingSession(platform::Clock& clock, platform::EventPump& pump, platform::ToneOutput& tone,
                   const records::CodeAttributes& live);
    ~SendingSession();
    SendingSession(const SendingSession&) = delete;
    SendingSession& operator=(const SendingSession&) = delete;

    // A contact of any input, raw (keyboard, mouse, serial line).
    void contact(const platform::ContactEdge& edge);
    // Every contact open now (the window lost the keyboard, a serial key went away).
    void releaseAll();
    // Silences the sidetone at once and forgets the contacts (the window closes, the program sounds a prompt).
    void stop();

    void setMode(KeyerMode mode) { keyer_.setMode(mode); }
    KeyerMode mode() const { return keyer_.mode(); }
    void setWeight(double weight) { keyer_.setWeight(weight); }
    double weight() const { return keyer_.weight(); }

    const Decoder& decoder() const { return decoder_; }
    // The fist figures of everything keyed since the last clear.
    FistReport fist() const { return AnalyseFist(decoder_.elements()); }
    // Forgets everything the decoder measured and takes `timing` as the sender's measure in its place.
    void expect(const ExpectedTiming& timing)
    {
        decoder_.reset();
        decoder_.expect(timing);
    }
    // Forgets the text and the elements; the decoder keeps the sender's measured speed.
    void clear() { decoder_.clearText(); }
    // Nothing keyed or waiting: the tone output is free for the engine.
    bool idle() const { return keyer_.idle(); }

    // Called whenever the decoded text grows (with what was added) and after every keyed edge.
    std::function<void(std::string_view added)> textAdded;
    std::function<void(const KeyingEdge&)> keyed;
    // Called when a contact is refused because a text run has the sound.
    std::function<void()> refused;

    // [program ms] How far behind the clock the decoder is run: a key the user-interface thread handles late
    // (a stall of the machine) is dated when it happened, and must not reach the decoder dated before the
    // silence it already judged. Debouncing holds nothing back: a change held by a bounce is dated later.
    static constexpr double kDecoderLagMs = 20.0;

private:
    void advanceDecoder(double atLeastMs);  // [program ms] to the present, and at least to there
    void armDecoder();

    platform::Clock& clock_;
    platform::EventPump& pump_;
    SidetoneKeyer keyer_;
    Decoder decoder_;
    std::optional<double> armedMs_;  // [program ms] the decoder's timer asked of the pump
    std::shared_ptr<SendingSession*> self_ = std::make_shared<SendingSession*>(this);
};

// The timing a learner keying back code sounded with `attributes` is expected to key at: their marks and the
// pause after each (stretched by the delay factor), with character and word spaces of 3 and 7 dits. The long
// gaps of Farnsworth spacing help the ear; a sender keys them at the character speed, and the decoder follows a
// sender who keeps them.
ExpectedTiming AskedTiming(const records::CodeAttributes& attributes);

// The keyer's contact for a contact of the inputs.
Contact ContactOf(platform::KeyContact contact);

}  // namespace tavo::sending
