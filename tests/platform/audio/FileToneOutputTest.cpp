/*
 * Tests the writer that renders keyed tones into a sound file. It is driven by a manual clock and
 * an instant event pump, which jump straight to each stamp. Each test reads the result back with
 * the tests' own reader and compares the file's header, rate, length and the keying edges that
 * findKeying measures with where the stamps say they belong. Other tests cover a tone left
 * sounding at finish(), a render dropped before finish(), paths that cannot be written, and the
 * pump on its own.
 */
#include "platform/audio/FileToneOutput.h"

#include "platform/time/Clock.h"
#include "platform/time/InstantEventPump.h"
#include "platform/audio/KeyingMeter.h"
#include "platform/time/ManualClock.h"
#include "support/SoundFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using tavo::platform::FileToneOutput;
using tavo::platform::InstantEventPump;
using tavo::platform::kClockScale;
using tavo::platform::ManualClock;

namespace {

constexpr double kFrequency = 600;  // [Hz]
constexpr double kRise = 0.005;     // [s] the renderer's default

struct Keyed {
    double at;  // [program s]
    bool on;
};

// A dot, a dash and a dot at 20 wpm, then silence up to 1 s.
const std::vector<Keyed> kSchedule = {{0.0, true},    {0.060, false}, {0.120, true},
                                      {0.300, false}, {0.360, true},  {0.420, false}};
constexpr double kEnd = 1.0;  // [program s]

// Converts program time to real seconds and adds half the rise, because findKeying puts an edge
// where the ramp crosses half the peak, which is its midpoint. At 48 kHz that shift is 0.0025 s,
// or 120 samples.
double samplePosition(double programTime, int rate) { return (programTime / kClockScale + kRise / 2) * rate; }

struct FormatCase {
    const char* extension;
    int rate;
    // How far a measured edge may lie from samplePosition before the test fails.
    double edgeTolerance;  // [samples]
};

}  // namespace

TEST(FileToneOutput, CanWriteEveryFormatTheProgramPromises)
{
    const auto supported = FileToneOutput::supportedExtensions();
    for (const char* required : {".wav", ".flac", ".ogg"})
        EXPECT_NE(std::find(supported.begin(), supported.end(), required), supported.end()) << required;
}

class FileToneOutputFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FileToneOutputFormat, WritesTheEdgesWhereTheStampsPutThem)
{
    const FormatCase& c = GetParam();
    std::string lower = c.extension;
    // Only the lookup is lower-cased. The path keeps the case as given, so ".WAV" checks that an
    // upper-case extension is written too.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const auto supported = FileToneOutput::supportedExtensions();
    if (std::find(supported.begin(), supported.end(), lower) == supported.end())
        GTEST_SKIP() << "this system's libsndfile cannot write " << lower << " files, so they are not checked here";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QString("keyed") + c.extension).toStdString();

    ManualClock clock;
    InstantEventPump pump(clock);
    {
        auto opened = FileToneOutput::open(path, clock, c.rate);
        ASSERT_TRUE(opened.output) << opened.error;
        for (const Keyed& k : kSchedule) {
            // The pump advances the manual clock to the stamp, so clock.now() equals k.at when the
            // edge is handed over.
            pump.waitUntil(k.at);
            if (k.on)
                opened.output->toneOn(kFrequency, clock.now());
            else
                opened.output->toneOff(clock.now());
        }
        pump.waitUntil(kEnd);
        // An empty string from finish() means the file was written without error.
        EXPECT_EQ(opened.output->finish(), "");
    }

    SF_INFO info;
    const auto samples = tavo::test::readSoundFile(path, info);
    ASSERT_FALSE(samples.empty());
    if (lower == ".wav") {  // written as RF64, downgraded to a plain WAV header below 4 GiB
        QFile wav(QString::fromStdString(path));
        ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
        const QByteArray header = wav.read(12);
        EXPECT_EQ(header.left(4), "RIFF");
        EXPECT_EQ(header.mid(8, 4), "WAVE");
    }
    EXPECT_EQ(info.samplerate, c.rate);
    EXPECT_EQ(info.channels, 1);
    // The file runs to the end instant plus the half-rise shift, rounded up to a whole frame.
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(std::ceil(samplePosition(kEnd, c.rate))));
    // The tone's peak amplitude is taken to be 0.5. findKeying divides the envelope by it, so that
    // half of it marks an edge.
    const auto found = tavo::test::findKeying(samples, c.rate, kFrequency, 0.5);
    // Six edges are expected, one per stamp, alternating rising and falling in schedule order.
    ASSERT_EQ(found.size(), kSchedule.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].rising, kSchedule[i].on);
        EXPECT_NEAR(found[i].position, samplePosition(kSchedule[i].at, c.rate), c.edgeTolerance) << "edge " << i;
    }
}

// The lossy formats blur the ramps, so they get 12 and 4 samples of tolerance against 0.05 for the
// lossless ones.
INSTANTIATE_TEST_SUITE_P(Formats, FileToneOutputFormat,
                         ::testing::Values(FormatCase{".wav", 48000, 0.05}, FormatCase{".WAV", 44100, 0.05},
                                           FormatCase{".flac", 48000, 0.05}, FormatCase{".ogg", 48000, 12},
                                           FormatCase{".mp3", 48000, 4}),  // lossy: ramps blurred a little
                         [](const ::testing::TestParamInfo<FormatCase>& format) {
                             // Drops the leading dot, so ".WAV" at 44100 becomes "WAV_44100" and
                             // stays distinct from "wav_48000".
                             return std::string(format.param.extension + 1) + "_" + std::to_string(format.param.rate);
                         });

// The tests' own reader takes the first channel of a file with more.
TEST(SoundFileReader, TakesTheFirstChannelOfAStereoFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("stereo.wav").toStdString();
    // 4800 frames is 0.1 s at 48 kHz.
    constexpr int kFrames = 4800;
    {
        SF_INFO format{};
        format.samplerate = 48000;
        format.channels = 2;
        format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &format);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        std::vector<float> frames;
        for (int i = 0; i < kFrames; ++i)
            frames.insert(frames.end(), {0.25f, -0.5f});
        EXPECT_EQ(sf_writef_float(file, frames.data(), kFrames), kFrames);
        sf_close(file);
    }
    SF_INFO info;
    const auto samples = tavo::test::readSoundFile(path, info);
    EXPECT_EQ(info.channels, 2);
    // Only the left value comes back, one sample per frame.
    EXPECT_EQ(samples, std::vector<float>(kFrames, 0.25f));
}

TEST(FileToneOutput, EndsASoundingToneCleanlyAtTheClocksPresent)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("held.wav").toStdString();
    ManualClock clock;
    {
        auto opened = FileToneOutput::open(path, clock);
        ASSERT_TRUE(opened.output);
        // The tone is switched on but never off, so finish() must end it at the clock's present of
        // 0.5 s.
        opened.output->toneOn(kFrequency, 0.1);
        clock.advanceTo(0.5);
        EXPECT_EQ(opened.output->finish(), "");
        EXPECT_EQ(opened.output->finish(), "");  // a second call changes nothing
    }
    SF_INFO info;
    const auto samples = tavo::test::readSoundFile(path, info);
    const auto found = tavo::test::findKeying(samples, 48000, kFrequency, 0.5);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[1].position, samplePosition(0.5, 48000), 0.05);
    // An exact zero at the end shows the closing ramp ran all the way down.
    EXPECT_EQ(samples.back(), 0.0f);
}

TEST(FileToneOutput, AFileLeftUnfinishedLeavesTheOldOneAsItWas)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("old.wav").toStdString();
    {
        // Leaves a short text file at the target path, so that an interrupted render has something
        // to overwrite.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("old", f);
        std::fclose(f);
    }
    ManualClock clock;
    {
        auto opened = FileToneOutput::open(path, clock);
        ASSERT_TRUE(opened.output);
        opened.output->toneOn(kFrequency, 0.0);
        clock.advanceTo(0.5);
        opened.output->toneOff(0.5);
    }  // dropped before finish(): an interrupted render
    SF_INFO info;
    // The file still holds only "old", which is not a sound file, so the reader returns nothing.
    EXPECT_TRUE(tavo::test::readSoundFile(path, info).empty());
    // Hidden files are listed too, so any leftover file written beside the target fails this
    // check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.wav"});
    QFile old(QString::fromStdString(path));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

TEST(FileToneOutput, ReportsFilesItCannotWrite)
{
    QTemporaryDir dir;
    // Covers an unknown extension, no extension at all, and a directory that does not exist.
    const std::vector<std::string> paths = {
        dir.filePath("keyed.xyz").toStdString(),
        dir.filePath("no-extension").toStdString(),
        dir.filePath("missing/keyed.wav").toStdString(),
    };
    ManualClock clock;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto opened = FileToneOutput::open(path, clock);
        EXPECT_FALSE(opened.output);
        // Each error must quote the path it failed on.
        EXPECT_NE(opened.error.find("Cannot write \"" + path + "\""), std::string::npos) << opened.error;
    }
}

TEST(InstantEventPump, MovesTheClockToEachDeadlineAndRefusesToWaitForEvents)
{
    ManualClock clock;
    InstantEventPump pump(clock);
    pump.waitUntil(2.5);
    EXPECT_EQ(clock.now(), 2.5);
    // A deadline already passed leaves the clock where it is, because the pump never moves it
    // backward.
    pump.waitUntil(1.0);  // passed already
    EXPECT_EQ(clock.now(), 2.5);
    EXPECT_THROW(pump.waitForEvent(), std::logic_error);
}
