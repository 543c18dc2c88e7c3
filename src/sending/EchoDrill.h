#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::sending {

// What the echo drill sounds: one character, a group of characters, or a word.
enum class EchoKind : std::uint8_t { Character, Group, Word };
const char* EchoKindName(EchoKind kind);  // "character", "group", "word"

// Where the prompts come from; the program wires the course's learned characters and the drill word list.
struct EchoSources {
    std::function<std::string()> learnedCharacters;   // Windows-1252 characters of the lessons reached
    std::function<std::vector<std::string>()> words;  // Windows-1252 words of the drill list
};

// A prompt drawn, or why none can be (Windows-1252, for the user).
struct EchoPrompt {
    std::string text;
    std::string whyNot;
};

// Draws the prompts: a character or a group (kGroupLength characters) from the learned set, a word from the
// word list (words of letters, digits and punctuation only, up to kMaxWordLength, in upper case). A prompt is
// never the same as the one before it when another can be drawn.
class EchoPrompts {
public:
    EchoPrompts(EchoSources sources, std::function<std::uint32_t(std::uint32_t n)> draw);
    EchoPrompt next(EchoKind kind);

    static constexpr int kGroupLength = 3;
    static constexpr std::size_t kMaxWordLength = 10;

private:
    EchoSources sources_;
    std::function<std::uint32_t(std::uint32_t)> draw_;
    std::string last_;
};

// The answer keyed back is right when it reads as the prompt: letters in either case, spaces at either end
// and between words not counted.
bool EchoMatches(std::string_view prompt, std::string_view answer);
// The text with runs of spaces as one, none at the ends, letters in upper case.
std::string EchoNormal(std::string_view text);

}  // namespace tavo::sending
