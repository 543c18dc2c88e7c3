#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tavo::conditions {

// The band's own random numbers: xoshiro256** seeded through splitmix64, so that a seed gives the same sounds on
// every machine and every build (the standard library's distributions may differ between its versions). Each
// part of the band draws from a stream of its own (`stream`), so that turning one part on or off leaves what
// the others make as it was.
class Random {
public:
    Random(std::uint64_t seed, std::uint64_t stream)
    {
        std::uint64_t x = seed ^ (0x9e3779b97f4a7c15ULL * (stream + 1));
        for (auto& word : state_)
            word = splitmix(x);
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // Exponential with mean 1.
    double exponential() { return -std::log1p(-uniform()); }
    // Standard normal (Box-Muller; the second value of each pair is kept for the next call).
    double gaussian()
    {
        if (haveSpare_) {
            haveSpare_ = false;
            return spare_;
        }
        const double u = 1.0 - uniform();  // (0, 1]
        const double v = uniform();
        const double r = std::sqrt(-2.0 * std::log(u));
        spare_ = r * std::sin(2 * std::numbers::pi * v);
        haveSpare_ = true;
        return r * std::cos(2 * std::numbers::pi * v);
    }
    // Zero mean, unit variance, from the sum of four uniform values (Irwin-Hall): cheap enough for every sample
    // of the noise. Within 3.4 standard deviations; the receiver filter, which averages dozens of samples at
    // the least, turns it into Gaussian noise all the same.
    float quickGaussian()
    {
        const std::uint64_t r = next();
        const auto sum = static_cast<float>((r & 0xffff) + ((r >> 16) & 0xffff) + ((r >> 32) & 0xffff) + (r >> 48));
        constexpr float kMean = 4 * 32767.5f;
        constexpr float kScale = 1.7320508f / 65536.0f;  // sqrt(12 / 4) over the span of one value
        return (sum - kMean) * kScale;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static std::uint64_t splitmix(std::uint64_t& x)
    {
        std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::array<std::uint64_t, 4> state_{};
    double spare_ = 0.0;
    bool haveSpare_ = false;
};

}  // namespace tavo::conditions
