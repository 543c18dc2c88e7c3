/*
 * Applies band conditions live: it hands the tone output a mixer built from the conditions and
 * gives the engine a Fist for its element timing, or no timing when the fist is off.
 */
#include "conditions/LiveConditions.h"

#include "conditions/BandMixer.h"
#include "engine/CodeEngine.h"
#include "platform/audio/ToneOutput.h"

namespace tavo::conditions {

LiveConditions::LiveConditions(engine::CodeEngine& engine, platform::ToneOutput& tone,
                               std::function<std::vector<std::string>()> words)
    : engine_(engine), tone_(tone), words_(std::move(words))
{
}

LiveConditions::~LiveConditions() { engine_.setElementTiming(nullptr); }

void LiveConditions::apply(const BandConditions& conditions)
{
    // The mixer and the fist both take this copy, so both draw from the same seed.
    const BandConditions fixed = FixedSeed(conditions);
    if (fixed.interference.on && words_ && !wordsRead_)
        wordsRead_ = words_();
    tone_.setMixer(MixerFactory(fixed, wordsRead_.value_or(std::vector<std::string>{})));
    // The engine is detached first because the next line replaces fist_, which would destroy the
    // Fist the engine still points at.
    engine_.setElementTiming(nullptr);
    fist_ = MainFist(fixed);
    if (fist_)
        engine_.setElementTiming(&*fist_);
}

}  // namespace tavo::conditions
