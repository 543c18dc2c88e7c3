#pragma once

#include "platform/time/Clock.h"
#include "platform/audio/SignalMixer.h"

#include <algorithm>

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

    // The output for a learner's own keying (the sidetone), to be used between useKeying(true) and
    // useKeying(false), as long as a sending window is open (the uses are counted). It never carries the band
    // set here: the sidetone is the learner's own signal. An output with no path of its own for it gives itself.
    virtual void useKeying(bool use) { static_cast<void>(use); }
    virtual ToneOutput& keying() { return *this; }
    // True while a tone-on given here would be refused, for another user holds the sound (ToneOwner).
    virtual bool refuses() { return false; }
    // A text run is under way (true) or over (false): the code engine says so around its waits, so that
    // keying does not come in between its characters.
    virtual void textRun(bool running) { static_cast<void>(running); }

    // The fixed delay L [program seconds] between a stamp and the sound it causes.
    virtual double latency() const = 0;
    // How far [program seconds] a stamp may lag behind the clock when it arrives and still be placed exactly
    // (L less what the output has already rendered ahead). A caller whose schedule lags by more must re-base it
    // on the present time.
    virtual double maxStampLag() const = 0;
};

// The one owner of the sound: a text run (the code engine, keying this output) and a learner's keying (the
// sidetone, keying keying()) never sound at once, whichever stream each goes through.
//  - Keying takes the sound with a tone-on, unless a text run is under way or the text still sounds; then the
//    tone-on is refused (dropped, counted, and refuses() tells the keyer beforehand, so that it can say so).
//    It holds the sound until kKeyingHoldSeconds after its latest edge is heard.
//  - A text run waits while keying holds the sound: ready() is false meanwhile, and the engine waits
//    (dispatching events) before it sounds, as it does for a device that wakes. A text tone-on given anyway
//    is refused. The text holds the sound until its latest edge is heard and its run is over.
class ToneOwner : public ToneOutput {
public:
    enum class Holder { None, Text, Keying };

    // [program s] a pause in keying shorter than this (a word space at 5 wpm) keeps the sound for the learner.
    static constexpr double kKeyingHoldSeconds = 1.5;

    ToneOwner(ToneOutput& out, const Clock& clock) : out_(out), clock_(clock) {}

    Holder holder() const
    {
        const bool sounding = holder_ == Holder::Keying ? keyingOn_ : textOn_ || running_;
        if (holder_ != Holder::None && !sounding && clock_.now() >= heldUntil_)
            holder_ = Holder::None;
        return holder_;
    }
    long refusals() const { return refusals_; }

    void toneOn(double frequencyHz, double stamp) override
    {
        if (holder() == Holder::Keying) {
            ++refusals_;
            return;
        }
        take(Holder::Text, stamp, out_.latency());
        textOn_ = true;
        out_.toneOn(frequencyHz, stamp);
    }
    void toneOff(double stamp) override
    {
        if (holder() == Holder::Text)
            take(Holder::Text, stamp, out_.latency());
        textOn_ = false;
        out_.toneOff(stamp);
    }
    void cut(double stamp) override
    {
        textOn_ = false;
        out_.cut(stamp);
    }
    void newSchedule() override { out_.newSchedule(); }
    bool ready() override { return holder() != Holder::Keying && out_.ready(); }
    void setMixer(const SignalMixerFactory& make) override { out_.setMixer(make); }
    double latency() const override { return out_.latency(); }
    double maxStampLag() const override { return out_.maxStampLag(); }
    void useKeying(bool use) override { out_.useKeying(use); }
    ToneOutput& keying() override { return keying_; }
    bool refuses() override { return holder() == Holder::Keying; }
    void textRun(bool running) override { running_ = running; }

private:
    class Keying : public ToneOutput {
    public:
        explicit Keying(ToneOwner& owner) : owner_(owner) {}
        void toneOn(double frequencyHz, double stamp) override
        {
            if (refuses()) {
                ++owner_.refusals_;
                return;
            }
            owner_.take(Holder::Keying, stamp, path().latency());
            owner_.keyingOn_ = true;
            path().toneOn(frequencyHz, stamp);
        }
        void toneOff(double stamp) override
        {
            if (owner_.holder() == Holder::Keying)
                owner_.take(Holder::Keying, stamp, path().latency());
            owner_.keyingOn_ = false;
            path().toneOff(stamp);
        }
        void cut(double stamp) override
        {
            owner_.keyingOn_ = false;
            path().cut(stamp);
        }
        void newSchedule() override { path().newSchedule(); }
        bool ready() override { return path().ready(); }
        double latency() const override { return owner_.out_.keying().latency(); }
        double maxStampLag() const override { return owner_.out_.keying().maxStampLag(); }
        bool refuses() override
        {
            const Holder holder = owner_.holder();
            return holder == Holder::Text || (holder == Holder::None && owner_.running_);
        }

    private:
        ToneOutput& path() { return owner_.out_.keying(); }
        ToneOwner& owner_;
    };

    void take(Holder who, double stamp, double latency)
    {
        const double until = stamp + latency + (who == Holder::Keying ? kKeyingHoldSeconds : 0.0);
        heldUntil_ = holder_ == who ? std::max(heldUntil_, until) : until;
        holder_ = who;
    }

    ToneOutput& out_;
    const Clock& clock_;
    Keying keying_{*this};
    mutable Holder holder_ = Holder::None;
    double heldUntil_ = 0.0;  // [program s] the holder keeps the sound at least until then
    bool textOn_ = false;
    bool keyingOn_ = false;
    bool running_ = false;  // a text run is under way
    long refusals_ = 0;
};

}  // namespace tavo::platform
