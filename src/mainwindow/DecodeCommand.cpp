/*
 * Decodes Morse from a sound file given on the command line. The words are parsed into a request,
 * then the file is read in blocks into a ToneDetector, and each block's key edges go to a Decoder.
 * The decoder's text listener records every character with the time and pitch where it began. At
 * the end, the text is printed alone, or as one compact JSON object with per-character timings and
 * the fist analysis. Usage errors and unreadable files return their own exit codes; a file with no
 * Morse in it still returns 0.
 */
#include "mainwindow/DecodeCommand.h"

#include "listen/ToneDetector.h"
#include "platform/files/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "platform/audio/SoundFileReader.h"
#include "sending/Decoder.h"
#include "sending/FistAnalysis.h"
#include "sessions/ConsoleBoxes.h"
#include "sessions/HeadlessCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavo::mainwindow {

namespace {

constexpr std::string_view kDecode = "--decode", kPitch = "--pitch", kJson = "--json";

struct DecodeRequest {
    std::string file;
    std::optional<double> pitchHz;
    bool json = false;
};

// The option `word` is, and its value after '=' when it has one.
bool isOption(std::string_view word, std::string_view option)
{
    // The bare option, or the option followed directly by '=': "--decode=a.wav" matches
    // "--decode", but "--decodex" does not.
    return word == option || (word.starts_with(option) && word.size() > option.size() && word[option.size()] == '=');
}

// The request, or why the words make none (a sentence naming the word).
std::optional<DecodeRequest> parse(const documents::Parameters& words, std::string& error)
{
    DecodeRequest request;
    bool haveFile = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A word longer than the option can only be the "option=value" form, so the value is what
        // follows the '='. Otherwise the next word is the value, and `i` is advanced so the loop
        // skips it. "--pitch=" yields an empty value here.
        const auto value = [&](std::string_view option) -> std::optional<std::string> {
            if (word.size() > option.size())
                return word.substr(option.size() + 1);
            if (i + 1 < words.size())
                return words[++i];
            error = "\"" + std::string(option) + "\" needs a value";
            return std::nullopt;
        };
        if (isOption(word, kDecode)) {
            const auto file = value(kDecode);
            if (!file)
                return std::nullopt;
            // Checked after the value is read, so a missing value is reported before a repeated
            // option.
            if (haveFile) {
                error = "\"--decode\" is given twice";
                return std::nullopt;
            }
            request.file = *file;
            haveFile = true;
        } else if (isOption(word, kPitch)) {
            const auto text = value(kPitch);
            if (!text)
                return std::nullopt;
            double hz = 0.0;
            const auto [end, problem] = std::from_chars(text->data(), text->data() + text->size(), hz);
            // The negated comparisons also reject NaN, which from_chars accepts. The `end` check
            // rejects trailing text such as "600Hz".
            if (problem != std::errc{} || end != text->data() + text->size() || !(hz >= listen::kMinPitchHz) ||
                !(hz <= listen::kMaxPitchHz)) {
                error = "\"--pitch " + platform::ReadableName(*text) +
                        "\": the pitch must be a number from 200 to 1200 (Hz)";
                return std::nullopt;
            }
            request.pitchHz = hz;
        } else if (word == kJson) {
            request.json = true;
        } else {
            error = platform::QuotedName(word) +
                    " cannot stand with --decode, which takes a sound file, --pitch and --json";
            return std::nullopt;
        }
    }
    // Covers both a missing --decode (possible when IsDecodeCommand matched nothing) and an empty
    // value such as "--decode=".
    if (request.file.empty()) {
        error = "\"--decode\" needs the name of a sound file";
        return std::nullopt;
    }
    return request;
}

struct Character {
    std::string text;
    double timeMs = 0.0;
    double pitchHz = 0.0;
};

}  // namespace

bool IsDecodeCommand(const documents::Parameters& words)
{
    return std::any_of(words.begin(), words.end(), [](const std::string& word) { return isOption(word, kDecode); });
}

int RunDecodeCommand(const documents::Parameters& words, std::ostream& out, std::ostream& err)
{
    std::string error;
    const auto request = parse(words, error);
    if (!request) {
        err << sessions::ConsoleLine(error + ".") << '\n' << sessions::kTryHelp;
        return sessions::kExitUsage;
    }
    platform::SoundFileReader reader(request->file);
    if (!reader.isOpen()) {
        err << sessions::ConsoleLine(platform::WithReason(
                   "Could not decode " + platform::QuotedName(request->file) + ".", reader.reason()))
            << '\n';
        return sessions::kExitFailed;
    }

    listen::ToneDetector detector(reader.sampleRate(), request->pitchHz);
    sending::Decoder decoder;
    std::vector<Character> characters;
    // A start is queued at each key-down that follows a gap longer than two units, and it is
    // consumed by the next character the decoder writes.
    std::deque<std::pair<double, double>> starts;  // [ms, Hz] of the characters begun and not yet written
    std::pair<double, double> lastStart{0.0, 0.0};
    double lastUpMs = -1e9;
    // Spaces separate words and are not characters. A bracketed unknown sequence counts as one
    // character; if it has no close, it runs to the end of `added`. When the decoder writes more
    // characters than starts were queued, the extra ones reuse the last start taken.
    decoder.setTextListener([&](std::string_view added) {
        for (std::size_t i = 0; i < added.size(); ++i) {
            if (added[i] == ' ')
                continue;
            std::size_t length = 1;
            if (added[i] == sending::kUnknownOpen) {
                const std::size_t close = added.find(sending::kUnknownClose, i);
                length = close == std::string_view::npos ? added.size() - i : close - i + 1;
            }
            Character c{std::string(added.substr(i, length)), 0.0, 0.0};
            if (!starts.empty()) {
                c.timeMs = starts.front().first;
                c.pitchHz = starts.front().second;
                starts.pop_front();
                lastStart = {c.timeMs, c.pitchHz};
            } else {
                c.timeMs = lastStart.first;
                c.pitchHz = lastStart.second;
            }
            characters.push_back(std::move(c));
            // With the loop's ++i, this moves `i` to just past the character taken.
            i += length - 1;
        }
    });
    const auto take = [&] {
        for (const listen::ToneEdge& edge : detector.takeEdges()) {
            if (edge.down) {
                decoder.advanceTo(edge.timeMs);
                // Before the decoder has measured a speed, the detector's dit stands in for the
                // unit. A gap over two units is taken as a character space. With unit 60 ms and
                // the last key-up at 1000 ms, a down at 1130 ms (gap 130 > 120) starts a
                // character, while a down at 1060 ms does not.
                const double unit = decoder.unitMs() > 0.0 ? decoder.unitMs() : detector.ditMs();
                if (edge.timeMs - lastUpMs > 2.0 * unit)
                    starts.emplace_back(edge.timeMs, edge.pitchHz);
            } else {
                lastUpMs = edge.timeMs;
            }
            decoder.edge({edge.down, edge.timeMs});
        }
    };
    std::vector<float> block;
    constexpr std::size_t kBlockFrames = 16384;
    for (;;) {
        reader.read(block, kBlockFrames);
        if (block.empty())
            break;
        detector.process(block);
        take();
    }
    // A read error also ends the loop with an empty block, so the reader is asked whether the end
    // was a failure or the end of the file.
    if (reader.failed()) {
        err << sessions::ConsoleLine(platform::WithReason(
                   "Could not decode " + platform::QuotedName(request->file) + ".", reader.reason()))
            << '\n';
        return sessions::kExitFailed;
    }
    detector.finish();
    take();
    // Moves the decoder a minute past all settled sound, longer than any space, so the final
    // character and word are closed and written.
    decoder.advanceTo(detector.settledMs() + 60000.0);

    std::string text = decoder.text();
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    const sending::FistReport fist = sending::AnalyseFist(decoder.elements());
    // Without --json, a file with no Morse gets a message on `err` but still exits with 0.
    if (!request->json) {
        if (text.empty())
            err << sessions::ConsoleLine("No Morse was heard in " + platform::QuotedName(request->file) + ".") << '\n';
        else
            out << platform::toQString(text).toStdString() << '\n';
        return 0;
    }
    QJsonArray list;
    // Times and pitches are rounded to one decimal, e.g. 1234.56 ms becomes 1234.6.
    for (const Character& c : characters)
        list.append(QJsonObject{{"character", platform::toQString(c.text)},
                                {"timeMs", std::round(c.timeMs * 10.0) / 10.0},
                                {"pitchHz", std::round(c.pitchHz * 10.0) / 10.0}});
    QJsonArray advice;
    for (const std::string& line : fist.advice)
        advice.append(platform::toQString(line));
    const QJsonObject figures{{"characters", fist.characters},
                              {"unitMs", fist.unitMs},
                              {"dahDitRatio", fist.dahDitRatio},
                              {"elementSpaceRatio", fist.elementSpaceRatio},
                              {"characterSpaceRatio", fist.characterSpaceRatio},
                              {"wordSpaceRatio", fist.wordSpaceRatio},
                              {"speedVariationPercent", fist.speedVariation},
                              {"advice", advice}};
    const QJsonObject result{{"text", platform::toQString(text)},
                             {"heard", !text.empty()},
                             {"speedWpm", decoder.speedWpm()},
                             {"pitchHz", detector.pitchHz()},
                             {"seconds", reader.seconds()},
                             {"characters", list},
                             {"fist", figures}};
    out << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString() << '\n';
    return 0;
}

}  // namespace tavo::mainwindow
