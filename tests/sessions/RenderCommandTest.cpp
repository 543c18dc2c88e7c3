/*
 * Tests the --render command line, which sounds a text file into a WAV file, by calling
 * RunRenderCommand with captured out and err streams. readWave and marksOf turn the rendered
 * samples back into sounded spans, which are compared with the timings that Update_Code_Attributes
 * gives for the same speeds. Other tests check the error messages and exit statuses for bad
 * arguments, that no output file is left behind, and which argument lists IsRenderCommand accepts.
 */
#include "sessions/RenderCommand.h"

#include "records/CodeAttributes.h"
#include "platform/Clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace tavo::sessions {
namespace {

// A WAV file's sample rate in Hz and its 16-bit samples; both stay empty when the file cannot be
// read.
struct Wave {
    int rate = 0;
    std::vector<std::int16_t> samples;
};

// Reads a mono 16-bit PCM WAV file, walking its chunks.
Wave readWave(const QString& path)
{
    QFile f(path);
    Wave wave;
    if (!f.open(QIODevice::ReadOnly))
        return wave;
    const QByteArray bytes = f.readAll();
    // Reads the 32-bit field that starts at byte offset at.
    auto u32 = [&](qsizetype at) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.constData() + at, 4);
        return v;
    };
    // Starts past the 12-byte RIFF header; each chunk is an 8-byte header plus its size, padded to
    // even, so a 15-byte chunk moves at on by 8 + 15 + 1 = 24.
    for (qsizetype at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4) + (u32(at + 4) & 1)) {
        const QByteArray id = bytes.mid(at, 4);
        if (id == "fmt ")
            wave.rate = static_cast<int>(u32(at + 12));
        if (id == "data") {
            // The data size is in bytes, so halving it gives the count of 16-bit samples.
            wave.samples.resize(u32(at + 4) / 2);
            std::memcpy(wave.samples.data(), bytes.constData() + at + 8, wave.samples.size() * 2);
        }
    }
    return wave;
}

// The sounded spans [ms of real time]: runs of non-zero samples, joined across the carrier's zero crossings.
std::vector<std::pair<double, double>> marksOf(const Wave& wave)
{
    std::vector<std::pair<double, double>> marks;
    // At 8000 Hz join is 8 samples.
    const std::size_t join = static_cast<std::size_t>(wave.rate / 1000);  // 1 ms
    std::size_t i = 0;
    while (i < wave.samples.size()) {
        if (wave.samples[i] == 0) {
            ++i;
            continue;
        }
        std::size_t end = i, quiet = 0;
        // The scan stops after more than join zero samples in a row; end keeps the last non-zero
        // sample, so short zero runs at carrier crossings stay inside the span.
        for (std::size_t k = i; k < wave.samples.size() && quiet <= join; ++k) {
            quiet = wave.samples[k] == 0 ? quiet + 1 : 0;
            if (quiet == 0)
                end = k;
        }
        // Start and length in ms: at 8000 Hz, samples 800 to 1599 give (100, 100).
        marks.emplace_back(1000.0 * static_cast<double>(i) / wave.rate, 1000.0 * static_cast<double>(end + 1 - i) / wave.rate);
        i = end + 1;
    }
    return marks;
}

class RenderCommandTest : public ::testing::Test {
protected:
    QString file(const char* name, const QByteArray& content = {})
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // A null content only names the path, so file("a.wav") can be checked later without having
        // created it.
        if (!content.isNull()) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        return path;
    }
    int run(QStringList args)
    {
        // Clearing both streams lets each call's output be checked alone.
        out.str({});
        err.str({});
        // RunRenderCommand gets a full argument list whose first entry is the program name.
        args.prepend("tavow");
        return RunRenderCommand(args, out, err);
    }

    QTemporaryDir dir;
    std::ostringstream out, err;
};

TEST_F(RenderCommandTest, SoundsTheTextIntoAWaveFile)
{
    const QString wav = file("paris.wav");
    ASSERT_EQ(run({"--render", wav, file("paris.txt", "PA\r\nE"), "/S:13", "/T:700", "--rate", "8000"}), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find(": 0:0"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("3 characters in 2 lines"), std::string::npos) << out.str();

    engine::CodeAttributes a;
    bool edited = false;
    engine::Update_Code_Attributes(13, 13, a, edited);
    auto real = [](double programMs) { return platform::programToRealSeconds(programMs); };
    const double dot = real(a.DurationOfDots), dash = real(a.DurationOfDashes);
    const double element = real(a.PauseAfterDotsDashes), gap = real(a.PauseBetweenCharacters);
    const double word = real(a.PauseBetweenWords);
    // P, gap, A, gap, line end; E, gap, line end.
    std::vector<double> starts{0};
    // P is dot, dash, dash, dot; A is dot, dash; E is one dot: seven marks.
    std::vector<double> lengths{dot, dash, dash, dot, dot, dash, dot};
    // Each mark starts after the previous one plus an element pause; the first of A (i == 4) also
    // waits a character gap, and E (i == 6) a character gap plus the word gap for the line end.
    for (std::size_t i = 1; i < lengths.size(); ++i)
        starts.push_back(starts.back() + lengths[i - 1] + element + (i == 4 ? gap : 0.0) +
                         (i == 6 ? gap + word : 0.0));

    const Wave wave = readWave(wav);
    ASSERT_EQ(wave.rate, 8000);
    const auto marks = marksOf(wave);
    ASSERT_EQ(marks.size(), lengths.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // The raised-cosine edges (5 ms, centred on the keying instant) widen each non-zero span by one rise.
        EXPECT_NEAR(marks[i].first - marks[0].first, starts[i], 0.5) << i;
        EXPECT_NEAR(marks[i].second, lengths[i] + 5.0, 0.5) << i;
    }
}

TEST_F(RenderCommandTest, ReportsProblemsOnTheErrorStream)
{
    const QString text = file("t.txt", "E\r\n");
    struct Case {
        QStringList args;
        int status;
        std::string message;
    };
    // Status 1 is for files that cannot be read or written and for speeds that conflict; status 2
    // is for argument problems, /H included.
    const Case cases[] = {
        {{"--render", file("a.wav"), file("none.txt")}, 1, "Could not access file \""},
        {{"--render", file("a.wav"), text, "/S:20"}, 1,
         "TAVO's character speed of 13 wpm must be \ngreater than or equal to the Code Speed.\n"},
        {{"--render", file("a.wav"), text, "/X"}, 2, "INVALID COMMAND-LINE PARAMETER\n\n     TAVOW filename\n"},
        {{"--render", file("a.wav"), "/H"}, 2, "COMMAND-LINE PARAMETERS\n"},
        {{"--render", file("no/such/dir/a.wav"), text}, 1, "Cannot write"},
        {{"--render", file("a.xyz"), text}, 1, "Cannot write"},
        {{"--render", file("a.wav"), text, "--rate", "12"}, 2, "--rate needs a sample rate"},
        {{"--render", file("a.wav")}, 2, "Usage:"},
    };
    for (const Case& c : cases) {
        const std::string name = c.args.join(u' ').toStdString();
        EXPECT_EQ(run(c.args), c.status) << name;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << name << "\n" << err.str();
        EXPECT_EQ(out.str(), "") << name;
        // No case may leave a.wav, not even those that name another output path.
        EXPECT_FALSE(QFile::exists(file("a.wav"))) << name;
    }
}

TEST_F(RenderCommandTest, RecognisesItsArguments)
{
    EXPECT_TRUE(IsRenderCommand({"tavow", "--render", "a.wav", "b.txt"}));
    EXPECT_TRUE(IsRenderCommand({"tavow", "--help"}));
    EXPECT_FALSE(IsRenderCommand({"tavow"}));
    // --render counts only in the first argument; after a lesson file it does not.
    EXPECT_FALSE(IsRenderCommand({"tavow", "lesson.txt", "--render"}));

    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("tavow --render OUT FILE"), std::string::npos);
}

}  // namespace
}  // namespace tavo::sessions
