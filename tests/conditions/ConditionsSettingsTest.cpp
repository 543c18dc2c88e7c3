/*
 * Tests that band conditions saved through QSettings to an INI file load back field for field.
 * They also check that a missing key quietly takes its default, and that any damaged or
 * out-of-range value turns the whole record back to defaults with a single message naming the key,
 * its text, the expected range and the file. The fixture gives each test a fresh temporary
 * directory and opens new readers on one file. `Values` flattens a record to labelled strings, so
 * a failed vector comparison points at the differing field. The last two tests check the
 * number-setting table directly: range and whole-number checks, lookup by name, and the text forms
 * of ranges and values.
 */
#include "conditions/ConditionsSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavo::conditions {
namespace {

// Every value of the record, as text, so that two records compare whole and a difference names its field.
std::vector<std::string> Values(const BandConditions& c)
{
    // Switches, the profile as its enum number and the seed are written out by hand, while the
    // numbers come from the table loop below, so a setting added to `NumberSettings()` is compared
    // without editing this function.
    std::vector<std::string> out{
        "noise " + std::to_string(c.noise.on),    "fading " + std::to_string(c.fading.on),
        "static " + std::to_string(c.statics.on), "interference " + std::to_string(c.interference.on),
        "fist " + std::to_string(c.fist.on),      "profile " + std::to_string(static_cast<int>(c.fist.profile)),
        "seed " + std::to_string(c.seed)};
    for (const NumberSetting& s : NumberSettings())
        out.push_back(std::string(s.name) + " " + ValueText(s.get(c)));
    // Every entry of `station` is listed, not only the first `stations` of them, so even an unused
    // station's text has to survive a save and load.
    for (const InterferingStation& s : c.interference.station)
        out.push_back("text " + std::to_string(static_cast<int>(s.text)));
    return out;
}

struct SettingsFixture : ::testing::Test {
    // Each call makes a separate QSettings object on the same file, so a second reader sees what
    // an earlier one synced rather than its own in-memory state; the file name is also what the
    // error messages are checked for.
    std::unique_ptr<QSettings> open() const
    {
        return std::make_unique<QSettings>(dir.filePath(QStringLiteral("zarelo.conf")), QSettings::IniFormat);
    }
    // Removed with the fixture, so every test starts with no file at all.
    QTemporaryDir dir;
};

// Everything changed from its default, every switch on.
BandConditions Edited()
{
    BandConditions c;
    c.noise = {true, -7.5, 250.0};
    c.fading = {true, 0.05, 30.0};
    c.statics = {true, 600.0, -20.0};
    c.interference.on = true;
    c.interference.stations = 3;
    // The stations sit at the ends of their ranges (offsets -800 and +800 Hz, levels +10 and -30
    // dB, speeds 5 and 40 wpm), and each of the three text kinds is used once.
    c.interference.station[0] = {-800.0, 10.0, 5, InterferingStation::Text::Words};
    c.interference.station[1] = {0.1, -30.0, 40, InterferingStation::Text::CqCalls};
    c.interference.station[2] = {800.0, -0.5, 33, InterferingStation::Text::Callsigns};
    c.fist = {true, FistSettings::Profile::Bug, 0.0, 4.5, 50.0};
    return c;
}

TEST_F(SettingsFixture, WhatIsSavedComesBackExactly)
{
    const BandConditions edited = Edited();
    {
        auto settings = open();
        SaveBandConditions(*settings, edited);
        // Syncing before the status check makes a failed write show up here; the writer is
        // destroyed at the block's end, before the fresh reader opens.
        settings->sync();
        EXPECT_EQ(settings->status(), QSettings::NoError);
    }
    auto settings = open();  // a new reader: the file, not a cache
    const LoadedConditions loaded = LoadBandConditions(*settings);
    EXPECT_EQ(loaded.message, "");
    EXPECT_EQ(Values(loaded.conditions), Values(edited));

    // Saving the defaults over it takes back every switch.
    SaveBandConditions(*settings, BandConditions{});
    EXPECT_EQ(Values(LoadBandConditions(*settings).conditions), Values(BandConditions{}));
}

TEST_F(SettingsFixture, NothingSavedIsTheDefaultsWithoutAMessage)
{
    auto settings = open();
    settings->setValue(QStringLiteral("Other/Key"), 5);  // another part's group is no concern of this one
    const LoadedConditions loaded = LoadBandConditions(*settings);
    EXPECT_EQ(loaded.message, "");
    EXPECT_EQ(Values(loaded.conditions), Values(BandConditions{}));
    EXPECT_FALSE(loaded.conditions.anyOn());
}

TEST_F(SettingsFixture, AMissingValueTakesItsDefaultAndTheRestIsKept)
{
    auto settings = open();
    SaveBandConditions(*settings, Edited());
    // Only one key is taken out; its group and every other key stay in the file.
    settings->remove(QStringLiteral("BandConditions/Noise/SnrDb"));
    const LoadedConditions loaded = LoadBandConditions(*settings);
    EXPECT_EQ(loaded.message, "");
    BandConditions expected = Edited();
    // Only the removed value is expected at its default; everything else must still read as
    // edited.
    expected.noise.snrDb = NoiseSettings{}.snrDb;
    EXPECT_EQ(Values(loaded.conditions), Values(expected));
}

// A damaged value of any kind turns everything off, whatever else the group holds, with one message naming the
// value and what it should be.
TEST_F(SettingsFixture, ADamagedOrOutOfRangeValueTurnsEverythingOffWithOneMessage)
{
    struct Case {
        const char* key;
        const char* text;
        const char* expected;  // in the message
    };
    // Besides plain out-of-range numbers, this table covers non-finite text ("nan", "inf"), a
    // trailing unit ("500 Hz"), exponent notation ("1e3"), a fraction where a whole number is
    // needed ("2.5") and an empty string for a switch.
    const Case cases[] = {
        {"Noise/On", "yes", "true or false"},
        {"Fist/On", "", "true or false"},
        {"Noise/SnrDb", "30.01", "from -10 to +30 dB"},
        {"Noise/SnrDb", "-10.5", "from -10 to +30 dB"},
        {"Noise/SnrDb", "ten", "from -10 to +30 dB"},
        {"Noise/SnrDb", "nan", "from -10 to +30 dB"},
        {"Noise/BandwidthHz", "99", "from 100 to 2400 Hz"},
        {"Noise/BandwidthHz", "inf", "from 100 to 2400 Hz"},
        {"Noise/BandwidthHz", "500 Hz", "from 100 to 2400 Hz"},
        {"Fading/RateHz", "0.04", "from 0.05 to 2 Hz"},
        {"Fading/DepthDb", "31", "from 0 to 30 dB"},
        {"Static/CrashesPerMinute", "0", "from 1 to 600"},
        {"Static/LevelDb", "21", "from -20 to +20 dB"},
        {"Interference/Stations", "4", "a whole number from 1 to 3"},
        {"Interference/Stations", "2.5", "a whole number from 1 to 3"},
        {"Interference/Station2/OffsetHz", "-801", "from -800 to +800 Hz"},
        {"Interference/Station3/LevelDb", "10.5", "from -30 to +10 dB"},
        {"Interference/Station1/Wpm", "41", "a whole number from 5 to 40 wpm"},
        {"Interference/Station1/Text", "Ragchew", "CqCalls, Callsigns or Words"},
        {"Fist/Profile", "Straight key", "Custom, StraightKey or Bug"},
        {"Fist/JitterPercent", "-1", "from 0 to 50 %"},
        {"Fist/DahWeight", "4.6", "from 2 to 4.5 dits"},
        {"Fist/SpaceVariancePercent", "1e3", "from 0 to 50 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        auto settings = open();
        SaveBandConditions(*settings, Edited());
        // A second fault, the last value read: still one message, about the first.
        settings->setValue(QStringLiteral("BandConditions/Interference/Station3/Text"), QStringLiteral("Nonsense"));
        // The case's own key is written after the Station3 fault, so the test shows that the
        // reported fault depends on read order, not on write order.
        settings->setValue(QStringLiteral("BandConditions/") + QString::fromLatin1(c.key), QString::fromLatin1(c.text));
        const LoadedConditions loaded = LoadBandConditions(*settings);
        EXPECT_EQ(Values(loaded.conditions), Values(BandConditions{}));
        EXPECT_FALSE(loaded.conditions.anyOn());
        // The message has to quote the key and its text in the form `Noise/SnrDb is "ten", not …`.
        EXPECT_NE(loaded.message.find(std::string(c.key) + " is \"" + c.text + "\", not "), std::string::npos)
            << loaded.message;
        EXPECT_NE(loaded.message.find(c.expected), std::string::npos) << loaded.message;
        EXPECT_NE(loaded.message.find("zarelo.conf"), std::string::npos) << "names the file: " << loaded.message;
        EXPECT_EQ(loaded.message.find("Station3/Text"), std::string::npos) << "one fault named: " << loaded.message;
        // Emptying the file before this reader goes out of scope keeps the damaged key from
        // reaching the next case.
        settings->clear();
    }
}

// The ends of every range are taken, just beyond is not; a whole-number setting takes no fraction.
TEST(NumberSettings, EveryRangeTakesItsEndsAndNothingBeyond)
{
    for (const NumberSetting& s : NumberSettings()) {
        SCOPED_TRACE(s.key);
        // Seeded far outside every range, so a reader that returned true without writing `value`
        // would fail the equality checks below.
        double value = -1234;
        EXPECT_TRUE(ReadNumber(s, ValueText(s.minimum), value));
        EXPECT_EQ(value, s.minimum);
        // Surrounding spaces are accepted.
        EXPECT_TRUE(ReadNumber(s, " " + ValueText(s.maximum) + " ", value));
        EXPECT_EQ(value, s.maximum);
        // A thousandth past either end is rejected, so the bounds are inclusive and exact.
        EXPECT_FALSE(ReadNumber(s, ValueText(s.minimum - 0.001), value));
        EXPECT_FALSE(ReadNumber(s, ValueText(s.maximum + 0.001), value));
        EXPECT_FALSE(ReadNumber(s, "", value));
        EXPECT_FALSE(ReadNumber(s, "-", value));
        EXPECT_FALSE(ReadNumber(s, "1,5", value));
        // Half a unit above the minimum is valid only for fractional settings; for example, 1.5
        // stations is refused.
        EXPECT_EQ(ReadNumber(s, ValueText(s.minimum + 0.5), value), !s.whole);
        // The lookup returns the table entry's own address, so no two entries share a name.
        EXPECT_EQ(FindNumberSetting(s.name), &s);
    }
    EXPECT_EQ(FindNumberSetting("Nothing"), nullptr);
}

TEST(NumberSettings, RangesReadAsTheUserWritesThem)
{
    // A range with a negative minimum shows its maximum with a plus sign; ranges that are all
    // positive show no sign.
    EXPECT_EQ(RangeText(*FindNumberSetting("NoiseSnr")), "-10 to +30 dB");
    EXPECT_EQ(RangeText(*FindNumberSetting("NoiseBandwidth")), "100 to 2400 Hz");
    EXPECT_EQ(RangeText(*FindNumberSetting("FadingRate")), "0.05 to 2 Hz");
    EXPECT_EQ(RangeText(*FindNumberSetting("StaticLevel")), "-20 to +20 dB");
    EXPECT_EQ(RangeText(*FindNumberSetting("InterferenceStations")), "1 to 3");
    // Fractions print without trailing zeros, as in 4.5 rather than 4.50.
    EXPECT_EQ(RangeText(*FindNumberSetting("FistDahWeight")), "2 to 4.5 dits");
    double value = 0;
    EXPECT_TRUE(ReadNumber(*FindNumberSetting("NoiseSnr"), "+12.5", value));
    EXPECT_EQ(value, 12.5);
    // A leading plus and "-0" are both accepted; the test then checks that the stored negative
    // zero prints as "0".
    EXPECT_TRUE(ReadNumber(*FindNumberSetting("StaticLevel"), "-0", value));
    EXPECT_EQ(ValueText(value), "0") << "no \"-0\" in the window";
}

}  // namespace
}  // namespace tavo::conditions
