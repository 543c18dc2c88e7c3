#pragma once

#include "sending/KeyInput.h"

#include <array>
#include <optional>
#include <vector>

namespace tavo::records {
struct CodeAttributes;
}

namespace tavo::sending {

// How the contacts key the tone.
//  Straight  the tone follows the key: any contact closed keys it.
//  IambicA   paddles: the dit paddle sends dits and the dah paddle dahs while held, both (a squeeze) alternate
//            dits and dahs, starting with the paddle closed first. An element once begun is sent whole,
//            followed by one element space. Memory: a paddle closed while an element is sent (its mark or
//            the space after it) is remembered, so its element follows even if the paddle is open again by
//            then; a squeeze let go ends after the element in progress.
//  IambicB   as IambicA, but a paddle held at any time during an element counts as closed during it, so a
//            squeeze let go during an element adds one more element of the other kind (the Curtis mode B).
// Of two elements due at once the one that alternates with the element just sent comes first.
enum class KeyerMode { Straight, IambicA, IambicB };

// [ms] The lengths of the keyer's elements.
struct KeyerTiming {
    double ditMs = 80.0;
    double dahMs = 240.0;
    double spaceMs = 80.0;  // between two elements

    friend bool operator==(const KeyerTiming&, const KeyerTiming&) = default;
};

// The weight is the dah/dit ratio; kRecordWeight takes the dah length from the record.
inline constexpr double kRecordWeight = 0.0;
inline constexpr double kMinWeight = 2.0;
inline constexpr double kMaxWeight = 6.0;

// The keyer's timing from the live Code Attributes, as the engine times its own elements: the dot, dash and
// element pause of the record stretched by its Delay for Fast CPU and rounded to whole milliseconds. A weight
// between kMinWeight and kMaxWeight makes the dah that many dits long (rounded to whole milliseconds);
// kRecordWeight (or any weight outside that range) keeps the record's dash.
KeyerTiming KeyerTimingFor(const records::CodeAttributes& attributes, double weight);

// A change of the keyed tone: on or off at `timeMs` [program ms], exact (the keyer's elements chain from one
// another's ends, not from when the keyer happened to be run).
struct KeyingEdge {
    bool on = false;
    double timeMs = 0.0;

    friend bool operator==(const KeyingEdge&, const KeyingEdge&) = default;
};

// The keyer's state machine in time given from outside (no clock of its own): contact changes go in through
// input(), time through advanceTo(), and out come keying edges, each at its exact time and only once that time
// is reached. Input is expected debounced (Debouncer) and in time order; a change dated before the time already
// reached counts as made at that time (in straight mode at its own, back to the latest edge keyed).
class Keyer {
public:
    explicit Keyer(KeyerMode mode = KeyerMode::IambicB, KeyerTiming timing = {});

    // Both apply from the next element, except that in straight mode the tone follows the contacts at once; a
    // change of mode also forgets the memories.
    void setMode(KeyerMode mode);
    void setTiming(const KeyerTiming& timing);
    KeyerMode mode() const { return mode_; }
    const KeyerTiming& timing() const { return timing_; }

    // Runs the keyer to event.timeMs and takes the change.
    void input(const KeyEvent& event);
    // Runs the keyer to `nowMs`: the edges due by then, in time order, are appended to the result of this and
    // of every input() since the last call.
    std::vector<KeyingEdge> advanceTo(double nowMs);
    // [program ms] When the keyer next has something to do on its own (an element or a space ending); nothing
    // while it waits for a contact.
    std::optional<double> nextDeadline() const;

    // The tone is keyed (as of the time reached).
    bool keyed() const { return keyed_; }
    // Nothing is being sent and nothing remembered: the next change starts afresh.
    bool idle() const;
    // Opens every contact at `timeMs` (a key unplugged): a straight key's tone stops there, an element in
    // progress is finished, memories are forgotten.
    void releaseAll(double timeMs);

private:
    enum class Element { None, Dit, Dah };
    enum class Phase { Idle, Mark, Space };

    void runTo(double timeMs);
    void startElement(Element element, double atMs);
    Element nextElement() const;
    void notePaddle(Contact paddle);
    void emit(bool on, double atMs);

    KeyerMode mode_;
    KeyerTiming timing_;
    std::array<bool, kContactCount> down_{};
    std::array<bool, 2> memory_{};  // dit, dah: closed during the element in progress
    Phase phase_ = Phase::Idle;
    Element last_ = Element::None;  // the element in progress or the last one sent
    double phaseEndMs_ = 0.0;
    double spaceMs_ = 0.0;  // after the element in progress
    double nowMs_ = 0.0;
    double lastEdgeMs_ = 0.0;  // the latest edge keyed
    bool keyed_ = false;
    std::vector<KeyingEdge> out_;
};

}  // namespace tavo::sending
