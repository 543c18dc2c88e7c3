#include "conditions/LiveConditions.h"

#include "conditions/BandMixer.h"
#include "engine/CodeEngine.h"
#include "platform/ToneOutput.h"

namespace tavo::conditions {

LiveConditions::LiveConditions(engine::CodeEngine& engine, platform::ToneOutput& tone, std::vector<std::string> words)
    : engine_(engine), tone_(tone), words_(std::move(words))
{
}

LiveConditions::~LiveConditions() { engine_.setElementTiming(nullptr); }

void LiveConditions::apply(const BandConditions& conditions)
{
    const BandConditions fixed = FixedSeed(conditions);
    tone_.setMixer(MixerFactory(fixed, words_));
    engine_.setElementTiming(nullptr);
    fist_ = MainFist(fixed);
    if (fist_)
        engine_.setElementTiming(&*fist_);
}

}  // namespace tavo::conditions
