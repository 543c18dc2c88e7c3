#pragma once

#include "conditions/BandConditions.h"
#include "conditions/Fist.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavo::engine {
class CodeEngine;
}
namespace tavo::platform {
class ToneOutput;
}

namespace tavo::conditions {

// The band for live sounding: hands the mixer to the live tone output (which builds one for each device at its
// own rate and swaps it in on the audio thread without a lock) and the sender's hand to the engine. Everything
// off gives the output no mixer and the engine no hand: the clean tone, exact to the sample, as before. Meant for
// the Band Conditions window's apply hook (at start-up, OK and Apply). User-interface thread.
class LiveConditions {
public:
    // `words` gives what the other stations may send; it is read once, when they are first switched on, so the
    // program reads no word list at start-up for a band that may never have stations.
    LiveConditions(engine::CodeEngine& engine, platform::ToneOutput& tone,
                   std::function<std::vector<std::string>()> words = {});
    ~LiveConditions();
    LiveConditions(const LiveConditions&) = delete;
    LiveConditions& operator=(const LiveConditions&) = delete;

    // From now on. A seed of 0 draws a fresh one.
    void apply(const BandConditions& conditions);

private:
    engine::CodeEngine& engine_;
    platform::ToneOutput& tone_;
    std::function<std::vector<std::string>()> words_;
    std::optional<std::vector<std::string>> wordsRead_;
    std::optional<Fist> fist_;
};

}  // namespace tavo::conditions
