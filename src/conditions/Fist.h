#pragma once

#include "conditions/BandConditions.h"
#include "conditions/Random.h"
#include "engine/ElementTiming.h"

#include <cstdint>
#include <optional>

namespace tavo::conditions {

// A sender's hand: each element and each space is stretched or shortened at random around its ideal length
// (log-normal, so never below zero, with the mean at the ideal length and the standard deviation the setting's
// per cent of it), and dahs are `dahWeight` dits long rather than three. The main signal's elements take their
// lengths from one (through the engine's ElementTiming), each interfering station from its own.
class Fist : public engine::ElementTiming {
public:
    using Span = engine::ElementTiming::Span;

    Fist(const FistSettings& settings, std::uint64_t seed, std::uint64_t stream);

    // The settings a profile stands for (Custom: the given ones).
    static FistSettings Effective(const FistSettings& settings);

    // How much longer than its ideal length this span is, as a factor.
    double factor(Span span);
    std::int32_t length(Span span, std::int32_t ms) override;

private:
    double spread(double percent);

    FistSettings settings_;
    Random random_;
};

// The main signal's hand for these conditions (nothing while the fist is off), from the seed's own stream.
std::optional<Fist> MainFist(const BandConditions& conditions);

}  // namespace tavo::conditions
