#pragma once

#include "conditions/BandConditions.h"
#include "conditions/Fist.h"
#include "conditions/Random.h"
#include "conditions/StationTexts.h"
#include "platform/audio/SignalMixer.h"
#include "platform/audio/ToneRenderer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo::conditions {

// The band around the main signal, for the live outputs and the sound files alike (platform::SignalMixer):
//  - noise: Gaussian noise through a receiver filter centred on the main tone, made at base band (two
//    channels, a fourth-order Butterworth low-pass of half the bandwidth each, so it rings as a CW filter does)
//    and moved up to the tone's pitch; its power after the filter is the tone's power while keyed (peak^2 / 2)
//    over 10^(SNR / 10);
//  - fading: the main signal's gain wanders smoothly between 0 dB and troughs near the depth, a swing a
//    `rate` times a second, each at a random moment;
//  - static: crashes at random (Poisson) moments, decaying noise through a filter of the same shape, limited so
//    that the loudest crashes peak at the level against the tone's peak and each lies up to 6 dB below;
//  - interference: up to three stations at their offsets, each keyed with the tone's own shaped edges
//    (platform::ToneRenderer), sending messages and pausing at random, with a fist of their own when the fist
//    is on.
// The main signal is only scaled (fading, and the head-room that keeps noise at -10 dB, stations at +10 dB and
// crashes at +20 dB clear of clipping), never filtered or moved, so its edges stay where the renderer put them.
// The band opens at the first sample where the main signal sounds and closes kHoldSeconds after its last,
// fading in and out; while closed it adds nothing and costs next to nothing. Both follow the main signal's
// samples, and the band closes only at the edge of one of its pieces, so the band is the same however an output
// cuts its blocks. Everything random comes from the seed, each part from its own stream. Settings outside
// their ranges (which the callers refuse) and a sample rate too low to carry the band are taken to the nearest
// that works, so that no setting can make the mixer divide by zero or stop.
class BandMixer : public platform::SignalMixer {
public:
    static constexpr double kHoldSeconds = 8.0;
    // The most the tone, noise and stations add up to (RMS), with the crashes' peak counted as RMS too.
    static constexpr double kHeadroomRms = 0.25;
    static constexpr double kLowestRate = 4000.0;  // [Hz] a mixer made for a lower sample rate works at this one

    BandMixer(const BandConditions& conditions, double sampleRate, const std::vector<std::string>& words = {});

    void mix(double toneHz, const float* tone, float* gain, float* added, std::size_t count) override;

    // The receiver filter's noise bandwidth [Hz] as built (two channels of the low-pass, as a band-pass).
    double noiseBandwidth() const;

private:
    struct Biquad {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        double step(double x)
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    struct LowPass {
        std::array<Biquad, 2> stages;
        double step(double x) { return stages[1].step(stages[0].step(x)); }
    };
    struct Station {
        Station(const InterferingStation& given, double givenLevel, double sampleRate, const BandConditions& all,
                std::uint64_t seed, std::uint64_t stream);
        InterferingStation settings;
        double level;  // of its tone, relative to the renderer's peak
        double unit;   // [samples] one dit
        Random random;
        std::optional<Fist> fist;
        platform::ToneRenderer tone;
        std::array<char, StationTexts::kMaxMessage> message{};
        std::size_t length = 0;
        std::size_t index = 0;    // character of the message
        std::size_t element = 0;  // of its pattern
        bool sending = false;
        bool keyDown = false;
        double nextEdge = 0.0;  // [samples]
    };

    bool closed() const { return position_ >= holdUntil_ && open_ <= 0.0; }
    void mixBlock(double toneHz, const float* tone, float* gain, float* added, std::size_t count);
    double crash(double c) const;  // a crash's sample, limited to its peak
    void keyStation(Station& station, double until, double toneHz);
    double fadeGain();  // the fading gain at the next sub-block's end, moving on
    void nextFadeSegment();

    double rate_;
    bool filtered_;
    bool noiseOn_;
    bool fadingOn_;
    bool staticOn_;
    double mainGain_ = 1.0;       // the main signal's gain before fading: below 1 where the band needs head-room
    double noiseSigma_ = 0.0;     // of each channel's input
    double crashPeak_ = 0.0;      // the loudest crashes' peak
    double crashSigma_ = 0.0;     // each channel's input at the start of the loudest crashes
    double crashInterval_ = 0.0;  // [samples] mean
    double fadeRate_ = 0.0;
    double fadeDepth_ = 0.0;
    double filterPower_ = 1.0;  // the low-pass's noise power gain

    std::int64_t position_ = 0;  // [samples] made so far
    std::int64_t bandTime_ = 0;  // [samples] made while the band was open: the stations' and the static's time
    std::int64_t holdUntil_ = 0;
    double open_ = 0.0;  // the band's level: 0 closed, 1 open
    double openStep_;
    double centreHz_ = 600.0;

    Random noiseRandom_;
    Random staticRandom_;
    Random fadeRandom_;
    LowPass lowI_;
    LowPass lowQ_;
    LowPass crashI_;  // the crashes' own, so that their peak can be limited
    LowPass crashQ_;
    double cosine_ = 1.0, sine_ = 0.0;  // the up-mixing oscillator
    double rotCos_ = 1.0, rotSin_ = 0.0;
    double rotHz_ = -1.0;

    double crashLevel_ = 0.0;  // the crash's current input standard deviation
    double crashDecay_ = 1.0;  // per sample
    double nextCrash_ = 0.0;   // [samples]

    bool fadeToTrough_ = true;
    double fadeFrom_ = 0.0, fadeTo_ = 0.0;    // [dB]
    double fadeLength_ = 1.0, fadeAt_ = 0.0;  // [samples]
    double fadeGain_ = 1.0;                   // at the start of the kSubBlock samples under way
    double fadeEnd_ = 1.0;                    // at their end

    StationTexts texts_;
    std::vector<Station> stations_;
    std::array<float, 256> scratch_{};
};

// Whether these conditions change the samples (the fist alone changes only the timing, in the engine).
bool ChangesSamples(const BandConditions& conditions);
// The band for an output at any rate, or nothing when the conditions change no sample: the output then makes
// the clean tone, bit for bit. `words`: drill words for the stations' texts. The seed must be fixed already
// (FixedSeed) so that every output built from it makes the same band.
platform::SignalMixerFactory MixerFactory(const BandConditions& conditions, std::vector<std::string> words = {});
// The conditions with a seed of their own where they have none (0): fresh from the system's entropy, and of
// the form a number given to --seed takes (SeedFromNumber), so that the seed a render names can be given back.
BandConditions FixedSeed(BandConditions conditions);
// The band seed for a number given to --seed: never 0 (which asks for a fresh one), whatever the number.
constexpr std::uint64_t SeedFromNumber(std::uint32_t number) { return (std::uint64_t{1} << 32) | number; }
// The number that gives this band seed, nothing for a seed no number gives.
std::optional<std::uint32_t> SeedNumber(std::uint64_t seed);

}  // namespace tavo::conditions
