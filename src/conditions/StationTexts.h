#pragma once

#include "conditions/BandConditions.h"
#include "conditions/Random.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::conditions {

// What the other stations on the band send: CQ calls, callsigns, words. Messages are composed into a buffer
// of the caller's (the audio thread may compose them: no allocation), from the caller's random stream.
class StationTexts {
public:
    static constexpr std::size_t kMaxMessage = 96;

    // `words`: drill words to draw from besides a few common ones of our own (letters, digits and / ? . , =
    // only; others are passed over).
    explicit StationTexts(const std::vector<std::string>& words = {});

    // A message of `kind`, upper case, words separated by single spaces; returns its length (at most
    // kMaxMessage).
    std::size_t compose(InterferingStation::Text kind, Random& random, char* out) const;
    // The dots and dashes of `c` (upper case), nothing for a character the stations do not send.
    static std::string_view Pattern(char c);

private:
    std::vector<std::string> words_;
};

}  // namespace tavo::conditions
