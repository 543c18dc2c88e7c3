#include "sending/EchoDrill.h"

#include "engine/CharacterSender.h"

#include <algorithm>

namespace tavo::sending {

namespace {

std::uint8_t Upper(std::uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint8_t>(c - 'a' + 'A');
    return c;
}

// Characters that sound: the learned set as given may hold spaces, duplicates or lower-case letters.
std::string Soundable(std::string_view characters)
{
    std::string out;
    for (char ch : characters) {
        const auto c = Upper(static_cast<std::uint8_t>(ch));
        if (c == ' ' || !engine::StandardPattern(c) || out.find(static_cast<char>(c)) != std::string::npos)
            continue;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

}  // namespace

const char* EchoKindName(EchoKind kind)
{
    switch (kind) {
    case EchoKind::Character: return "character";
    case EchoKind::Group: return "group";
    case EchoKind::Word: return "word";
    }
    return "";
}

EchoPrompts::EchoPrompts(EchoSources sources, std::function<std::uint32_t(std::uint32_t n)> draw)
    : sources_(std::move(sources)), draw_(std::move(draw))
{
}

EchoPrompt EchoPrompts::next(EchoKind kind)
{
    std::vector<std::string> choices;
    if (kind == EchoKind::Word) {
        if (!sources_.words)
            return {{}, "The drill word list is not part of this program yet: choose characters or groups."};
        for (const std::string& word : sources_.words()) {
            const std::string normal = EchoNormal(word);
            if (normal.empty() || normal.size() > kMaxWordLength || normal.find(' ') != std::string::npos ||
                Soundable(normal).empty())
                continue;
            bool sounds = true;
            for (char c : normal)
                sounds = sounds && engine::StandardPattern(static_cast<std::uint8_t>(c)).has_value();
            if (sounds)
                choices.push_back(normal);
        }
        if (choices.empty())
            return {{}, "The drill word list holds no words to send."};
    } else {
        const std::string set = sources_.learnedCharacters ? Soundable(sources_.learnedCharacters()) : std::string();
        if (set.empty())
            return {{},
                    "No characters have been learned yet: the echo drill sends the characters of the course's "
                    "lessons you have reached (Train > Course)."};
        if (kind == EchoKind::Character) {
            for (char c : set)
                choices.emplace_back(1, c);
        } else {
            std::string group;
            for (int tries = 0; tries < 4; ++tries) {
                group.clear();
                for (int i = 0; i < kGroupLength; ++i)
                    group.push_back(set[draw_(static_cast<std::uint32_t>(set.size()))]);
                if (group != last_)
                    break;
            }
            last_ = group;
            return {group, {}};
        }
    }
    if (choices.size() > 1)
        choices.erase(std::remove(choices.begin(), choices.end(), last_), choices.end());
    last_ = choices[draw_(static_cast<std::uint32_t>(choices.size()))];
    return {last_, {}};
}

std::string EchoNormal(std::string_view text)
{
    std::string out;
    bool space = false;
    for (char ch : text) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !out.empty();
            continue;
        }
        if (space)
            out.push_back(' ');
        space = false;
        out.push_back(static_cast<char>(Upper(c)));
    }
    return out;
}

bool EchoMatches(std::string_view prompt, std::string_view answer)
{
    const std::string p = EchoNormal(prompt);
    return !p.empty() && p == EchoNormal(answer);
}

}  // namespace tavo::sending
