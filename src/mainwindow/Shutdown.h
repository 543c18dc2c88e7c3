#pragma once

#include "platform/time/Clock.h"
#include "platform/audio/ToneOutput.h"

namespace tavo::mainwindow {

// When the main window closes while code sounds, the program must fall silent at once and the run on the
// stack must unwind without waiting out its remaining elements and gaps (seconds at low speeds).
//
// The live program therefore hands the engine, the event pump and every window the clock and the tone
// through this switch. Until it is thrown both pass straight through. Once thrown the tone is off for good,
// and time runs infinitely fast: every reading of the clock lies far beyond the last, so every wait in
// progress or still to come ends at its next look at the clock.
class Shutdown : private platform::Clock, private platform::ToneOutput {
public:
    Shutdown(const platform::Clock& clock, platform::ToneOutput& tone) : clock_(clock), tone_(tone) {}

    const platform::Clock& clock() const { return *this; }
    platform::Clock& clock() { return *this; }
    platform::ToneOutput& tone() { return *this; }

    void shut();

    // How far each reading moves the clock once thrown [program s]: more than any wait can span (2^31 ms).
    static constexpr double kLeapSeconds = 1e7;

private:
    double now() const override;
    void toneOn(double frequencyHz, double stamp) override;
    void toneOff(double stamp) override;
    void cut(double stamp) override;
    void newSchedule() override;
    // The band goes through as the edges do, or the live sound would never carry it.
    void setMixer(const platform::SignalMixerFactory& make) override { tone_.setMixer(make); }
    bool ready() override { return shut_ || tone_.ready(); }
    double latency() const override { return tone_.latency(); }
    double maxStampLag() const override { return tone_.maxStampLag(); }
    void useKeying(bool use) override { tone_.useKeying(use); }
    platform::ToneOutput& keying() override { return keying_; }

    // The keying output, silenced with the rest.
    class Keying : public platform::ToneOutput {
    public:
        explicit Keying(Shutdown& owner) : owner_(owner) {}
        void toneOn(double frequencyHz, double stamp) override
        {
            if (!owner_.shut_)
                out().toneOn(frequencyHz, stamp);
        }
        void toneOff(double stamp) override
        {
            if (!owner_.shut_)
                out().toneOff(stamp);
        }
        void cut(double stamp) override
        {
            if (!owner_.shut_)
                out().cut(stamp);
        }
        void newSchedule() override
        {
            if (!owner_.shut_)
                out().newSchedule();
        }
        bool ready() override { return owner_.shut_ || out().ready(); }
        double latency() const override { return owner_.tone_.keying().latency(); }
        double maxStampLag() const override { return owner_.tone_.keying().maxStampLag(); }

    private:
        platform::ToneOutput& out() { return owner_.tone_.keying(); }
        Shutdown& owner_;
    };

    const platform::Clock& clock_;
    platform::ToneOutput& tone_;
    Keying keying_{*this};
    bool shut_ = false;
    mutable double leap_ = 0.0;  // [program s] added to the clock
};

}  // namespace tavo::mainwindow
