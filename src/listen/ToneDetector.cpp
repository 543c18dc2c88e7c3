#include "listen/ToneDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tavo::listen {

namespace {

constexpr double kDecimatedTargetHz = 4000.0;  // enough for a tone up to 1200 Hz and its drift
constexpr double kAntiAliasHz = 1500.0;
constexpr double kSideOffsetHz = 200.0;  // the crash channels: two cycles of kSideFilterMs, a null for the tone
constexpr double kSideFilterMs = 10.0;
constexpr double kLockRatio = 8.0;                         // the tone's bin over the band's median power, to be found
constexpr double kTrackRatio = 3.0;                        // ... to be followed
constexpr int kLockBlocks = 4;                             // spectra averaged before the tone may be found
constexpr double kWindowMs = 3000.0;                       // the most of the latest sound the levels are taken over
constexpr double kLevelDits = 15.0, kMinLevelMs = 1000.0;  // ... and the least
// The noise is read from a low percentile (the filter smears each mark over the spaces beside it, so only
// part of the time is noise alone) and taken as the Rayleigh distribution of a filtered noise's magnitude.
constexpr double kNoisePercentile = 0.08, kSignalPercentile = 0.92;
constexpr double kMinThresholdSigmas = 2.5;  // noise alone passes it 4 % of the time, and briefly
constexpr double kHysteresis = 0.05;
constexpr double kThresholdPlace = 0.4;  // of the way from the noise's mean to the signal
// The filter's length: no longer than the signal needs to stand clear of the noise (a short filter keeps the
// short spaces of a hand key), from under half a dit to a little under one.
constexpr double kMinFilterDits = 0.4, kMaxFilterDits = 0.9;
constexpr double kWantedSigmas = 9.0;  // the signal's level over the noise's sigma that a long enough filter gives
constexpr std::size_t kSpaceValuesNeeded = 200;
constexpr double kGlitchDits = 0.4;  // shorter marks and spaces are not taken
constexpr double kCrashOverNoise = 4.0;
constexpr double kCrashOverTone = 0.5;
constexpr double kCrashOverSignal = 0.3;  // a key's edge spills less than a tenth of the tone
constexpr std::size_t kMarksKept = 32;
constexpr double kMisfitCap = 0.4;  // [natural log of a ratio] about a factor of 1.5
constexpr double kMaxMeanMisfit = 0.2;
constexpr std::size_t kMarksToMeasure = 6;

void Fft(std::vector<std::complex<float>>& data)
{
    const std::size_t n = data.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1U;
        for (; (j & bit) != 0; bit >>= 1U)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1U) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<float> w(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<float> wk(1.0F, 0.0F);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<float> u = data[i + k];
                const std::complex<float> v = data[i + k + length / 2] * wk;
                data[i + k] = u + v;
                data[i + k + length / 2] = u - v;
                wk *= w;
            }
        }
    }
}

double Percentile(std::vector<float>& values, double fraction)
{
    const auto at = static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + at, values.end());
    return values[static_cast<std::size_t>(at)];
}

}  // namespace

ToneDetector::ToneDetector(double sampleRate, std::optional<double> fixedPitchHz)
    : rate_(sampleRate),
      decimation_(std::max<std::size_t>(1, static_cast<std::size_t>(sampleRate / kDecimatedTargetHz))),
      decimatedRate_(sampleRate / static_cast<double>(decimation_)),
      fixedPitch_(fixedPitchHz)
{
    if (decimation_ > 1) {
        const std::size_t taps = 8 * decimation_ + 1;
        const double cutoff = kAntiAliasHz / rate_;
        const double middle = static_cast<double>(taps - 1) / 2.0;
        antiAlias_.resize(taps);
        double sum = 0.0;
        for (std::size_t k = 0; k < taps; ++k) {
            const double x = static_cast<double>(k) - middle;
            const double sinc =
                x == 0.0 ? 2.0 * cutoff : std::sin(2.0 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
            const double window =
                0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(taps - 1));
            antiAlias_[k] = static_cast<float>(sinc * window);
            sum += sinc * window;
        }
        for (float& tap : antiAlias_)
            tap = static_cast<float>(tap / sum);
        history_.assign(2 * taps, 0.0F);
    }
    stepSamples_ = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(decimatedRate_ / 1000.0)));
    stepMs_ = static_cast<double>(stepSamples_) / decimatedRate_ * 1000.0;

    std::size_t fftSize = 256;
    while (static_cast<double>(fftSize) < decimatedRate_ / 4.0)
        fftSize *= 2;
    fftInput_.assign(fftSize, 0.0F);
    hann_.resize(fftSize);
    for (std::size_t i = 0; i < fftSize; ++i)
        hann_[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(fftSize)));
    spectrum_.assign(fftSize / 2, 0.0);

    ring_.assign(static_cast<std::size_t>(kMaxDitMs / stepMs_) + 2, {});
    shortRing_.assign(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kSideFilterMs / stepMs_))), {});
    sideRing_.assign(2 * std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kSideFilterMs / stepMs_))), {});
    recent_.assign(static_cast<std::size_t>(kWindowMs / stepMs_), 0.0F);
    recentSide_.assign(recent_.size(), 0.0F);
    spaceValues_.assign(recent_.size(), 0.0F);
    filterLength_ = static_cast<std::size_t>(std::lround(filterDits_ * ditMs_ / stepMs_));

    oscillator_.fill({1.0F, 0.0F});
}

void ToneDetector::process(std::span<const float> samples)
{
    for (const float x : samples) {
        blockPower_ += static_cast<double>(x) * x;
        if (++blockCount_ >= static_cast<std::size_t>(rate_ / 20.0)) {
            levelDb_ = 10.0 * std::log10(std::max(blockPower_ / static_cast<double>(blockCount_), 1e-12));
            blockPower_ = 0.0;
            blockCount_ = 0;
        }
        ++inputCount_;
        if (decimation_ == 1) {
            takeDecimated(x);
            continue;
        }
        const std::size_t taps = antiAlias_.size();
        history_[historyPos_] = x;
        history_[historyPos_ + taps] = x;
        historyPos_ = historyPos_ + 1 == taps ? 0 : historyPos_ + 1;
        if (++phaseCount_ < decimation_)
            continue;
        phaseCount_ = 0;
        const float* window = history_.data() + historyPos_;
        float sum = 0.0F;
        for (std::size_t k = 0; k < taps; ++k)
            sum += antiAlias_[k] * window[k];
        takeDecimated(sum);
    }
}

void ToneDetector::takeDecimated(float sample)
{
    ++decimatedCount_;
    fftInput_[fftFill_++] = sample;
    if (fftFill_ == fftInput_.size()) {
        spectrumBlock();
        const std::size_t half = fftInput_.size() / 2;
        std::copy(fftInput_.begin() + static_cast<std::ptrdiff_t>(half), fftInput_.end(), fftInput_.begin());
        fftFill_ = half;
    }
    if (locked_) {
        mix(sample);
        return;
    }
    lookBack_.push_back(sample);
    const auto kept = static_cast<std::size_t>(kLookBackSeconds * decimatedRate_);
    if (lookBack_.size() > kept + kept / 4) {
        const std::size_t drop = lookBack_.size() - kept;
        lookBack_.erase(lookBack_.begin(), lookBack_.begin() + static_cast<std::ptrdiff_t>(drop));
        mixedCount_ += static_cast<std::int64_t>(drop);
    }
}

void ToneDetector::spectrumBlock()
{
    const std::size_t n = fftInput_.size();
    std::vector<std::complex<float>> data(n);
    for (std::size_t i = 0; i < n; ++i) {
        data[i] = {fftInput_[i] * hann_[i], 0.0F};
    }
    Fft(data);
    ++spectrumBlocks_;
    const double weight = std::max(1.0 / spectrumBlocks_, 0.25);
    for (std::size_t k = 0; k < spectrum_.size(); ++k)
        spectrum_[k] += weight * (std::norm(data[k]) - spectrum_[k]);
    if (spectrumBlocks_ < kLockBlocks)
        return;

    const double binHz = decimatedRate_ / static_cast<double>(n);
    const auto bin = [&](double hz) {
        return std::clamp<std::size_t>(static_cast<std::size_t>(std::lround(hz / binHz)), 1, spectrum_.size() - 2);
    };
    std::vector<float> band;
    for (std::size_t k = bin(kMinPitchHz); k <= bin(kMaxPitchHz); ++k)
        band.push_back(static_cast<float>(spectrum_[k]));
    const double median = Percentile(band, 0.5);
    if (!(median > 0.0) && !locked_ && !fixedPitch_)
        return;

    double low = kMinPitchHz, high = kMaxPitchHz;
    if (fixedPitch_) {
        low = *fixedPitch_ - kPitchTrackHz;
        high = *fixedPitch_ + kPitchTrackHz;
    } else if (locked_) {
        low = pitchHz_ - kPitchTrackHz / 2.0;
        high = pitchHz_ + kPitchTrackHz / 2.0;
    }
    std::size_t peak = bin(low);
    for (std::size_t k = bin(low); k <= bin(high); ++k) {
        if (spectrum_[k] > spectrum_[peak])
            peak = k;
    }
    const double ratio = median > 0.0 ? spectrum_[peak] / median : 0.0;
    double found = fixedPitch_.value_or(0.0);  // a pitch given is taken as found, even before it stands clear
    if (ratio >= (locked_ ? kTrackRatio : kLockRatio)) {
        const double l = std::log(spectrum_[peak - 1] + 1e-30), c = std::log(spectrum_[peak] + 1e-30),
                     r = std::log(spectrum_[peak + 1] + 1e-30);
        const double curvature = l - 2.0 * c + r;
        const double offset = curvature < 0.0 ? std::clamp(0.5 * (l - r) / curvature, -0.5, 0.5) : 0.0;
        found = (static_cast<double>(peak) + offset) * binHz;
    } else if (locked_ || !fixedPitch_) {
        return;
    }
    if (locked_) {
        setPitch(found);
        return;
    }

    // Found: read the sound held back twice, first for the levels and the speed (its edges are dropped), then
    // for the edges, with the filter matched to that speed from the start.
    setPitch(found);
    locked_ = true;
    const std::vector<float> held = std::move(lookBack_);
    lookBack_.clear();
    const std::int64_t origin = mixedCount_;
    for (const float x : held)
        mix(x);
    mixedCount_ = origin;
    oscillator_.fill({1.0F, 0.0F});
    accTone_ = accLow_ = accHigh_ = {};
    accCount_ = 0;
    std::fill(ring_.begin(), ring_.end(), std::complex<float>{});
    std::fill(sideRing_.begin(), sideRing_.end(), std::complex<float>{});
    std::fill(shortRing_.begin(), shortRing_.end(), std::complex<float>{});
    filterSum_ = lowSum_ = highSum_ = shortSum_ = {};
    crashSteps_ = 0;
    edges_.clear();
    state_ = raw_ = false;
    pendingMs_ = rawSinceMs_ = 0.0;
    returnedMs_ = lastEdgeMs_ = -1e9;
    previousMagnitude_ = 0.0;
    for (const float x : held)
        mix(x);
}

void ToneDetector::setPitch(double hz)
{
    pitchHz_ = std::clamp(hz, kMinPitchHz - kPitchTrackHz, kMaxPitchHz + kPitchTrackHz);
    if (fixedPitch_)
        pitchHz_ = std::clamp(pitchHz_, *fixedPitch_ - kPitchTrackHz, *fixedPitch_ + kPitchTrackHz);
    const std::array<double, 3> hz3{pitchHz_, pitchHz_ - kSideOffsetHz, pitchHz_ + kSideOffsetHz};
    for (std::size_t k = 0; k < hz3.size(); ++k)
        rotation_[k] = std::polar(1.0F, static_cast<float>(-2.0 * std::numbers::pi * hz3[k] / decimatedRate_));
}

void ToneDetector::mix(float sample)
{
    ++mixedCount_;
    accTone_ += sample * oscillator_[0];
    accLow_ += sample * oscillator_[1];
    accHigh_ += sample * oscillator_[2];
    for (std::size_t k = 0; k < oscillator_.size(); ++k)
        oscillator_[k] *= rotation_[k];
    if (++accCount_ < stepSamples_)
        return;
    for (std::complex<float>& o : oscillator_)  // kept on the unit circle
        o /= std::abs(o);
    const float scale = 1.0F / static_cast<float>(stepSamples_);
    step(accTone_ * scale, accLow_ * scale, accHigh_ * scale);
    accTone_ = accLow_ = accHigh_ = {};
    accCount_ = 0;
}

void ToneDetector::step(std::complex<float> tone, std::complex<float> lower, std::complex<float> upper)
{
    const std::size_t sides = sideRing_.size() / 2;
    lowSum_ += std::complex<double>(lower) - std::complex<double>(sideRing_[2 * sidePos_]);
    highSum_ += std::complex<double>(upper) - std::complex<double>(sideRing_[2 * sidePos_ + 1]);
    // The tone reaches the filter as many steps late as the side channels sum, so that a crash is seen before
    // it gets there.
    const std::complex<float> late = shortRing_[sidePos_];
    shortSum_ += std::complex<double>(tone) - std::complex<double>(late);
    sideRing_[2 * sidePos_] = lower;
    sideRing_[2 * sidePos_ + 1] = upper;
    shortRing_[sidePos_] = tone;
    sidePos_ = (sidePos_ + 1) % sides;
    tone = late;
    const double side = std::min(std::abs(lowSum_), std::abs(highSum_)) / static_cast<double>(sides);
    // A crash fills the side channels about as much as the tone's own over the same short time, and loudly; a
    // key's edge spills only a little beside the tone. While it lasts, the filter is fed the level it holds
    // instead, so that a mark stays a mark and a space a space.
    const double shortTone = std::abs(shortSum_) / static_cast<double>(sides);
    if (sideNoise_ > 0.0 && side > kCrashOverNoise * sideNoise_ && side > kCrashOverTone * shortTone &&
        side > kCrashOverSignal * signalLevel_)
        crashSteps_ = sides;  // the late tone still holds the crash's end that long
    const bool crash = crashSteps_ > 0;
    if (crash) {
        --crashSteps_;
        tone = std::complex<float>(filterSum_ / static_cast<double>(filterLength_));
    }
    const std::size_t size = ring_.size();
    filterSum_ += std::complex<double>(tone) - std::complex<double>(ring_[(ringPos_ + size - filterLength_) % size]);
    ring_[ringPos_] = tone;
    ringPos_ = (ringPos_ + 1) % size;
    if (stepCount_ % 4096 == 0) {  // against rounding creeping into the running sums
        filterSum_ = shortSum_ = lowSum_ = highSum_ = {};
        for (std::size_t k = 1; k <= filterLength_; ++k)
            filterSum_ += std::complex<double>(ring_[(ringPos_ + size - k) % size]);
        for (std::size_t k = 0; k < sides; ++k) {
            shortSum_ += std::complex<double>(shortRing_[k]);
            lowSum_ += std::complex<double>(sideRing_[2 * k]);
            highSum_ += std::complex<double>(sideRing_[2 * k + 1]);
        }
    }
    const double magnitude = std::abs(filterSum_) / static_cast<double>(filterLength_);
    if (!crash) {
        recent_[recentPos_] = static_cast<float>(magnitude);
        recentSide_[recentPos_] = static_cast<float>(side);
        recentPos_ = (recentPos_ + 1) % recent_.size();
        recentFill_ = std::min(recentFill_ + 1, recent_.size());
    }
    if (++sinceLevels_ >= 50 || (recentFill_ < 200 && sinceLevels_ >= 10)) {
        sinceLevels_ = 0;
        updateLevels();
    }
    ++stepCount_;
    decide(magnitude);
    // Noise alone: well inside a space, the filter holding nothing of the mark before it.
    if (!crash && !state_ && !raw_ && magnitude < threshold_ && lastEdgeMs_ > 0.0 &&
        nowMs() - delayMs() - lastEdgeMs_ > 2.0 * delayMs()) {
        spaceValues_[spacePos_] = static_cast<float>(magnitude);
        spacePos_ = (spacePos_ + 1) % spaceValues_.size();
        spaceFill_ = std::min(spaceFill_ + 1, spaceValues_.size());
    }
    previousMagnitude_ = magnitude;
}

void ToneDetector::updateLevels()
{
    if (recentFill_ < 50)
        return;
    // Every third value: the filter's output changes little from one step to the next.
    // The latest stretch only, some fifteen dits, so that the levels follow fading.
    const std::size_t span =
        std::min(recentFill_, std::clamp<std::size_t>(static_cast<std::size_t>(kLevelDits * ditMs_ / stepMs_),
                                                      static_cast<std::size_t>(kMinLevelMs / stepMs_), recent_.size()));
    std::vector<float> values, sides;
    values.reserve(span / 3 + 1);
    sides.reserve(span / 3 + 1);
    for (std::size_t k = 0; k < span; k += 3) {
        const std::size_t i = (recentPos_ + recent_.size() - 1 - k) % recent_.size();
        values.push_back(recent_[i]);
        sides.push_back(recentSide_[i]);
    }
    noiseSigma_ = Percentile(values, kNoisePercentile) / std::sqrt(-2.0 * std::log(1.0 - kNoisePercentile));
    noiseLevel_ = noiseSigma_ * std::sqrt(std::numbers::pi / 2.0);  // the mean magnitude of noise alone
    signalLevel_ = Percentile(values, kSignalPercentile);
    sideNoise_ = Percentile(sides, 0.5);
    if (spaceFill_ >= kSpaceValuesNeeded) {
        std::vector<float> quiet(spaceValues_.begin(), spaceValues_.begin() + static_cast<std::ptrdiff_t>(spaceFill_));
        noiseSigma_ = Percentile(quiet, 0.5) / std::sqrt(2.0 * std::log(2.0));  // the Rayleigh median
        noiseLevel_ = noiseSigma_ * std::sqrt(std::numbers::pi / 2.0);
    }
    threshold_ =
        std::max(noiseLevel_ + kThresholdPlace * (signalLevel_ - noiseLevel_), kMinThresholdSigmas * noiseSigma_);
    // The level over the noise grows with the root of the filter's length.
    if (noiseSigma_ > 0.0 && signalLevel_ > 0.0) {
        const double sigmas = signalLevel_ / noiseSigma_;
        const double wanted = filterDits_ * std::pow(kWantedSigmas / sigmas, 2.0);
        const double dits = std::clamp(filterDits_ + 0.2 * (wanted - filterDits_), kMinFilterDits, kMaxFilterDits);
        if (std::abs(dits - filterDits_) > 0.05) {
            filterDits_ = dits;
            setDit(ditMs_);
        }
    }
}

double ToneDetector::delayMs() const
{
    return (static_cast<double>(filterLength_) / 2.0 + static_cast<double>(shortRing_.size())) * stepMs_ +
           (decimation_ > 1 ? static_cast<double>(antiAlias_.size() - 1) / 2.0 / rate_ * 1000.0 : 0.0);
}

double ToneDetector::edgeDelayMs(bool down) const
{
    // The filter's output rises (falls) over its length; the threshold is crossed that part of the way up
    // (down), not half way.
    const double span = signalLevel_ - noiseLevel_;
    const double place = span > 0.0 ? std::clamp((threshold_ - noiseLevel_) / span, 0.1, 0.9) : 0.5;
    return delayMs() + (down ? place - 0.5 : 0.5 - place) * static_cast<double>(filterLength_) * stepMs_;
}

double ToneDetector::nowMs() const
{
    return static_cast<double>(mixedCount_) * static_cast<double>(decimation_) / rate_ * 1000.0;
}

void ToneDetector::decide(double magnitude)
{
    if (threshold_ <= 0.0 || recentFill_ < 200)
        return;
    const double now = nowMs();
    const double up = threshold_ * (1.0 + kHysteresis), down = threshold_ * (1.0 - kHysteresis);
    const double glitchMs = kGlitchDits * ditMs_;
    {
        const double limit = raw_ ? down : up;
        const bool crossed = raw_ ? magnitude < limit : magnitude > limit;
        if (crossed) {
            const double span = magnitude - previousMagnitude_;
            const double fraction = span != 0.0 ? std::clamp((limit - previousMagnitude_) / span, 0.0, 1.0) : 1.0;
            const double at = now - stepMs_ * (1.0 - fraction);
            raw_ = !raw_;
            if (raw_ == state_) {
                returnedMs_ = at;  // back where it was decided: the change may yet come, after a brief return
            } else if (at - returnedMs_ >= glitchMs || pendingMs_ - delayMs() <= lastEdgeMs_) {
                pendingMs_ = at;  // a change begins here
            }
            // else: the return was a glitch inside the change, which keeps its start
        }
    }
    if (raw_ == state_ || now - pendingMs_ < glitchMs || now - returnedMs_ < glitchMs / 2.0)
        return;
    rawSinceMs_ = pendingMs_;
    state_ = raw_;
    const double at = std::max(rawSinceMs_ - edgeDelayMs(state_), lastEdgeMs_);
    if (!state_)
        updateDit(at - lastEdgeMs_);
    lastEdgeMs_ = at;
    edges_.push_back({state_, at, pitchHz_});
}

void ToneDetector::updateDit(double markMs)
{
    marks_.push_back(markMs);
    if (marks_.size() > kMarksKept)
        marks_.erase(marks_.begin());
    if (marks_.size() < kMarksToMeasure)
        return;
    // The dit length that the marks fit best as dits and dahs of three dits, each mark's misfit (in ratio)
    // capped, so that marks that are neither (noise heard as a short mark, a mark run into the next) weigh
    // little; a dit half as long would fit such marks and the dits as dahs far worse.
    std::vector<double> logs(marks_.size());
    std::transform(marks_.begin(), marks_.end(), logs.begin(), [](double m) { return std::log(std::max(m, 1.0)); });
    const double log3 = std::log(3.0);
    double bestCost = 1e300, dit = ditMs_;
    for (double candidate = kMinDitMs; candidate <= kMaxDitMs; candidate *= 1.02) {
        const double c = std::log(candidate);
        double cost = 0.0;
        for (const double l : logs)
            cost += std::min({std::abs(l - c), std::abs(l - c - log3), kMisfitCap});
        if (cost < bestCost) {
            bestCost = cost;
            dit = candidate;
        }
    }
    // A poor fit is no measure (mostly noise); a good one moves the filter a step toward it.
    if (bestCost > kMaxMeanMisfit * static_cast<double>(logs.size()))
        return;
    setDit(measuredDit_ ? std::clamp(dit, ditMs_ / 1.15, ditMs_ * 1.15) : dit);
    measuredDit_ = true;
}

void ToneDetector::setDit(double ms)
{
    ditMs_ = std::clamp(ms, kMinDitMs, kMaxDitMs);
    const auto length = std::clamp<std::size_t>(static_cast<std::size_t>(std::lround(filterDits_ * ditMs_ / stepMs_)),
                                                4, ring_.size() - 1);
    if (length == filterLength_)
        return;
    filterLength_ = length;
    const std::size_t size = ring_.size();
    filterSum_ = {};
    for (std::size_t k = 1; k <= filterLength_; ++k)
        filterSum_ += std::complex<double>(ring_[(ringPos_ + size - k) % size]);
}

double ToneDetector::settledMs() const
{
    if (!locked_)
        return static_cast<double>(mixedCount_) * static_cast<double>(decimation_) / rate_ * 1000.0;
    const double margin = delayMs() + 0.5 * static_cast<double>(filterLength_) * stepMs_;  // edgeDelayMs at most
    double settled = nowMs() - margin;
    if (raw_ != state_)
        settled = std::min(settled, pendingMs_ - margin);
    return std::max(settled, lastEdgeMs_);
}

void ToneDetector::finish()
{
    if (state_) {
        const double end = raw_ ? nowMs() - delayMs() : pendingMs_ - delayMs();
        state_ = raw_ = false;
        lastEdgeMs_ = std::max(end, lastEdgeMs_);
        edges_.push_back({false, lastEdgeMs_, pitchHz_});
    }
}

std::vector<ToneEdge> ToneDetector::takeEdges()
{
    std::vector<ToneEdge> taken;
    taken.swap(edges_);
    return taken;
}

}  // namespace tavo::listen
