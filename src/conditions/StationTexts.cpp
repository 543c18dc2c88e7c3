/*
 * Composes the interfering stations' messages: CQ calls, pile-up callsigns, or runs of words drawn
 * from a fixed list plus the caller's drill words. Every draw comes from the Random the caller
 * passes. The text is written into the caller's buffer through Writer, which drops any word that
 * would overflow kMaxMessage.
 */
#include "conditions/StationTexts.h"

#include "engine/CharacterSender.h"

#include <algorithm>
#include <array>

namespace tavo::conditions {

namespace {

// Common words and operating abbreviations, heard on any band.
constexpr std::array<std::string_view, 40> kOwnWords{
    "THE", "AND",   "NAME", "RIG",  "ANT",  "WX",   "TEMP",  "HR",     "FB",   "OM",   "TNX",     "FER", "CALL",
    "UR",  "RST",   "599",  "5NN",  "QTH",  "QSL",  "73",    "GM",     "GE",   "BK",   "PSE",     "AGN", "ES",
    "CUL", "SUNNY", "RAIN", "WIND", "COLD", "WARM", "WATTS", "DIPOLE", "YAGI", "VERT", "RETIRED", "HAM"};

// A drill word is kept only if it is 1 to 12 characters long and every character has a pattern
// that Pattern returns.
bool sendable(std::string_view word)
{
    return !word.empty() && word.size() <= 12 &&
           std::all_of(word.begin(), word.end(), [](char c) { return !StationTexts::Pattern(c).empty(); });
}

// Writes words into `out`, separated by single spaces, and keeps the count. A word that does not
// fit is skipped, and a shorter word after it may still fit.
class Writer {
public:
    explicit Writer(char* out) : out_(out) {}
    void word(std::string_view w)
    {
        // The +1 counts the separating space. With 90 characters written, "CQ" needs 93 and is
        // written, but a six-letter word needs 97 and is skipped.
        if (size_ + w.size() + 1 > StationTexts::kMaxMessage)
            return;
        if (size_ > 0)
            out_[size_++] = ' ';
        std::copy(w.begin(), w.end(), out_ + size_);
        size_ += w.size();
    }
    std::size_t size() const { return size_; }

private:
    char* out_;
    std::size_t size_ = 0;
};

char letter(Random& random) { return static_cast<char>('A' + random.next() % 26); }
char digit(Random& random) { return static_cast<char>('0' + random.next() % 10); }

// A callsign of the usual shape: a prefix of one or two letters (or a letter and a digit), a digit, a suffix of
// one to three letters.
std::string_view callsign(Random& random, std::array<char, 8>& buffer)
{
    std::size_t n = 0;
    buffer[n++] = letter(random);
    // Values 0 and 3 add nothing, so half of all prefixes are one letter. Value 1 adds a letter
    // and value 2 adds a digit.
    const auto shape = random.next() % 4;
    if (shape == 1)
        buffer[n++] = letter(random);
    else if (shape == 2)
        buffer[n++] = digit(random);
    buffer[n++] = digit(random);
    const auto suffix = 1 + random.next() % 3;
    for (std::uint64_t i = 0; i < suffix; ++i)
        buffer[n++] = letter(random);
    // The view points into `buffer`. It is only valid until the next callsign call that reuses the
    // same buffer.
    return {buffer.data(), n};
}

}  // namespace

StationTexts::StationTexts(const std::vector<std::string>& words)
{
    for (std::string_view w : kOwnWords)
        words_.emplace_back(w);
    for (const std::string& w : words)
        if (sendable(w))
            words_.push_back(w);
}

std::string_view StationTexts::Pattern(char c)
{
    // The engine's table, for the characters the stations send: upper-case letters, digits and / ? . , =.
    const bool sent =
        (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::string_view("/?.,=").find(c) != std::string_view::npos;
    // Lower-case letters and other symbols give an empty pattern even if the engine could sound
    // them.
    return sent ? engine::StandardPattern(static_cast<std::uint8_t>(c)).value_or(std::string_view())
                : std::string_view();
}

std::size_t StationTexts::compose(InterferingStation::Text kind, Random& random, char* out) const
{
    Writer writer(out);
    std::array<char, 8> call{};
    switch (kind) {
    case InterferingStation::Text::CqCalls: {
        const std::string_view own = callsign(random, call);
        // Two or three CQs, then the station's own call two or three times, then K.
        const auto cqs = 2 + random.next() % 2;
        for (std::uint64_t i = 0; i < cqs; ++i)
            writer.word("CQ");
        writer.word("DE");
        writer.word(own);
        writer.word(own);
        if (random.next() % 2 == 0)
            writer.word(own);
        writer.word("K");
        break;
    }
    case InterferingStation::Text::Callsigns: {
        // Callers in a pile-up: a few calls, some twice.
        const auto calls = 2 + random.next() % 3;
        for (std::uint64_t i = 0; i < calls; ++i) {
            const std::string_view c = callsign(random, call);
            writer.word(c);
            if (random.next() % 3 == 0)
                writer.word(c);
        }
        break;
    }
    case InterferingStation::Text::Words: {
        // Four to eight words. words_ always holds the 40 built-in words, so the modulo never
        // divides by zero.
        const auto count = 4 + random.next() % 5;
        for (std::uint64_t i = 0; i < count; ++i)
            writer.word(words_[static_cast<std::size_t>(random.next() % words_.size())]);
        break;
    }
    }
    return writer.size();
}

}  // namespace tavo::conditions
