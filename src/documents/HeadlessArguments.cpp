/*
 * Turns a command line holding any word that starts with "--" into a HeadlessRequest: write a
 * lesson text, render text to a sound file under chosen band conditions, or score a sent text
 * against a copy. ParseHeadless reads the words in one pass, marking each option it sees and
 * keeping the other words, in order, as text. It then checks that the options go together. Band
 * options are read by readNumbers against the conditions' number settings and become changes
 * stored for later use on a BandConditions. The first problem found ends the parse, with its
 * reason in error.
 */
#include "documents/HeadlessArguments.h"

#include "conditions/ConditionsSettings.h"
#include "platform/files/FileSystem.h"

#include <array>
#include <charconv>

namespace tavo::documents {

using platform::QuotedName;

namespace {

// A start-up option as it may open the sounded text's words when the generated text stands in for FILE.
bool isTextOption(std::string_view p)
{
    // Both cases of the letter count, as in the windowed command line's options.
    return p == "/N" || p == "/n" || p.starts_with("/S:") || p.starts_with("/s:") || p.starts_with("/T:") ||
           p.starts_with("/t:");
}

// The whole text must be a number in [min, max]: "12" passes, while "", "+12", "12 " and "1e2"
// fail, because std::from_chars takes no plus sign and leaves trailing text unread.
std::optional<int> readWhole(std::string_view text, int min, int max)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<int> readRate(std::string_view text) { return readWhole(text, kMinSampleRate, kMaxSampleRate); }

// The values index the `seen` array, which is sized by kOptions, so the enum and the table keep
// the same count. Every value from Snr on, Conditions included, counts as a band option and needs
// --render.
enum class Option {
    Help,
    Generate,
    Seed,
    Render,
    Rate,
    Score,
    Json,
    Lesson,
    Minutes,
    Snr,  // the band options last: see isBand below
    Bandwidth,
    Qsb,
    Qrn,
    Qrm,
    Fist,
    Conditions
};
struct KnownOption {
    std::string_view name;
    Option option;
    bool takesValue;
    const char* valueName;  // what the value is, for the message when it is missing
};
// Lookup is by name, so the table's order decides only which band option the final check reports
// first.
constexpr std::array<KnownOption, 16> kOptions{{
    {"--help", Option::Help, false, ""},
    {"--generate", Option::Generate, true, "the name of the text file to write"},
    {"--seed", Option::Seed, true, "a number"},
    {"--render", Option::Render, true, "the name of the sound file to write"},
    {"--rate", Option::Rate, true, "a sample rate in Hz"},
    {"--score", Option::Score, true, "the name of the sent text file"},
    {"--json", Option::Json, false, ""},
    {"--lesson", Option::Lesson, true, "the number of a lesson of the course"},
    {"--minutes", Option::Minutes, true, "a number of minutes"},
    {"--snr", Option::Snr, true, "a signal-to-noise ratio in dB"},
    {"--bandwidth", Option::Bandwidth, true, "a bandwidth in Hz"},
    {"--qsb", Option::Qsb, true, "a fading rate in Hz and a depth in dB"},
    {"--qrn", Option::Qrn, true, "a rate of crashes a minute"},
    {"--qrm", Option::Qrm, true, "a number of stations"},
    {"--fist", Option::Fist, true, "a jitter in per cent, or a profile"},
    {"--conditions", Option::Conditions, false, ""},
}};

using conditions::BandConditions;
using Change = std::function<void(BandConditions&)>;

// The band options' values, checked against the same table as the Band Conditions window's fields: a value
// in its range gives the change it makes, else the reason.
struct BandValue {
    // Built from a change alone, the value has succeeded and `why` stays empty.
    BandValue(Change c) : change(std::move(c)) {}
    BandValue(std::optional<Change> c, std::string reason) : change(std::move(c)), why(std::move(reason)) {}
    std::optional<Change> change;
    std::string why;
};

// Reads the numbers of `text` separated by commas into the settings named by `names` (at least `needed`).
std::optional<std::string> readNumbers(std::string_view text, std::initializer_list<const char*> names,
                                       std::size_t needed, std::vector<double>& values)
{
    values.clear();
    std::size_t index = 0;
    for (const char* name : names) {
        // An unknown setting name gives a reason built from the name alone.
        const conditions::NumberSetting* setting = conditions::FindNumberSetting(name);
        // Once the text is used up, the loop stops only after `needed` values; before that, an
        // empty part goes to ReadNumber. Example with StaticRate and StaticLevel, one needed: "6"
        // gives one value, "6,3" gives two, and "6,3,2" leaves "2" for the too-many reason.
        if (text.empty() && index >= needed)
            break;
        const std::size_t comma = text.find(',');
        const std::string part(text.substr(0, comma));
        // Without a comma, the part is the whole rest and the text becomes empty.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        double value = 0.0;
        if (setting == nullptr || !conditions::ReadNumber(*setting, part, value))
            return std::string(setting == nullptr ? name : setting->caption) + " must be " +
                   (setting != nullptr && setting->whole ? "a whole number" : "a number") + " from " +
                   (setting == nullptr ? std::string() : conditions::RangeText(*setting));
        values.push_back(value);
        ++index;
    }
    if (!text.empty())
        return std::string("too many values: ") + std::to_string(names.size()) + " at most, separated by commas";
    return std::nullopt;
}

BandValue bandValue(Option option, std::string_view text)
{
    std::vector<double> v;
    std::optional<std::string> why;
    switch (option) {
    case Option::Snr:
        // readNumbers returns no reason on success, so the empty optional picks the change; each
        // change captures the values by copy and so outlives `v`.
        if (!(why = readNumbers(text, {"NoiseSnr"}, 1, v)))
            return BandValue{[snr = v[0]](BandConditions& c) {
                c.noise.on = true;
                c.noise.snrDb = snr;
            }};
        break;
    case Option::Bandwidth:
        if (!(why = readNumbers(text, {"NoiseBandwidth"}, 1, v)))
            return BandValue{[hz = v[0]](BandConditions& c) { c.noise.bandwidthHz = hz; }};
        break;
    case Option::Qsb:
        if (!(why = readNumbers(text, {"FadingRate", "FadingDepth"}, 2, v)))
            return BandValue{[rate = v[0], depth = v[1]](BandConditions& c) {
                c.fading.on = true;
                c.fading.rateHz = rate;
                c.fading.depthDb = depth;
            }};
        break;
    case Option::Qrn:
        if (!(why = readNumbers(text, {"StaticRate", "StaticLevel"}, 1, v)))
            return BandValue{[v](BandConditions& c) {
                c.statics.on = true;
                c.statics.crashesPerMinute = v[0];
                if (v.size() > 1)
                    c.statics.levelDb = v[1];
            }};
        break;
    case Option::Qrm:
        if (!(why = readNumbers(text, {"InterferenceStations"}, 1, v)))
            return BandValue{[n = v[0]](BandConditions& c) {
                c.interference.on = true;
                // The count is read as a double and cut to int here.
                c.interference.stations = static_cast<int>(n);
            }};
        break;
    case Option::Fist:
        // Profile names are matched exactly, in lower case, before any number is read.
        if (text == "straight-key" || text == "bug") {
            const auto profile =
                text == "bug" ? conditions::FistSettings::Profile::Bug : conditions::FistSettings::Profile::StraightKey;
            return BandValue{[profile](BandConditions& c) {
                c.fist.on = true;
                c.fist.profile = profile;
                // The preset's jitter, dah weight and space variance are copied from the
                // FistProfiles entry with the same profile; when none matches, only the on flag
                // and the profile change.
                for (const conditions::FistProfile& p : conditions::FistProfiles()) {
                    if (p.profile == profile) {
                        c.fist.jitterPercent = p.jitterPercent;
                        c.fist.dahWeight = p.dahWeight;
                        c.fist.spaceVariancePercent = p.spaceVariancePercent;
                    }
                }
            }};
        }
        if (!(why = readNumbers(text, {"FistJitter", "FistDahWeight"}, 1, v)))
            return BandValue{[v](BandConditions& c) {
                c.fist.on = true;
                c.fist.profile = conditions::FistSettings::Profile::Custom;
                c.fist.jitterPercent = v[0];
                if (v.size() > 1)
                    c.fist.dahWeight = v[1];
            }};
        *why += ", or straight-key or bug";
        break;
    // Other options never come here; they would get no change and an empty reason.
    default: break;
    }
    return {std::nullopt, why.value_or("")};
}

}  // namespace

// One such word anywhere makes the whole line headless, even after file names or "/S:20".
bool IsHeadless(const Parameters& words)
{
    for (const std::string& word : words)
        if (word.starts_with("--"))
            return true;
    return false;
}

// Examples: "42" gives 42 and "0x1F" gives 31, while "-1", "0x", "4294967296" (out of range) and
// "12z" give no seed.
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
    // Indexed by Option value, so a repeat is found whether a value came after '=' or as the next
    // word.
    std::array<bool, kOptions.size()> seen{};
    const auto fail = [&parse](std::string why) {
        parse.error = std::move(why);
        return parse;
    };

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Words without "--", such as file names or "/S:20", are kept in order as text.
        if (!word.starts_with("--")) {
            request.text.push_back(word);
            continue;
        }
        // "--rate=48000" splits at the first '=', so the value may itself hold '='.
        const std::size_t equals = word.find('=');
        const std::string_view name = std::string_view(word).substr(0, equals);
        const KnownOption* known = nullptr;
        // Names are unique in the table, so at most one entry matches.
        for (const KnownOption& s : kOptions)
            if (s.name == name)
                known = &s;
        if (known == nullptr)
            return fail(QuotedName(name) + ": there is no such option");
        // A repeat fails whether or not its values agree.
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
        // The option with its value, quoted, heads the reasons of the value checks below.
        const std::string given = QuotedName(std::string(name) + " " + value);
        switch (known->option) {
        case Option::Help: request.help = true; break;
        case Option::Generate:
            // "--generate=" gives an empty value, which is refused with the same message as a
            // missing one.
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
        case Option::Conditions: request.savedConditions = true; break;
        case Option::Snr:
        case Option::Bandwidth:
        case Option::Qsb:
        case Option::Qrn:
        case Option::Qrm:
        case Option::Fist: {
            BandValue band = bandValue(known->option, value);
            if (!band.change)
                return fail(given + ": " + band.why);
            request.conditionChanges.push_back(std::move(*band.change));
            break;
        }
        case Option::Rate:
            if (const auto rate = readRate(value))
                request.sampleRate = *rate;
            else
                return fail(given + ": the sample rate must be a whole number from " + std::to_string(kMinSampleRate) +
                            " to " + std::to_string(kMaxSampleRate) + " (Hz)");
            break;
        }
    }
    // Help skips every check of how the options go together.
    if (request.help)
        return parse;

    if (request.seed && !request.generateOut && !request.renderOut)
        return fail("\"--seed\" goes with --generate or --render");
    for (const KnownOption& band : kOptions) {
        const bool isBand = band.option >= Option::Snr;
        if (isBand && seen[static_cast<std::size_t>(band.option)] && !request.renderOut)
            return fail(QuotedName(band.name) + " goes with --render");
    }
    if (seen[static_cast<std::size_t>(Option::Rate)] && !request.renderOut)
        return fail("\"--rate\" goes with --render");
    if (request.lesson && !request.generateOut)
        return fail("\"--lesson\" goes with --generate");
    if (request.minutes && !request.lesson)
        return fail("\"--minutes\" goes with --lesson");
    if (request.json && !request.scoreSent)
        return fail("\"--json\" goes with --score");
    // Scoring takes the sent text from --score and the copy from the single text word, which
    // leaves text empty.
    if (request.scoreSent) {
        if (request.generateOut || request.renderOut)
            return fail(std::string("\"--score\" stands alone: it does not go with ") +
                        (request.generateOut ? "--generate" : "--render"));
        // front().empty() catches an empty word given as the copy's name.
        if (request.text.empty() || request.text.front().empty())
            return fail("\"--score\": the name of the copy's text file must follow the sent text's name");
        if (request.text.size() > 1)
            return fail(QuotedName(request.text[1]) + ": --score takes two files, the sent text and the copy");
        request.scoreCopy = request.text.front();
        request.text.clear();
        return parse;
    }
    // Without --render, only --generate remains, and it takes no text words.
    if (!request.renderOut) {
        if (!request.generateOut)
            return fail("nothing to do: give --render, --generate, --score or --help");
        if (!request.text.empty())
            return fail(QuotedName(request.text.front()) + ": a text to sound goes with --render");
        return parse;
    }
    // With both outputs, the generated file becomes the text to sound when no file was named.
    // Example: "--generate a.txt --render a.wav /S:20" gives the text "a.txt", "/S:20"; a "b.txt"
    // given first would stay the text instead.
    if (request.generateOut && (request.text.empty() || isTextOption(request.text.front())))
        request.text.insert(request.text.begin(), *request.generateOut);
    // Here --render stands without --generate, and no word named the text.
    if (request.text.empty())
        return fail("\"--render\": the text file to sound must follow the sound file's name");
    return parse;
}

}  // namespace tavo::documents
