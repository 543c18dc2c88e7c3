/*
 * Wires the sidetone keyer to the decoder. Raw contacts enter the keyer in milliseconds, each
 * keyed edge feeds the decoder and then the keyed callback, and the decoder's new text reaches
 * textAdded. The decoder runs kDecoderLagMs behind the clock, pushed forward by one pump timer
 * armed for its next deadline.
 */
#include "sending/SendingSession.h"

#include "platform/time/Clock.h"
#include "platform/time/EventPump.h"
#include "records/CodeAttributes.h"

#include <algorithm>

namespace tavo::sending {

Contact ContactOf(platform::KeyContact contact)
{
    switch (contact) {
    case platform::KeyContact::Dit: return Contact::Dit;
    case platform::KeyContact::Dah: return Contact::Dah;
    case platform::KeyContact::Straight: return Contact::Straight;
    }
    // Reached only for a value outside the three listed enumerators, which falls back to a
    // straight key.
    return Contact::Straight;
}

ExpectedTiming AskedTiming(const records::CodeAttributes& a)
{
    const records::DelayFactor& stretch = a.DelayForFastCPU;
    ExpectedTiming t;
    t.ditMs = stretch.scale(a.DurationOfDots);
    t.dahMs = stretch.scale(a.DurationOfDashes);
    t.elementSpaceMs = stretch.scale(a.PauseAfterDotsDashes);
    // Both spaces come from the stretched dit alone: a scaled dit of 60 ms gives 180 ms and 420
    // ms.
    t.characterSpaceMs = 3.0 * t.ditMs;
    t.wordSpaceMs = 7.0 * t.ditMs;
    return t;
}

SendingSession::SendingSession(platform::Clock& clock, platform::EventPump& pump, platform::ToneOutput& tone,
                               const records::CodeAttributes& live)
    : clock_(clock), pump_(pump), keyer_(clock, pump, tone, live)
{
    keyer_.setEdgeListener([this](const KeyingEdge& edge) {
        decoder_.edge(edge);
        if (keyed)
            keyed(edge);
        // An edge can give the decoder a new or earlier deadline, so the timer is re-armed after
        // every edge.
        armDecoder();
    });
    keyer_.setRefusalListener([this] {
        if (refused)
            refused();
    });
    decoder_.setTextListener([this](std::string_view added) {
        if (textAdded)
            textAdded(added);
    });
}

SendingSession::~SendingSession()
{
    // Both listeners capture this, and decoder_ is destroyed before keyer_, so they are emptied
    // while every member still lives.
    keyer_.setEdgeListener({});
    keyer_.setRefusalListener({});
}

void SendingSession::contact(const platform::ContactEdge& edge)
{
    // Input stamps are in seconds and the keyer works in milliseconds.
    keyer_.input(KeyEvent{ContactOf(edge.contact), edge.closed, edge.stamp * 1000.0, edge.bounces});
}

void SendingSession::releaseAll() { keyer_.releaseAll(); }

void SendingSession::stop()
{
    keyer_.stop();
    // Passing 0 moves the decoder to the present less the lag, so a character the stop ended is
    // judged now.
    advanceDecoder(0.0);
}

void SendingSession::advanceDecoder(double atLeastMs)
{
    // With the clock at 5.000 s the decoder runs to 4980 ms; atLeastMs keeps a timer due at 5020
    // ms whose clock reads 5019.999 from stopping short.
    decoder_.advanceTo(std::max(clock_.now() * 1000.0, atLeastMs) - kDecoderLagMs);
    armDecoder();
}

void SendingSession::armDecoder()
{
    const std::optional<double> deadline = decoder_.nextDeadline();
    if (!deadline)
        return;
    const double dueMs = *deadline + kDecoderLagMs;
    if (armedMs_ && *armedMs_ <= dueMs)
        return;  // an earlier timer runs first and arms the next
    armedMs_ = dueMs;
    // The timer holds only a weak pointer to self_, which dies with the session, so a timer firing
    // afterwards does nothing.
    pump_.callAt(dueMs / 1000.0, [self = std::weak_ptr<SendingSession*>(self_), dueMs] {
        const auto alive = self.lock();
        if (!alive)
            return;
        SendingSession& s = **alive;
        // Cleared only when this is the recorded timer, so another one still pending stays
        // recorded.
        if (s.armedMs_ && *s.armedMs_ == dueMs)
            s.armedMs_.reset();
        // Seconds read back as milliseconds may fall a hair short of the deadline the timer was asked for.
        s.advanceDecoder(dueMs);
    });
}

}  // namespace tavo::sending
