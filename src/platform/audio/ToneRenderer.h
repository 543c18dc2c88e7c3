#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavo::platform {

// Turns keying edges into samples of a clean sine tone.
//
// Each edge sits at a fractional sample position, the keying instant, and is shaped as a raised-cosine ramp
// centred on it: the envelope crosses 50 % exactly at the instant. Ramps are shortened where two edges lie
// closer than one rise time, so a very short element or gap is still clean. The carrier runs from a phase
// accumulator that never stops, so a retune (or a new tone) keeps the phase and nothing clicks.
//
// Edges must come in order of position; one placed before an earlier one, or before samples already
// rendered, is moved to the earliest position still free. No allocation and no locking: the audio thread
// may own an instance. A copy goes on exactly as the original would (a sound device that lets written samples
// be replaced renders them again from a copy kept where they may still change).
class ToneRenderer {
public:
    static constexpr double kDefaultRiseSeconds = 0.005;
    static constexpr float kDefaultPeak = 0.5f;    // well clear of clipping, also after lossy encoding
    static constexpr std::size_t kCapacity = 256;  // pending edges of each kind

    explicit ToneRenderer(double sampleRate, double riseSeconds = kDefaultRiseSeconds, float peak = kDefaultPeak);

    // Starts the tone at `frequencyHz`, or retunes a sounding one, at `position` [samples]. False when the
    // edge could not be taken because too many are pending (render first).
    bool toneOn(double frequencyHz, double position);
    // Silences the tone at `position` [samples]; an off while off is ignored.
    bool toneOff(double position);
    bool canAccept() const;
    // Falls silent at once: every edge not yet begun is dropped and the tone fades out over a whole ramp from
    // the next sample to be rendered (from the level it has reached, should a ramp be under way).
    void cut();

    // Renders the next `count` samples.
    void render(float* out, std::size_t count) { advance(out, count); }
    // Moves past the next `count` samples as render() would, without computing them.
    void skip(std::size_t count) { advance(nullptr, count); }

    std::int64_t position() const { return next_; }  // index of the next sample to render
    // Samples before this position [samples] are final: no edge that may still come can change them.
    double settledBefore() const;
    // From this position [samples] on the envelope stays as the edges so far leave it.
    double stillFrom() const { return haveTransition_ ? lastAt_ + lastHalf_ : 0.0; }
    bool sounding() const { return logicalOn_; }  // the tone state after every edge taken so far
    // [Hz] the pitch the latest tone-on taken asked for (0 before any): where a receiver would be tuned.
    double toneFrequency() const { return logicalFrequency_; }
    // Silent, with no edge waiting to be rendered.
    bool idle() const { return !logicalOn_ && transitions_.empty() && retunes_.empty(); }

    double sampleRate() const { return rate_; }
    double riseSamples() const { return rise_; }
    float peak() const { return peak_; }

private:
    struct Transition {
        double at;          // keying instant [samples]
        double half;        // half the ramp length [samples]
        double frequency;   // for a rise; 0 for a fall
        std::uint64_t seq;  // arrival order, to break ties
    };
    struct Retune {
        double at;
        double frequency;
        std::uint64_t seq;
    };
    template <typename T>
    struct Ring {
        std::array<T, kCapacity> items{};
        std::size_t head = 0;
        std::size_t size = 0;
        bool full() const { return size == kCapacity; }
        bool empty() const { return size == 0; }
        T& front() { return items[head]; }
        const T& front() const { return items[head]; }
        T& back() { return items[(head + size - 1) % kCapacity]; }
        void push(const T& t) { items[(head + size++) % kCapacity] = t; }
        void pop()
        {
            head = (head + 1) % kCapacity;
            --size;
        }
    };

    void addTransition(double position, double frequency);
    void activateDue(std::int64_t n);
    double envelopeAt(std::int64_t n) const;
    std::int64_t nextTrigger() const;
    void advance(float* out, std::size_t count);  // no samples written where `out` is null
    void renderSine(float* out, std::size_t count, bool ramping);

    double rate_;
    double rise_;  // [samples]
    float peak_;

    Ring<Transition> transitions_;
    Ring<Retune> retunes_;

    // What the edges taken so far leave: used to tell a retune from a start and to ignore repeats.
    bool logicalOn_ = false;
    double logicalFrequency_ = 0.0;
    double lastPosition_ = 0.0;  // the latest edge's instant [samples]
    bool haveTransition_ = false;
    double lastAt_ = 0.0;    // instant of the latest transition [samples]
    double lastHalf_ = 0.0;  // its half ramp [samples]
    std::uint64_t seq_ = 0;

    // The rendering side.
    std::int64_t next_ = 0;
    double frequency_ = 0.0;  // [Hz]
    double phase_ = 0.0;      // [cycles] in [0, 1)
    double rampStart_ = 0.0;  // [samples]
    double rampLength_ = 0.0;
    double from_ = 0.0;  // envelope at the ramp's start
    double to_ = 0.0;    // envelope at its end, and after it
    bool ramping_ = false;
};

}  // namespace tavo::platform
