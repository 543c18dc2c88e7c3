#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavo::records {
struct RunState;
struct CharacterSelection;
enum BarredBox : int;
}  // namespace tavo::records

namespace tavo::engine {

class CodeEngine;

// Patterns are written '.' for a dot and '-' for a dash, in sending order. The dialogs show the dot as the
// middle dot (code 183).
// The standard pattern of code c (both cases of letters, digits, punctuation, the paragraph sign as 20 and
// 182, and the accented letters), or nothing when c is not sounded in standard mode. A space has no pattern.
std::optional<std::string_view> StandardPattern(std::uint8_t c);
// The pattern of c in barred mode: lower-case letters as standard letters, upper-case letters as their barred
// form (R, S and V by the first ticked variant box), digits and punctuation as standard, codes above 182 none.
std::optional<std::string_view> BarredPattern(std::uint8_t c, const records::CharacterSelection& selection);
// The barred pattern that a box of the Barred Characters dialog stands for (each variant of R, S and V its own).
std::string_view BarredBoxPattern(records::BarredBox box);

// Sounds one character at a time, or a word gap for a space. Re-entrant: a character typed while another
// sounds is sounded completely inside the other's wait.
class CharacterSender {
public:
    CharacterSender(CodeEngine& engine, const records::RunState& run, const records::CharacterSelection& selection);

    void SendStandardCharacter(std::uint8_t c);
    void SendBarredCharacter(std::uint8_t c);

    // Set when a non-space was sent since the last word gap a space produced; used only while
    // NoPauseForUnrecognized is set, and never reset by a run.
    bool WordGapPending = false;

private:
    void send(std::uint8_t c, std::optional<std::string_view> pattern);

    CodeEngine& engine_;
    const records::RunState& run_;
    const records::CharacterSelection& selection_;
};

}  // namespace tavo::engine
