#include "documents/HeadlessArguments.h"

#include "platform/FileSystem.h"

#include <array>
#include <charconv>

namespace tavo::documents {

using platform::QuotedName;

namespace {

// A start-up option as it may open the sounded text's words when the generated text stands in for FILE.
bool isTextOption(std::string_view p)
{
    return p == "/N" || p == "/n" || p.starts_with("/S:") || p.starts_with("/s:") || p.starts_with("/T:") ||
           p.starts_with("/t:");
}

std::optional<int> readWhole(std::string_view text, int min, int max)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<int> readRate(std::string_view text) { return readWhole(text, kMinSampleRate, kMaxSampleRate); }

enum class Option { Help, Generate, Seed, Render, Rate, Score, Json, Lesson, Minutes };
struct KnownOption {
    std::string_view name;
    Option option;
    bool takesValue;
    const char* valueName;  // what the value is, for the message when it is missing
};
constexpr std::array<KnownOption, 9> kOptions{{
    {"--help", Option::Help, false, ""},
    {"--generate", Option::Generate, true, "the name of the text file to write"},
    {"--seed", Option::Seed, true, "a number"},
    {"--render", Option::Render, true, "the name of the sound file to write"},
    {"--rate", Option::Rate, true, "a sample rate in Hz"},
    {"--score", Option::Score, true, "the name of the sent text file"},
    {"--json", Option::Json, false, ""},
    {"--lesson", Option::Lesson, true, "the number of a lesson of the course"},
    {"--minutes", Option::Minutes, true, "a number of minutes"},
}};

}  // namespace

bool IsHeadless(const Parameters& words)
{
    for (const std::string& word : words)
        if (word.starts_with("--"))
            return true;
    return false;
}

std::optional<std::uint32_t> ReadSeed(std::string_view text)
{
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return seed;
}

HeadlessParse ParseHeadless(const Parameters& words)
{
    HeadlessParse parse;
    HeadlessRequest& request = parse.request;
    std::array<bool, kOptions.size()> seen{};
    const auto fail = [&parse](std::string why) {
        parse.error = std::move(why);
        return parse;
    };

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!word.starts_with("--")) {
            request.text.push_back(word);
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string_view name = std::string_view(word).substr(0, equals);
        const KnownOption* known = nullptr;
        for (const KnownOption& s : kOptions)
            if (s.name == name)
                known = &s;
        if (known == nullptr)
            return fail(QuotedName(name) + ": there is no such option");
        if (seen[static_cast<std::size_t>(known->option)])
            return fail(QuotedName(name) + ": the option is given twice");
        seen[static_cast<std::size_t>(known->option)] = true;

        std::string value;
        if (!known->takesValue) {
            if (equals != std::string::npos)
                return fail(QuotedName(word) + ": " + std::string(name) + " takes no value");
        } else if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            value = words[++i];
        } else {
            return fail(QuotedName(name) + ": " + known->valueName + " must follow it");
        }
        const std::string given = QuotedName(std::string(name) + " " + value);
        switch (known->option) {
        case Option::Help: request.help = true; break;
        case Option::Generate:
            if (value.empty())
                return fail(QuotedName(name) + ": " + known->valueName + " must follow it");
            request.generateOut = value;
            break;
        case Option::Render:
            if (value.empty())
                return fail(QuotedName(name) + ": " + known->valueName + " must follow it");
            request.renderOut = value;
            break;
        case Option::Score:
            if (value.empty())
                return fail(QuotedName(name) + ": " + known->valueName + " must follow it");
            request.scoreSent = value;
            break;
        case Option::Json: request.json = true; break;
        case Option::Seed:
            request.seed = ReadSeed(value);
            if (!request.seed)
                return fail(given + ": the seed must be a whole number from 0 to 4294967295, or 0x and up to "
                                    "eight hexadecimal digits");
            break;
        case Option::Lesson:
            request.lesson = readWhole(value, 1, kMaxLessonNumber);
            if (!request.lesson)
                return fail(given + ": the lesson must be a whole number from 1 to the course's number of lessons");
            break;
        case Option::Minutes:
            request.minutes = readWhole(value, kMinLessonMinutes, kMaxLessonMinutes);
            if (!request.minutes)
                return fail(given + ": the minutes must be a whole number from " + std::to_string(kMinLessonMinutes) +
                            " to " + std::to_string(kMaxLessonMinutes));
            break;
        case Option::Rate:
            if (const auto rate = readRate(value))
                request.sampleRate = *rate;
            else
                return fail(given + ": the sample rate must be a whole number from " + std::to_string(kMinSampleRate) +
                            " to " + std::to_string(kMaxSampleRate) + " (Hz)");
            break;
        }
    }
    if (request.help)
        return parse;

    if (request.seed && !request.generateOut)
        return fail("\"--seed\" goes with --generate");
    if (seen[static_cast<std::size_t>(Option::Rate)] && !request.renderOut)
        return fail("\"--rate\" goes with --render");
    if (request.lesson && !request.generateOut)
        return fail("\"--lesson\" goes with --generate");
    if (request.minutes && !request.lesson)
        return fail("\"--minutes\" goes with --lesson");
    if (request.json && !request.scoreSent)
        return fail("\"--json\" goes with --score");
    if (request.scoreSent) {
        if (request.generateOut || request.renderOut)
            return fail(std::string("\"--score\" stands alone: it does not go with ") +
                        (request.generateOut ? "--generate" : "--render"));
        if (request.text.empty() || request.text.front().empty())
            return fail("\"--score\": the name of the copy's text file must follow the sent text's name");
        if (request.text.size() > 1)
            return fail(QuotedName(request.text[1]) + ": --score takes two files, the sent text and the copy");
        request.scoreCopy = request.text.front();
        request.text.clear();
        return parse;
    }
    if (!request.renderOut) {
        if (!request.generateOut)
            return fail("nothing to do: give --render, --generate, --score or --help");
        if (!request.text.empty())
            return fail(QuotedName(request.text.front()) + ": a text to sound goes with --render");
        return parse;
    }
    if (request.generateOut && (request.text.empty() || isTextOption(request.text.front())))
        request.text.insert(request.text.begin(), *request.generateOut);
    if (request.text.empty())
        return fail("\"--render\": the text file to sound must follow the sound file's name");
    return parse;
}

}  // namespace tavo::documents
