/*
 * Tests the command that hears Morse in a sound file and prints it as text. Sound files come from
 * the program's own headless renderer sounding a known text, or from WAV files written by hand.
 * RunDecodeCommand reads them with its output and error streams captured into strings. Every file
 * lives in the fixture's temporary folder. The tests cover each format the sound-file library can
 * write, noise with an uneven fist, JSON with per-character times, stereo with an interfering
 * carrier, silence, files that are no sound, and wrong arguments.
 */
#include "mainwindow/DecodeCommand.h"
#include "platform/audio/FileToneOutput.h"
#include "sessions/HeadlessCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace tavo::listen {
namespace {

// Twenty characters, sixteen of them not spaces, which is the count the JSON test expects.
constexpr const char* kText = "CQ DE K1ABC PARIS 73";

// The exit status of one decode run and what it wrote to its output and error streams.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class DecodeCommand : public testing::Test {
protected:
    // Every name resolves inside the fixture's folder. The refusal test uses an empty name to
    // point at a folder instead of a file.
    std::string path(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

    Outcome decode(const documents::Parameters& words) const
    {
        std::ostringstream out, err;
        Outcome run;
        run.status = mainwindow::RunDecodeCommand(words, out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }

    // The text sounded by the program's own renderer into `name`, with `options` after it.
    std::string render(const std::string& name, const documents::Parameters& options = {}) const
    {
        // Each call rewrites the same text.txt, then renders it at /S:13 and /T:700. The JSON
        // test's speed and pitch checks depend on those two options.
        const std::string text = path("text.txt");
        std::ofstream(text) << kText << '\n';
        documents::Parameters words{"--render", path(name), text, "/S:13", "/T:700"};
        words.insert(words.end(), options.begin(), options.end());
        std::ostringstream out, err;
        // A failed render is reported but does not stop the test, and the path is returned either
        // way.
        EXPECT_EQ(sessions::RunHeadlessCommand(words, out, err), 0) << err.str();
        return path(name);
    }

    // A 16-bit PCM WAV file of `channels` channels written by hand: `frames` frames of `sample(frame, channel)`,
    // or a header that claims `claimedFrames` with nothing after it.
    template <typename Sample>
    std::string wav(const std::string& name, int rate, int channels, std::uint32_t frames, Sample sample,
                    std::uint32_t claimedFrames = 0) const
    {
        std::ofstream file(path(name), std::ios::binary);
        const auto put = [&](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                file.put(static_cast<char>((value >> (8 * i)) & 0xFFU));
        };
        // Two bytes per sample per channel. A nonzero claimedFrames sets only the sizes in the
        // header: 0x7FFFFFF0 mono frames claim 0xFFFFFFE0 data bytes while no samples follow.
        const std::uint32_t dataBytes =
            (claimedFrames != 0 ? claimedFrames : frames) * 2U * static_cast<std::uint32_t>(channels);
        // The 44-byte header: RIFF size, a 16-byte fmt chunk for PCM (format 1), channels, rate,
        // bytes per second, block align and bits per sample, then the data chunk's size.
        file << "RIFF";
        put(36 + dataBytes, 4);
        file << "WAVEfmt ";
        put(16, 4);
        put(1, 2);
        put(static_cast<std::uint32_t>(channels), 2);
        put(static_cast<std::uint32_t>(rate), 4);
        put(static_cast<std::uint32_t>(rate * channels * 2), 4);
        put(static_cast<std::uint32_t>(channels * 2), 2);
        put(16, 2);
        file << "data";
        put(dataBytes, 4);
        // Samples are interleaved frame by frame. Each is scaled by 32767, rounded, and written
        // little-endian through put.
        for (std::uint32_t f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(32767.0 * sample(f, c)))), 2);
        return path(name);
    }

    QTemporaryDir dir_;
};

TEST_F(DecodeCommand, ReadsWhatTheRendererWroteInEveryFormat)
{
    // WAV at 48000 Hz, the compressed formats at 22050 Hz. Any format whose check returns a
    // message is skipped.
    for (const char* name : {"plain.wav", "low.flac", "lossy.ogg", "lossy.mp3"}) {
        SCOPED_TRACE(name);
        const std::string rate = std::string(name) == "plain.wav" ? "48000" : "22050";
        if (!platform::FileToneOutput::check(path(name), std::stoi(rate)).empty())
            continue;  // a format this system's sound-file library cannot write
        const Outcome run = decode({"--decode", render(name, {"--rate", rate})});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string(kText) + "\n");
    }
}

TEST_F(DecodeCommand, ReadsThroughNoiseAndAFist)
{
    const Outcome run =
        decode({"--decode", render("noisy.wav", {"--snr", "6", "--bandwidth", "1000", "--fist", "10", "--seed", "4"})});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(kText) + "\n");
}

TEST_F(DecodeCommand, JsonGivesEachCharacterItsTimeAndPitchTheSpeedAndTheFist)
{
    const Outcome run = decode({"--json", "--decode=" + render("plain.wav")});
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject result = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(result["text"].toString().toStdString(), kText);
    EXPECT_NEAR(result["pitchHz"].toDouble(), 700.0, 3.0);
    // /S:13 should be heard as 13 × 1200 / 1025, about 15.2 wpm.
    EXPECT_NEAR(result["speedWpm"].toDouble(), 13.0 * 1200.0 / 1025.0, 1.0);  // /S:13 is in the program's measure
    const QJsonArray characters = result["characters"].toArray();
    ASSERT_EQ(characters.size(), 16);  // the text without its spaces
    double previous = -1.0;
    for (const auto& c : characters) {
        const QJsonObject character = c.toObject();
        // Character times must strictly increase.
        EXPECT_GT(character["timeMs"].toDouble(), previous);
        previous = character["timeMs"].toDouble();
        EXPECT_NEAR(character["pitchHz"].toDouble(), 700.0, 5.0);
    }
    EXPECT_EQ(characters[0].toObject()["character"].toString(), "C");
    EXPECT_EQ(result["fist"].toObject()["characters"].toInt(), 16);
    // With no --fist, each dah should last about three dits.
    EXPECT_NEAR(result["fist"].toObject()["dahDitRatio"].toDouble(), 3.0, 0.3);
}

TEST_F(DecodeCommand, ReadsStereoAtAnyRateAndAFixedPitch)
{
    // "K" (-.-) and "M" (--) at 25 wpm, a 500 Hz tone in both channels, a steady 900 Hz carrier, louder, in the right.
    const double rate = 11025.0, dit = 0.048;
    const std::vector<int> units{3, 1, 1, 1, 3, 3, 3, 1, 3};  // marks and spaces: - . - then space, - -
    std::vector<bool> keyed;
    bool on = true;
    for (const int u : units) {
        // At 11025 Hz a dit of 0.048 s is 529 samples (529.2 truncated), and a dah is 1587.
        keyed.insert(keyed.end(), static_cast<std::size_t>(u * dit * rate), on);
        on = !on;
    }
    // 0.3 s of silence comes first. Then come eight copies of K and M, each followed by a
    // seven-dit gap, and the decoder must print those gaps as eight separate words.
    std::vector<bool> all(static_cast<std::size_t>(0.3 * rate), false);
    for (int repeat = 0; repeat < 8; ++repeat) {
        all.insert(all.end(), keyed.begin(), keyed.end());
        all.insert(all.end(), static_cast<std::size_t>(7 * dit * rate), false);
    }
    const auto frames = static_cast<std::uint32_t>(all.size());
    const std::string file = wav("stereo.wav", 11025, 2, frames, [&](std::uint32_t f, int channel) {
        const double t = f / rate;
        const double tone = all[f] ? 0.2 * std::sin(2.0 * std::numbers::pi * 500.0 * t) : 0.0;
        // The 900 Hz tone is only in channel 1 and switches on and off every 2000 frames. The
        // decode must keep to --pitch 500 despite it.
        const double other =
            channel == 1 && (f / 2000) % 2 == 0 ? 0.5 * std::sin(2.0 * std::numbers::pi * 900.0 * t) : 0.0;
        return tone + other;
    });
    const Outcome run = decode({"--decode", file, "--pitch", "500"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "KM KM KM KM KM KM KM KM\n");
}

TEST_F(DecodeCommand, SilenceIsReadAsNoMorse)
{
    // 80000 frames at 8000 Hz is ten seconds of zero samples. This must still succeed, print
    // nothing, and say on the error stream that no Morse was heard.
    const Outcome run =
        decode({"--decode", wav("silence.wav", 8000, 1, 80000, [](std::uint32_t, int) { return 0.0; })});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("No Morse was heard"), std::string::npos) << run.err;
}

TEST_F(DecodeCommand, RefusesWhatIsNoSoundFileAtOnce)
{
    std::ofstream(path("text.txt")) << "not a sound\n";
    {
        const std::ofstream empty(path("empty.wav"));
    }
    // A named pipe, which must be refused with a message that names a pipe.
    ASSERT_EQ(mkfifo(path("pipe.wav").c_str(), 0600), 0);
    // A header claiming 74 hours of sound at 8000 Hz, the file as long as it claims (sparse: it takes no room).
    const std::string huge = wav(
        "huge.wav", 8000, 1, 0, [](std::uint32_t, int) { return 0.0; }, 0x7FFFFFF0U);
    // 44 header bytes plus 2 bytes per claimed frame, so the file's length matches its header.
    std::filesystem::resize_file(huge, 44 + 2ULL * 0x7FFFFFF0ULL);
    const struct {
        std::string file;
        std::string says;
    } cases[] = {
        {path("missing.wav"), "No such file"},
        {path(""), "directory"},
        {path("pipe.wav"), "pipe"},
        {path("empty.wav"), "empty"},
        {path("text.txt"), "no sound file"},
        {huge, "at most 4 hours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome run = decode({"--decode", c.file});
        // Each refusal ends with kExitFailed, writes nothing to output, and gives the expected
        // words in its error.
        EXPECT_EQ(run.status, sessions::kExitFailed);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST_F(DecodeCommand, RefusesAWrongRequest)
{
    // Each case is a wrong request: no file; a pitch out of range, unreadable or missing; two
    // decode files; a render mixed in; or an extra word.
    const documents::Parameters cases[] = {
        {"--decode"},
        {"--decode", "a.wav", "--pitch", "1500"},
        {"--decode", "a.wav", "--pitch", "7x"},
        {"--decode", "a.wav", "--pitch"},
        {"--decode", "a.wav", "--decode", "b.wav"},
        {"--decode", "a.wav", "--render", "b.wav"},
        {"--decode", "a.wav", "extra.txt"},
    };
    for (const auto& words : cases) {
        SCOPED_TRACE(words.back());
        // Each case is still taken for a decode command, yet it fails with kExitUsage and points
        // at tavow --help.
        EXPECT_TRUE(mainwindow::IsDecodeCommand(words));
        const Outcome run = decode(words);
        EXPECT_EQ(run.status, sessions::kExitUsage);
        EXPECT_NE(run.err.find("tavow --help"), std::string::npos) << run.err;
    }
    // A word that only begins with --decode does not make the words a decode command.
    EXPECT_FALSE(mainwindow::IsDecodeCommand({"--render", "x.wav", "--decoder"}));
}

}  // namespace
}  // namespace tavo::listen
