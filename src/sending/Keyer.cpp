#include "sending/Keyer.h"

#include "records/CodeAttributes.h"

#include <algorithm>
#include <cmath>

namespace tavo::sending {

namespace {

std::size_t paddleIndex(Contact paddle) { return paddle == Contact::Dit ? 0 : 1; }

}  // namespace

KeyerTiming KeyerTimingFor(const records::CodeAttributes& attributes, double weight)
{
    const records::DelayFactor& stretch = attributes.DelayForFastCPU;
    KeyerTiming timing;
    timing.ditMs = std::max(1, stretch.scale(attributes.DurationOfDots));
    timing.spaceMs = std::max(1, stretch.scale(attributes.PauseAfterDotsDashes));
    if (weight >= kMinWeight && weight <= kMaxWeight)
        timing.dahMs = std::max(1.0, std::round(timing.ditMs * weight));
    else
        timing.dahMs = std::max(1, stretch.scale(attributes.DurationOfDashes));
    return timing;
}

Keyer::Keyer(KeyerMode mode, KeyerTiming timing) : mode_(mode), timing_(timing) {}

void Keyer::setMode(KeyerMode mode)
{
    if (mode == mode_)
        return;
    // A straight key's tone does not outlive its mode: the paddles would never end it.
    if (mode_ == KeyerMode::Straight && keyed_)
        emit(false, nowMs_);
    mode_ = mode;
    memory_ = {};
    if (mode_ == KeyerMode::Straight) {
        // From here the tone follows the contacts: an iambic element in progress ends now unless a contact
        // is held, in which case its tone goes on as the straight key's.
        phase_ = Phase::Idle;
        emit(std::any_of(down_.begin(), down_.end(), [](bool d) { return d; }), nowMs_);
    }
}

void Keyer::setTiming(const KeyerTiming& timing) { timing_ = timing; }

void Keyer::emit(bool on, double atMs)
{
    if (on == keyed_)
        return;
    keyed_ = on;
    lastEdgeMs_ = atMs;
    out_.push_back({on, atMs});
}

Keyer::Element Keyer::nextElement() const
{
    const Element other = last_ == Element::Dit ? Element::Dah : Element::Dit;
    const auto wanted = [this](Element e) {
        const Contact paddle = e == Element::Dit ? Contact::Dit : Contact::Dah;
        return memory_[paddleIndex(paddle)] || down_[static_cast<std::size_t>(paddle)];
    };
    // Alternating first: that is what makes a squeeze iambic.
    if (wanted(other))
        return other;
    if (last_ != Element::None && wanted(last_))
        return last_;
    return Element::None;
}

void Keyer::startElement(Element element, double atMs)
{
    last_ = element;
    const Contact paddle = element == Element::Dit ? Contact::Dit : Contact::Dah;
    const Contact opposite = element == Element::Dit ? Contact::Dah : Contact::Dit;
    memory_[paddleIndex(paddle)] = false;
    // Mode B: the other paddle held as the element begins counts as closed during it, so letting a squeeze go
    // now still brings one more element of the other kind.
    if (mode_ == KeyerMode::IambicB && down_[static_cast<std::size_t>(opposite)])
        memory_[paddleIndex(opposite)] = true;
    phase_ = Phase::Mark;
    phaseEndMs_ = atMs + (element == Element::Dit ? timing_.ditMs : timing_.dahMs);
    spaceMs_ = timing_.spaceMs;  // the element's space is its own: a change of timing waits for the next
    emit(true, atMs);
}

void Keyer::runTo(double timeMs)
{
    while (phase_ != Phase::Idle && phaseEndMs_ <= timeMs) {
        const double at = phaseEndMs_;
        if (phase_ == Phase::Mark) {
            emit(false, at);
            phase_ = Phase::Space;
            phaseEndMs_ = at + spaceMs_;
        } else {
            const Element next = nextElement();
            if (next == Element::None)
                phase_ = Phase::Idle;
            else
                startElement(next, at);
        }
    }
    nowMs_ = std::max(nowMs_, timeMs);
}

void Keyer::input(const KeyEvent& event)
{
    runTo(event.timeMs);
    const double at = nowMs_;
    const auto contact = static_cast<std::size_t>(event.contact);
    const bool was = down_[contact];
    down_[contact] = event.down;
    if (mode_ == KeyerMode::Straight) {
        // The tone follows the key: a change handled late keeps its time, back to the latest edge keyed.
        emit(std::any_of(down_.begin(), down_.end(), [](bool d) { return d; }), std::max(event.timeMs, lastEdgeMs_));
        return;
    }
    // The iambic modes take the paddles only; a straight key is for the straight mode.
    if (event.contact == Contact::Straight || !event.down || was)
        return;
    if (phase_ == Phase::Idle) {
        memory_ = {};
        last_ = Element::None;
        startElement(event.contact == Contact::Dit ? Element::Dit : Element::Dah, at);
    } else {
        memory_[paddleIndex(event.contact)] = true;
    }
}

std::vector<KeyingEdge> Keyer::advanceTo(double nowMs)
{
    runTo(nowMs);
    std::vector<KeyingEdge> out = std::move(out_);
    out_.clear();
    return out;
}

std::optional<double> Keyer::nextDeadline() const
{
    if (phase_ == Phase::Idle)
        return std::nullopt;
    return phaseEndMs_;
}

bool Keyer::idle() const
{
    return phase_ == Phase::Idle && !keyed_ && !memory_[0] && !memory_[1] &&
           std::none_of(down_.begin(), down_.end(), [](bool d) { return d; });
}

void Keyer::releaseAll(double timeMs)
{
    runTo(timeMs);
    down_ = {};
    memory_ = {};
    if (mode_ == KeyerMode::Straight)
        emit(false, nowMs_);
}

}  // namespace tavo::sending
