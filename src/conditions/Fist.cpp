#include "conditions/Fist.h"

#include "conditions/ConditionsSettings.h"

#include <algorithm>
#include <cmath>

namespace tavo::conditions {

Fist::Fist(const FistSettings& settings, std::uint64_t seed, std::uint64_t stream)
    : settings_(Effective(settings)), random_(seed, stream)
{
}

FistSettings Fist::Effective(const FistSettings& settings)
{
    FistSettings effective = settings;
    if (settings.profile == FistSettings::Profile::Custom)
        return effective;
    // A named profile stands for its own numbers, as the window fills them in.
    for (const FistProfile& p : FistProfiles()) {
        if (p.profile == settings.profile) {
            effective.jitterPercent = p.jitterPercent;
            effective.dahWeight = p.dahWeight;
            effective.spaceVariancePercent = p.spaceVariancePercent;
        }
    }
    return effective;
}

double Fist::spread(double percent)
{
    if (percent <= 0.0)
        return 1.0;
    // Log-normal with mean 1 and standard deviation `percent` / 100.
    const double relative = percent / 100.0;
    const double sigma = std::sqrt(std::log1p(relative * relative));
    return std::exp(sigma * random_.gaussian() - sigma * sigma / 2);
}

double Fist::factor(Span span)
{
    switch (span) {
    case Span::Dot:
        // A bug's dits are made by its spring: they keep a fifth of the hand's unevenness.
        return spread(settings_.profile == FistSettings::Profile::Bug ? settings_.jitterPercent / 5
                                                                      : settings_.jitterPercent);
    case Span::Dash: return settings_.dahWeight / 3.0 * spread(settings_.jitterPercent);
    case Span::ElementSpace:
    case Span::CharacterSpace:
    case Span::WordSpace: return spread(settings_.spaceVariancePercent);
    }
    return 1.0;
}

std::int32_t Fist::length(Span span, std::int32_t ms)
{
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(ms * factor(span))));
}

std::optional<Fist> MainFist(const BandConditions& conditions)
{
    constexpr std::uint64_t kMainFistStream = 4;  // beside the band's streams (BandMixer)
    if (!conditions.fist.on)
        return std::nullopt;
    return Fist(conditions.fist, conditions.seed, kMainFistStream);
}

}  // namespace tavo::conditions
