#include "conditions/BandMixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace tavo::conditions {

namespace {

constexpr double kToneRms = platform::ToneRenderer::kDefaultPeak / std::numbers::sqrt2;  // the main tone, keyed
constexpr double kOpenSeconds = 0.05;   // the band fades in and out over this
constexpr std::size_t kSubBlock = 256;  // [samples] fading gain and stations move on by at most this
constexpr double kLowestPitch = 50.0;   // [Hz] a station below it is not heard

// The parts' random streams.
enum Stream : std::uint64_t { NoiseStream = 1, StaticStream, FadeStream, MainFistStream, StationStream };

double decibels(double db) { return std::pow(10.0, db / 20.0); }

// A crash's starting level against its peak: band-limited noise peaks about this far above its RMS over the
// first tens of milliseconds, so the loudest crashes just reach the limit and the others lie below it.
constexpr double kCrashCrest = 2.5;
constexpr double kCrashKnee = 0.7;  // of the peak: crashes pass unchanged below it and are limited smoothly above

// `value` within [low, high]; `low` for what is no number.
double within(double value, double low, double high) { return std::isnan(value) ? low : std::clamp(value, low, high); }

double usableRate(double sampleRate) { return within(sampleRate, BandMixer::kLowestRate, 1e6); }

// The settings within the ranges the callers check, and a receiver filter the sample rate can carry.
BandConditions usable(BandConditions c, double rate)
{
    c.noise.snrDb = within(c.noise.snrDb, -10.0, 30.0);
    c.noise.bandwidthHz = within(c.noise.bandwidthHz, 100.0, std::min(2400.0, 0.4 * rate));
    c.fading.rateHz = within(c.fading.rateHz, 0.05, 2.0);
    c.fading.depthDb = within(c.fading.depthDb, 0.0, 30.0);
    c.statics.crashesPerMinute = within(c.statics.crashesPerMinute, 1.0, 600.0);
    c.statics.levelDb = within(c.statics.levelDb, -20.0, 20.0);
    c.interference.stations = std::clamp(c.interference.stations, 1, 3);
    for (InterferingStation& s : c.interference.station) {
        s.offsetHz = within(s.offsetHz, -800.0, 800.0);
        s.levelDb = within(s.levelDb, -30.0, 10.0);
        s.wpm = std::clamp(s.wpm, 5, 40);
    }
    return c;
}

}  // namespace

BandMixer::Station::Station(const InterferingStation& given, double givenLevel, double sampleRate,
                            const BandConditions& all, std::uint64_t seed, std::uint64_t stream)
    : settings(given), level(givenLevel), unit(1.2 / given.wpm * sampleRate), random(seed, stream), tone(sampleRate)
{
    if (all.fist.on)
        fist.emplace(all.fist, seed, stream + 100);
    nextEdge = random.uniform(0.2, 3.0) * sampleRate;  // each comes on the air at a moment of its own
}

BandMixer::BandMixer(const BandConditions& given, double sampleRate, const std::vector<std::string>& words)
    : rate_(usableRate(sampleRate)),
      filtered_(given.noise.on || given.statics.on),
      noiseOn_(given.noise.on),
      fadingOn_(given.fading.on),
      staticOn_(given.statics.on),
      openStep_(1.0 / (kOpenSeconds * rate_)),
      noiseRandom_(given.seed, NoiseStream),
      staticRandom_(given.seed, StaticStream),
      fadeRandom_(given.seed, FadeStream),
      texts_(words)
{
    const BandConditions conditions = usable(given, rate_);
    // The receiver filter: a fourth-order Butterworth low-pass at half the bandwidth on each base-band channel,
    // its corner then set so that its noise bandwidth is exactly the one asked for.
    const double bandwidth = conditions.noise.bandwidthHz;
    const auto build = [this](double corner) {
        constexpr std::array<double, 2> kQ{0.54119610014619698, 1.3065629648763766};
        const double w = 2 * std::numbers::pi * corner / rate_;
        for (std::size_t i = 0; i < 2; ++i) {
            const double alpha = std::sin(w) / (2 * kQ[i]);
            const double a0 = 1 + alpha;
            Biquad& b = lowI_.stages[i];
            b = {};
            b.b0 = (1 - std::cos(w)) / 2 / a0;
            b.b1 = (1 - std::cos(w)) / a0;
            b.b2 = b.b0;
            b.a1 = -2 * std::cos(w) / a0;
            b.a2 = (1 - alpha) / a0;
        }
        lowQ_ = lowI_;
        LowPass probe = lowI_;
        double power = 0.0;
        const auto length = static_cast<std::size_t>(rate_ * (0.2 + 40.0 / corner));
        for (std::size_t n = 0; n < length; ++n) {
            const double h = probe.step(n == 0 ? 1.0 : 0.0);
            power += h * h;
        }
        filterPower_ = power;
    };
    build(bandwidth / 2);
    build(bandwidth / 2 * bandwidth / noiseBandwidth());
    crashI_ = lowI_;
    crashQ_ = lowI_;

    // Head-room: the main tone is turned down as far as the noise, the stations and the crashes need, so that
    // their sum stays clear of clipping; what the settings say is relative to the tone as it is then. A crash
    // counts by its peak, which it reaches at once.
    const double tonePower = kToneRms * kToneRms;
    double power = tonePower;
    if (conditions.noise.on)
        power += tonePower / std::pow(10.0, conditions.noise.snrDb / 10.0);
    const int stations = conditions.interference.on ? conditions.interference.stations : 0;
    for (int i = 0; i < stations; ++i)
        power +=
            tonePower * std::pow(10.0, conditions.interference.station[static_cast<std::size_t>(i)].levelDb / 10.0);
    if (staticOn_)
        power += 2 * tonePower * std::pow(10.0, conditions.statics.levelDb / 10.0);  // (tone peak * level)^2
    if (conditions.noise.on || stations > 0 || staticOn_)
        mainGain_ = std::min(1.0, kHeadroomRms / std::sqrt(power));

    const double toneRms = kToneRms * mainGain_;
    if (conditions.noise.on) {
        const double noisePower = toneRms * toneRms / std::pow(10.0, conditions.noise.snrDb / 10.0);
        noiseSigma_ = std::sqrt(noisePower / filterPower_);
    }
    if (staticOn_) {
        crashPeak_ = toneRms * std::numbers::sqrt2 * decibels(conditions.statics.levelDb);
        crashSigma_ = crashPeak_ / kCrashCrest / std::sqrt(filterPower_);
        crashInterval_ = 60.0 / conditions.statics.crashesPerMinute * rate_;
        nextCrash_ = staticRandom_.exponential() * crashInterval_;
    }
    if (fadingOn_) {
        fadeRate_ = conditions.fading.rateHz;
        fadeDepth_ = conditions.fading.depthDb;
        fadeFrom_ = fadeTo_ = 0.0;
        fadeToTrough_ = true;
        nextFadeSegment();
        fadeAt_ = fadeRandom_.uniform() * fadeLength_;  // somewhere in its first swing
        fadeGain_ = fadeEnd_ = fadeGain();
    }
    stations_.reserve(static_cast<std::size_t>(stations));
    for (int i = 0; i < stations; ++i) {
        const InterferingStation& s = conditions.interference.station[static_cast<std::size_t>(i)];
        stations_.emplace_back(s, mainGain_ * decibels(s.levelDb), rate_, conditions, conditions.seed,
                               StationStream + static_cast<std::uint64_t>(i));
    }
}

double BandMixer::noiseBandwidth() const { return filterPower_ * rate_; }

void BandMixer::nextFadeSegment()
{
    fadeFrom_ = fadeTo_;
    // Swings between the full signal and a trough near the depth, each of its own length.
    fadeTo_ = fadeToTrough_ ? -fadeDepth_ * fadeRandom_.uniform(0.85, 1.0) : 0.0;
    fadeToTrough_ = !fadeToTrough_;
    fadeLength_ = rate_ / (2 * fadeRate_) * fadeRandom_.uniform(0.6, 1.4);
    fadeAt_ = 0.0;
}

double BandMixer::fadeGain()
{
    while (fadeAt_ >= fadeLength_) {
        fadeAt_ -= fadeLength_;
        const double left = fadeAt_;
        nextFadeSegment();
        fadeAt_ = std::min(left, fadeLength_);
    }
    const double x = fadeAt_ / fadeLength_;
    const double db = fadeFrom_ + (fadeTo_ - fadeFrom_) * (0.5 - 0.5 * std::cos(std::numbers::pi * x));
    return decibels(db);
}

void BandMixer::mix(double toneHz, const float* tone, float* gain, float* added, std::size_t count)
{
    if (toneHz > 0.0)
        centreHz_ = toneHz;
    for (std::size_t done = 0; done < count;) {
        // Pieces never cross a multiple of kSubBlock of the band's time, so that the band is the same however
        // the output cuts its blocks; it closes only where a piece begins on one.
        const auto cell = static_cast<std::size_t>(bandTime_ % static_cast<std::int64_t>(kSubBlock));
        if (cell == 0 && closed()) {
            // Closed: the main signal alone, at its gain, until it sounds; nothing moves on.
            std::size_t quiet = done;
            while (quiet < count && tone[quiet] == 0.0f)
                ++quiet;
            std::fill(gain + done, gain + quiet, static_cast<float>(mainGain_ * fadeGain_));
            std::fill(added + done, added + quiet, 0.0f);
            position_ += static_cast<std::int64_t>(quiet - done);
            done = quiet;
            if (done == count)
                break;
        }
        const std::size_t n = std::min(count - done, kSubBlock - cell);
        mixBlock(centreHz_, tone + done, gain + done, added + done, n);
        done += n;
    }
}

double BandMixer::crash(double c) const
{
    // Unchanged below the knee, then bending smoothly (its slope continuous) towards the peak.
    const double knee = kCrashKnee * crashPeak_;
    const double size = std::abs(c);
    if (size <= knee)
        return c;
    const double room = crashPeak_ - knee;
    return std::copysign(knee + room * std::tanh((size - knee) / room), c);
}

void BandMixer::mixBlock(double toneHz, const float* tone, float* gain, float* added, std::size_t n)
{
    // The main signal's gain: the fading taken at every kSubBlock samples of the band's time and followed in a
    // straight line between.
    const auto cell = static_cast<std::size_t>(bandTime_ % static_cast<std::int64_t>(kSubBlock));
    if (cell == 0) {
        fadeGain_ = fadeEnd_;
        if (fadingOn_) {
            fadeAt_ += static_cast<double>(kSubBlock);
            fadeEnd_ = fadeGain();
        }
    }
    const double step = (fadeEnd_ - fadeGain_) / static_cast<double>(kSubBlock);
    for (std::size_t k = 0; k < n; ++k)
        gain[k] = static_cast<float>(mainGain_ * (fadeGain_ + step * static_cast<double>(cell + k + 1)));

    // Noise and static at base band, through the filter, up to the tone's pitch.
    if (filtered_) {
        if (toneHz != rotHz_) {
            rotHz_ = toneHz;
            rotCos_ = std::cos(2 * std::numbers::pi * toneHz / rate_);
            rotSin_ = std::sin(2 * std::numbers::pi * toneHz / rate_);
        }
        const double start = static_cast<double>(bandTime_);
        for (std::size_t k = 0; k < n; ++k) {
            double i = 0.0;
            double q = 0.0;
            if (noiseOn_) {
                i = noiseSigma_ * noiseRandom_.quickGaussian();
                q = noiseSigma_ * noiseRandom_.quickGaussian();
            }
            i = lowI_.step(i);
            q = lowQ_.step(q);
            double bang = 0.0;
            if (staticOn_) {
                if (start + static_cast<double>(k) >= nextCrash_) {
                    // A crash: loud at once, dying away over tens of milliseconds.
                    crashLevel_ = crashSigma_ * decibels(staticRandom_.uniform(-6.0, 0.0));
                    crashDecay_ = std::exp(-1.0 / (staticRandom_.uniform(0.015, 0.12) * rate_));
                    nextCrash_ += std::max(1.0, staticRandom_.exponential() * crashInterval_);
                }
                double ci = 0.0;
                double cq = 0.0;
                if (crashLevel_ > 0.0) {
                    ci = crashLevel_ * staticRandom_.quickGaussian();
                    cq = crashLevel_ * staticRandom_.quickGaussian();
                    crashLevel_ *= crashDecay_;
                    if (crashLevel_ < 1e-7)
                        crashLevel_ = 0.0;
                }
                bang = crash(crashI_.step(ci) * cosine_ - crashQ_.step(cq) * sine_);
            }
            added[k] = static_cast<float>(i * cosine_ - q * sine_ + bang);
            const double c = cosine_ * rotCos_ - sine_ * rotSin_;
            sine_ = sine_ * rotCos_ + cosine_ * rotSin_;
            cosine_ = c;
        }
        if ((cell + n) % kSubBlock == 0) {
            const double norm = 1.0 / std::sqrt(cosine_ * cosine_ + sine_ * sine_);
            cosine_ *= norm;
            sine_ *= norm;
        }
    } else {
        std::fill(added, added + n, 0.0f);
    }

    // The other stations, each keyed a little ahead of what it renders.
    for (Station& station : stations_) {
        keyStation(station,
                   static_cast<double>(bandTime_ + static_cast<std::int64_t>(n)) + station.tone.riseSamples() + 1,
                   toneHz);
        station.tone.render(scratch_.data(), n);
        const auto level = static_cast<float>(station.level);
        for (std::size_t k = 0; k < n; ++k)
            added[k] += level * scratch_[k];
    }

    // Opening or closing, sample by sample: open while the main signal sounds and kHoldSeconds after.
    const auto hold = static_cast<std::int64_t>(kHoldSeconds * rate_);
    for (std::size_t k = 0; k < n; ++k) {
        const std::int64_t at = position_ + static_cast<std::int64_t>(k);
        if (tone[k] != 0.0f)
            holdUntil_ = at + 1 + hold;
        const double target = at < holdUntil_ ? 1.0 : 0.0;
        if (open_ != target)
            open_ = target > open_ ? std::min(target, open_ + openStep_) : std::max(target, open_ - openStep_);
        if (open_ != 1.0)
            added[k] = static_cast<float>(open_ * added[k]);
    }
    position_ += static_cast<std::int64_t>(n);
    bandTime_ += static_cast<std::int64_t>(n);
}

void BandMixer::keyStation(Station& station, double until, double toneHz)
{
    using Span = engine::ElementTiming::Span;
    const auto factor = [&station](Span span) { return station.fist ? station.fist->factor(span) : 1.0; };
    const double pitch = std::abs(toneHz + station.settings.offsetHz);
    while (station.nextEdge < until && station.tone.canAccept()) {
        if (!station.sending) {
            station.length = texts_.compose(station.settings.text, station.random, station.message.data());
            station.index = 0;
            station.element = 0;
            station.sending = station.length > 0;
            if (!station.sending) {
                station.nextEdge += rate_;
                continue;
            }
        }
        const std::string_view pattern = StationTexts::Pattern(station.message[station.index]);
        if (station.keyDown) {
            station.tone.toneOff(station.nextEdge);
            station.keyDown = false;
            double space = 0.0;
            if (++station.element < pattern.size()) {
                space = station.unit * factor(Span::ElementSpace);
            } else {
                station.element = 0;
                ++station.index;
                if (station.index >= station.length) {
                    station.sending = false;  // off the air for a while
                    space = station.random.uniform(1.5, 8.0) * rate_;
                } else if (station.message[station.index] == ' ') {
                    ++station.index;
                    space = 7 * station.unit * factor(Span::WordSpace);
                } else {
                    space = 3 * station.unit * factor(Span::CharacterSpace);
                }
            }
            station.nextEdge += space;
        } else if (pattern.empty()) {
            // Nothing to send for this character.
            if (++station.index >= station.length)
                station.sending = false;
        } else {
            if (pitch >= kLowestPitch)
                station.tone.toneOn(pitch, station.nextEdge);
            station.keyDown = true;
            const bool dah = pattern[station.element] == '-';
            station.nextEdge += (dah ? 3 : 1) * station.unit * factor(dah ? Span::Dash : Span::Dot);
        }
    }
}

bool ChangesSamples(const BandConditions& conditions)
{
    return conditions.noise.on || conditions.fading.on || conditions.statics.on || conditions.interference.on;
}

platform::SignalMixerFactory MixerFactory(const BandConditions& conditions, std::vector<std::string> words)
{
    if (!ChangesSamples(conditions))
        return {};
    return [conditions, words = std::move(words)](double sampleRate) -> std::unique_ptr<platform::SignalMixer> {
        return std::make_unique<BandMixer>(conditions, sampleRate, words);
    };
}

BandConditions FixedSeed(BandConditions conditions)
{
    if (conditions.seed == 0) {
        std::random_device entropy;
        conditions.seed = SeedFromNumber(static_cast<std::uint32_t>(entropy()));
    }
    return conditions;
}

std::optional<std::uint32_t> SeedNumber(std::uint64_t seed)
{
    if (seed >> 32 != 1)
        return std::nullopt;
    return static_cast<std::uint32_t>(seed);
}

}  // namespace tavo::conditions
