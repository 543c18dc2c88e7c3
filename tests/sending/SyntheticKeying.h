#pragma once

#include "engine/CharacterSender.h"
#include "sending/Keyer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::sending::test {

// How a synthetic sender keys: its character speed, the spacing between characters and words, how far each
// length strays, and the habits of a fist.
struct KeyingStyle {
    double wpm = 15.0;           // character speed: a dit is 1200 / wpm ms
    double farnsworthWpm = 0.0;  // overall speed with Farnsworth spacing (0: none)
    double jitter = 0.0;         // each length times 1 + g, g normal with this standard deviation
    double dahUnits = 3.0;       // a bug's dahs are longer
    double ditUnits = 1.0;
    double elementSpaceUnits = 1.0;
    double characterSpaceUnits = 3.0;
    double wordSpaceUnits = 7.0;
};

// Keys text as a sender would, into edges on a timeline; fixed seed, so every run is alike. Uses its own
// uniform draw from the generator's bits, so the keying is the same with every standard library.
class SyntheticSender {
public:
    explicit SyntheticSender(std::uint32_t seed, double startMs = 1000.0) : random_(seed), nowMs_(startMs) {}

    // Keys `text` (letters, digits, punctuation of the code table; ' ' between words) and the space after it
    // (a word space where the text ends in ' ').
    void send(std::string_view text, const KeyingStyle& style)
    {
        const double unit = 1200.0 / style.wpm;
        double characterSpace = style.characterSpaceUnits * unit;
        double wordSpace = style.wordSpaceUnits * unit;
        if (style.farnsworthWpm > 0.0 && style.farnsworthWpm < style.wpm) {
            // The ARRL's Farnsworth timing: the added time spread over the 19 units of a word's gaps.
            const double c = style.wpm;
            const double s = style.farnsworthWpm;
            const double gapUnitMs = 1000.0 * (60.0 * c - 37.2 * s) / (c * s) / 19.0;
            characterSpace = 3.0 * gapUnitMs;
            wordSpace = 7.0 * gapUnitMs;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == ' ')
                continue;
            const std::optional<std::string_view> pattern = engine::StandardPattern(static_cast<std::uint8_t>(c));
            if (!pattern)
                continue;
            for (std::size_t k = 0; k < pattern->size(); ++k) {
                mark(((*pattern)[k] == '-' ? style.dahUnits : style.ditUnits) * unit, style.jitter);
                if (k + 1 < pattern->size())
                    space(style.elementSpaceUnits * unit, style.jitter);
            }
            const bool wordEnds = i + 1 >= text.size() || text[i + 1] == ' ';
            if (i + 1 < text.size() || wordEnds)
                space(wordEnds ? wordSpace : characterSpace, style.jitter);
        }
    }

    void mark(double ms, double jitter)
    {
        edges.push_back({true, nowMs_});
        nowMs_ += stray(ms, jitter);
        edges.push_back({false, nowMs_});
    }
    void space(double ms, double jitter) { nowMs_ += stray(ms, jitter); }

    double nowMs() const { return nowMs_; }
    std::vector<KeyingEdge> edges;

private:
    double uniform() { return (static_cast<double>(random_()) + 0.5) / 4294967296.0; }  // (0, 1)
    double stray(double ms, double jitter)
    {
        if (jitter == 0.0)
            return ms;
        // Box and Muller's normal draw; a length never falls below a fifth of itself.
        const double g = std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * 3.141592653589793 * uniform());
        return ms * std::max(0.2, 1.0 + jitter * g);
    }

    std::mt19937 random_;
    double nowMs_;
};

// Random practice text: words of the commonest English words and some groups, fixed by the seed.
inline std::string PracticeText(std::uint32_t seed, std::size_t words)
{
    static constexpr std::string_view kWords[] = {
        "THE",  "OF",    "AND",   "TO",   "IN",   "IS",   "YOU",   "THAT", "IT",   "HE",   "WAS",   "FOR",
        "ON",   "ARE",   "AS",    "WITH", "HIS",  "THEY", "AT",    "BE",   "THIS", "HAVE", "FROM",  "OR",
        "ONE",  "HAD",   "BY",    "WORD", "BUT",  "NOT",  "WHAT",  "ALL",  "WERE", "WE",   "WHEN",  "YOUR",
        "CAN",  "SAID",  "THERE", "USE",  "AN",   "EACH", "WHICH", "SHE",  "DO",   "HOW",  "THEIR", "IF",
        "CQ",   "DE",    "RST",   "599",  "QTH",  "NAME", "73",    "TNX",  "FB",   "OM",   "WX",    "HR",
        "QRZ?", "K",     "AR",    "5NN",  "TU",   "GM",   "ES",    "UR",   "RIG",  "ANT",  "PWR",   "100W",
        "JUMP", "QUICK", "BROWN", "FOX",  "LAZY", "DOG",  "ZERO",  "SIX",  "VEX",  "JAB",  "KIX",   "W1AW/4",
        "0",    "1.5",   "X",     "Q,",   "E",    "T",    "5",     "H",    "M",    "O",    "I",     "S"};
    std::mt19937 random(seed);
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        if (i > 0)
            text += ' ';
        text += kWords[random() % std::size(kWords)];
    }
    return text;
}

}  // namespace tavo::sending::test
