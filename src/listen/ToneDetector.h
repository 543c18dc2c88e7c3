#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavo::listen {

// A key edge heard in the sound: the tone starting (down) or stopping, at `timeMs` on the stream's own time
// (0 at its first sample), with the pitch it was heard at.
struct ToneEdge {
    bool down = false;
    double timeMs = 0.0;   // [ms]
    double pitchHz = 0.0;  // [Hz]

    friend bool operator==(const ToneEdge&, const ToneEdge&) = default;
};

inline constexpr double kMinPitchHz = 200.0, kMaxPitchHz = 1200.0;  // [Hz] where a tone is looked for
inline constexpr double kPitchTrackHz = 50.0;  // [Hz] how far a tone is followed from where it was found

// Hears a keyed tone in a stream of mono samples and turns it into key edges, ready for the decoder:
// - Pitch: the strongest steady tone between kMinPitchHz and kMaxPitchHz in a running average of the spectrum
//   (about 1 s), found once it stands well clear of the noise, then followed as it drifts (up to kPitchTrackHz
//   either way). A fixed pitch is taken as found (once the first spectra are in) and followed within the same
//   distance. The sound
//   heard before the tone was found (up to kLookBackSeconds) is read as soon as it is, so the first characters
//   are not lost.
// - Filter: the tone is mixed down to zero and summed coherently over one dit (a filter matched to the speed);
//   the dit length comes from the marks heard so far, starting from kStartDitMs.
// - Threshold: half way between the signal's level (high percentile of the filter's output over the last
//   seconds) and the noise's (a low one), never nearer the noise than a false mark would come, so it follows
//   fading and a changing noise floor. A mark or space shorter than about a third of a dit is a glitch.
// - Static: a crash covers the receiver's whole band while the tone is narrow; while the channels either side
//   of the tone jump far above their own noise together, as loud as the tone's channel, the filter is fed the
//   level it holds instead of the crash.
// Edges are dated at the middle of the filter's rise and fall, so their times are those of the keying.
// The work per sample is a few multiplications: a decoder runs at hundreds of times real time.
class ToneDetector {
public:
    static constexpr double kLookBackSeconds = 4.0;
    static constexpr double kStartDitMs = 50.0;
    static constexpr double kMinDitMs = 15.0, kMaxDitMs = 200.0;  // [ms] 80 to 6 wpm

    explicit ToneDetector(double sampleRate, std::optional<double> fixedPitchHz = {});

    // Mono samples following the previous ones (any scale: the detector follows the level).
    void process(std::span<const float> samples);
    // The stream has ended: a mark still held is closed at its end.
    void finish();

    // The edges found since the last call.
    std::vector<ToneEdge> takeEdges();

    // The tone was found (a fixed pitch: the first spectra are in).
    bool locked() const { return locked_; }
    // [Hz] The tone's pitch now; 0 before it was found.
    double pitchHz() const { return locked_ ? pitchHz_ : 0.0; }
    // [ms] The dit length the filter is matched to.
    double ditMs() const { return ditMs_; }
    // [ms] Time of the stream heard so far, less what the detector still holds back: the decoder may treat the
    // silence up to here as silence.
    double settledMs() const;
    // [dB] The input level over the latest block, relative to full scale (a sine of amplitude 1 is -3 dB).
    double levelDb() const { return levelDb_; }

private:
    void takeDecimated(float sample);
    void spectrumBlock();
    void mix(float sample);
    void step(std::complex<float> tone, std::complex<float> lower, std::complex<float> upper);
    void decide(double magnitude);
    void updateLevels();
    void updateDit(double markMs);
    void setDit(double ms);
    void setPitch(double hz);
    double delayMs() const;               // [ms] from the keying to the filter's output crossing half way
    double nowMs() const;                 // [ms] the end of the sound mixed so far
    double edgeDelayMs(bool down) const;  // [ms] from the keying to where the threshold is crossed

    double rate_;                   // [Hz] input
    std::size_t decimation_;        // input samples a decimated sample
    double decimatedRate_;          // [Hz]
    std::vector<float> antiAlias_;  // FIR taps, evaluated once per decimated sample
    std::vector<float> history_;    // input ring for the FIR
    std::size_t historyPos_ = 0;
    std::size_t phaseCount_ = 0;
    std::int64_t inputCount_ = 0;
    double blockPower_ = 0.0;
    std::size_t blockCount_ = 0;
    double levelDb_ = -120.0;

    // Pitch
    std::optional<double> fixedPitch_;
    bool locked_ = false;
    double pitchHz_ = 0.0;
    std::vector<float> hann_;
    std::vector<float> fftInput_;  // the latest decimated samples, one FFT block
    std::size_t fftFill_ = 0;
    std::vector<double> spectrum_;  // running average of the power spectrum
    int spectrumBlocks_ = 0;
    std::vector<float> lookBack_;  // decimated samples not yet mixed (before the tone is found)
    std::int64_t mixedCount_ = 0;  // decimated samples mixed so far (or dropped from the look-back)
    std::int64_t decimatedCount_ = 0;

    // Mixing: tone and the two side channels, summed per step
    std::array<std::complex<float>, 3> oscillator_{};  // tone, lower and upper side channel
    std::array<std::complex<float>, 3> rotation_{};    // a sample's turn of each
    std::complex<float> accTone_{}, accLow_{}, accHigh_{};
    std::size_t accCount_ = 0;
    std::size_t stepSamples_ = 4;  // decimated samples a step
    double stepMs_ = 1.0;
    std::int64_t stepCount_ = 0;

    // Matched filter over the steps
    std::vector<std::complex<float>> ring_;
    std::size_t ringPos_ = 0;
    std::size_t filterLength_ = 50;  // [steps]
    std::complex<double> filterSum_{};
    std::vector<std::complex<float>> sideRing_;
    std::size_t sidePos_ = 0;
    std::complex<double> lowSum_{}, highSum_{};
    std::vector<std::complex<float>> shortRing_;  // the tone's latest steps, as many as the side channels'
    std::complex<double> shortSum_{};
    std::size_t crashSteps_ = 0;  // the filter is fed its own level for so many steps more

    // Levels and decisions
    std::vector<float> recent_;  // filter magnitudes, the latest window
    std::size_t recentPos_ = 0, recentFill_ = 0;
    std::vector<float> recentSide_;
    std::vector<float> spaceValues_;  // filter magnitudes well inside spaces: noise alone
    std::size_t spacePos_ = 0, spaceFill_ = 0;
    double signalLevel_ = 0.0, noiseLevel_ = 0.0, noiseSigma_ = 0.0, sideNoise_ = 0.0;
    double threshold_ = 0.0;
    int sinceLevels_ = 0;
    bool state_ = false;        // the key as decided
    bool raw_ = false;          // the comparison with the threshold
    double rawSinceMs_ = 0.0;   // [ms] where the change decided last began (interpolated)
    double pendingMs_ = 0.0;    // [ms] where the comparison left the decided state, glitches inside bridged
    double returnedMs_ = -1e9;  // [ms] where it last came back to the decided state
    double previousMagnitude_ = 0.0;
    double lastEdgeMs_ = -1e9;
    std::vector<double> marks_;  // [ms] the latest marks' lengths
    double ditMs_ = kStartDitMs;
    double filterDits_ = 0.9;  // the filter's length [dits]
    bool measuredDit_ = false;
    std::vector<ToneEdge> edges_;
};

}  // namespace tavo::listen
