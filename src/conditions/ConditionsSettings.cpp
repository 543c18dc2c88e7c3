/*
 * Describes every band-condition setting in one place and stores the conditions in the
 * application's QSettings under the "BandConditions" group. Each of the 19 numbers carries its
 * key, name, caption, unit, range, whether it must be whole, and a getter and setter. Loading,
 * saving, the range text and the parser all walk that same table, so a setting added to it is
 * read, written and checked alike. The five on/off switches, the fist profile and each station's
 * text are kept as the literal strings "true"/"false" and fixed names. Loading is all or nothing:
 * any damaged value discards the whole set.
 */
#include "conditions/ConditionsSettings.h"

#include "platform/files/Cp1252.h"

#include <QLocale>
#include <QSettings>
#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace tavo::conditions {
namespace {

const QString kGroup = QStringLiteral("BandConditions");

// The index is a template argument, so the getter and setter lambdas below can reach a station
// without capturing anything.
template <std::size_t I>
const InterferingStation& station(const BandConditions& c)
{
    return c.interference.station[I];
}
template <std::size_t I>
InterferingStation& station(BandConditions& c)
{
    return c.interference.station[I];
}

// An interfering station's numbers, for stations 1 to 3 (I = 0 to 2).
template <std::size_t I>
NumberSetting stationOffset(const char* key, const char* name, const char* caption)
{
    // The fields, in order, are key, name, caption, unit, minimum, maximum, whole, getter and
    // setter. The range here matches kOffsetRange.
    return {key,
            name,
            caption,
            "Hz",
            -800.0,
            800.0,
            false,
            [](const BandConditions& c) { return station<I>(c).offsetHz; },
            [](BandConditions& c, double v) { station<I>(c).offsetHz = v; }};
}
template <std::size_t I>
NumberSetting stationLevel(const char* key, const char* name, const char* caption)
{
    return {key,
            name,
            caption,
            "dB",
            -30.0,
            10.0,
            false,
            [](const BandConditions& c) { return station<I>(c).levelDb; },
            [](BandConditions& c, double v) { station<I>(c).levelDb = v; }};
}
template <std::size_t I>
NumberSetting stationSpeed(const char* key, const char* name, const char* caption)
{
    // The only station field marked whole. The setter's cast truncates, but ReadNumber has already
    // refused any fraction.
    return {key,
            name,
            caption,
            "wpm",
            5.0,
            40.0,
            true,
            [](const BandConditions& c) { return static_cast<double>(station<I>(c).wpm); },
            [](BandConditions& c, double v) { station<I>(c).wpm = static_cast<int>(v); }};
}

// In the window's order.
const std::array<NumberSetting, 19> kAllNumbers{{
    {"Noise/SnrDb", "NoiseSnr", "Noise: signal-to-noise ratio", "dB", -10.0, 30.0, false,
     [](const BandConditions& c) { return c.noise.snrDb; }, [](BandConditions& c, double v) { c.noise.snrDb = v; }},
    {"Noise/BandwidthHz", "NoiseBandwidth", "Noise: receiver bandwidth", "Hz", 100.0, 2400.0, false,
     [](const BandConditions& c) { return c.noise.bandwidthHz; },
     [](BandConditions& c, double v) { c.noise.bandwidthHz = v; }},
    {"Fading/RateHz", "FadingRate", "Fading: rate", "Hz", 0.05, 2.0, false,
     [](const BandConditions& c) { return c.fading.rateHz; }, [](BandConditions& c, double v) { c.fading.rateHz = v; }},
    {"Fading/DepthDb", "FadingDepth", "Fading: depth", "dB", 0.0, 30.0, false,
     [](const BandConditions& c) { return c.fading.depthDb; },
     [](BandConditions& c, double v) { c.fading.depthDb = v; }},
    {"Static/CrashesPerMinute", "StaticRate", "Static: crashes a minute", "", 1.0, 600.0, false,
     [](const BandConditions& c) { return c.statics.crashesPerMinute; },
     [](BandConditions& c, double v) { c.statics.crashesPerMinute = v; }},
    {"Static/LevelDb", "StaticLevel", "Static: level", "dB", -20.0, 20.0, false,
     [](const BandConditions& c) { return c.statics.levelDb; },
     [](BandConditions& c, double v) { c.statics.levelDb = v; }},
    {"Interference/Stations", "InterferenceStations", "Interference: stations", "", 1.0, 3.0, true,
     [](const BandConditions& c) { return static_cast<double>(c.interference.stations); },
     [](BandConditions& c, double v) { c.interference.stations = static_cast<int>(v); }},
    stationOffset<0>("Interference/Station1/OffsetHz", "Station1Offset", "Interference: station 1 offset"),
    stationLevel<0>("Interference/Station1/LevelDb", "Station1Level", "Interference: station 1 level"),
    stationSpeed<0>("Interference/Station1/Wpm", "Station1Speed", "Interference: station 1 speed"),
    stationOffset<1>("Interference/Station2/OffsetHz", "Station2Offset", "Interference: station 2 offset"),
    stationLevel<1>("Interference/Station2/LevelDb", "Station2Level", "Interference: station 2 level"),
    stationSpeed<1>("Interference/Station2/Wpm", "Station2Speed", "Interference: station 2 speed"),
    stationOffset<2>("Interference/Station3/OffsetHz", "Station3Offset", "Interference: station 3 offset"),
    stationLevel<2>("Interference/Station3/LevelDb", "Station3Level", "Interference: station 3 level"),
    stationSpeed<2>("Interference/Station3/Wpm", "Station3Speed", "Interference: station 3 speed"),
    {"Fist/JitterPercent", "FistJitter", "Fist: element jitter", "%", 0.0, 50.0, false,
     [](const BandConditions& c) { return c.fist.jitterPercent; },
     [](BandConditions& c, double v) { c.fist.jitterPercent = v; }},
    {"Fist/DahWeight", "FistDahWeight", "Fist: dah weight", "dits", 2.0, 4.5, false,
     [](const BandConditions& c) { return c.fist.dahWeight; },
     [](BandConditions& c, double v) { c.fist.dahWeight = v; }},
    {"Fist/SpaceVariancePercent", "FistSpaceVariance", "Fist: space variance", "%", 0.0, 50.0, false,
     [](const BandConditions& c) { return c.fist.spaceVariancePercent; },
     [](BandConditions& c, double v) { c.fist.spaceVariancePercent = v; }},
}};

// Each condition's on/off switch, by its key.
template <typename Conditions>
auto& switchOf(Conditions& c, std::string_view key)
{
    // This is one template for both directions. With const conditions it yields a const bool&
    // (save), and otherwise a bool& that loading assigns through. Any key not matched above falls
    // through to the fist's switch.
    if (key == "Noise/On")
        return c.noise.on;
    if (key == "Fading/On")
        return c.fading.on;
    if (key == "Static/On")
        return c.statics.on;
    if (key == "Interference/On")
        return c.interference.on;
    return c.fist.on;
}

// This also sets the order in which the switches are read and written.
constexpr std::array<const char*, 5> kSwitchKeys{"Noise/On", "Fading/On", "Static/On", "Interference/On", "Fist/On"};

// The names the configuration keeps for the two lists; stable, unlike the captions, which are the window's.
struct ProfileName {
    FistSettings::Profile profile;
    const char* name;
};
// These names are what the file holds. A profile not in this list is never written.
constexpr std::array<ProfileName, 3> kProfileNames{{{FistSettings::Profile::Custom, "Custom"},
                                                    {FistSettings::Profile::StraightKey, "StraightKey"},
                                                    {FistSettings::Profile::Bug, "Bug"}}};
struct TextName {
    InterferingStation::Text text;
    const char* name;
    const char* caption;
};
// `name` is stored in the file, and `caption` is shown to the user.
constexpr std::array<TextName, 3> kTextNames{{{InterferingStation::Text::CqCalls, "CqCalls", "CQ calls"},
                                              {InterferingStation::Text::Callsigns, "Callsigns", "Callsigns"},
                                              {InterferingStation::Text::Words, "Words", "Words"}}};

constexpr std::array<FistProfile, 3> kFistProfiles{{
    {FistSettings::Profile::Custom, "Custom", 10.0, 3.0, 10.0},
    // A hand on a straight key: every element and space a little off, the dahs true.
    {FistSettings::Profile::StraightKey, "Straight key", 15.0, 3.0, 25.0},
    // A semi-automatic key makes its dits itself; the hand makes the dahs, and typically too long.
    {FistSettings::Profile::Bug, "Bug", 5.0, 4.0, 15.0},
}};

// Only a positive value gets the '+'. Zero and negatives are written as ValueText gives them.
std::string numberText(double value, bool plus)
{
    std::string text = ValueText(value);
    if (plus && value > 0)
        text.insert(text.begin(), '+');
    return text;
}

std::string quoted(const QString& text) { return "\"" + platform::fromQString(text) + "\""; }

}  // namespace

std::span<const NumberSetting> NumberSettings() { return kAllNumbers; }

const NumberSetting* FindNumberSetting(const char* name)
{
    for (const NumberSetting& s : kAllNumbers)
        if (std::string_view(s.name) == name)
            return &s;
    return nullptr;
}

std::string ValueText(double value)
{
    // QString::number ignores the user's locale, so the decimal point is always '.'. The shortest
    // form that reads back to the same double means a saved value reloads exactly, e.g. 0.05 gives
    // "0.05" and 600 gives "600".
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
}

std::string RangeText(const NumberSetting& setting)
{
    // A range that goes below zero signs its top too. The offsets give "-800 to +800 Hz", the SNR
    // gives "-10 to +30 dB", and the crash rate, with no unit, gives "1 to 600".
    const bool signedRange = setting.minimum < 0;
    std::string text = numberText(setting.minimum, false) + " to " + numberText(setting.maximum, signedRange);
    if (*setting.unit != '\0')
        text += std::string(" ") + setting.unit;
    return text;
}

bool ReadNumber(const NumberSetting& setting, const std::string& text, double& value)
{
    std::string_view s = text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    // std::from_chars refuses a leading '+', so one is stripped here. A second one, as in "++5",
    // still fails.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    double read = 0;
    // from_chars is locale-independent, so only '.' is accepted as the decimal point. Trailing
    // text like "12dB" is refused because `end` must reach the end of the string.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), read);
    // from_chars accepts "inf" and "nan", and the isfinite check refuses them.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(read))
        return false;
    if (read < setting.minimum || read > setting.maximum)
        return false;
    // For a whole setting, "2.0" is accepted as 2, but "2.5" is refused.
    if (setting.whole && read != std::trunc(read))
        return false;
    // Adding +0.0 turns -0.0 into +0.0, so "-0" is saved and shown as "0". On any failure above,
    // `value` is left untouched.
    value = read + 0.0;  // no "-0"
    return true;
}

std::span<const FistProfile> FistProfiles() { return kFistProfiles; }

// An unknown text kind gives an empty caption.
const char* StationTextCaption(InterferingStation::Text text)
{
    for (const TextName& t : kTextNames)
        if (t.text == text)
            return t.caption;
    return "";
}

// Reading starts from the default conditions, and each key that is absent keeps its default. Every
// value is read back as a string and checked exactly, e.g. "True" or "1" is a damaged switch. Only
// the first fault is put into words, but any fault replaces the whole result with the defaults.
LoadedConditions LoadBandConditions(QSettings& settings)
{
    settings.beginGroup(kGroup);
    BandConditions read;
    std::string fault;
    const auto damaged = [&](const QString& key, const QString& text, const std::string& expected) {
        if (fault.empty())
            fault = key.toStdString() + " is " + quoted(text) + ", not " + expected;
    };
    for (const char* key : kSwitchKeys) {
        const QString k = QString::fromLatin1(key);
        if (!settings.contains(k))
            continue;
        const QString text = settings.value(k).toString();
        if (text == QLatin1String("true") || text == QLatin1String("false"))
            switchOf(read, key) = text == QLatin1String("true");
        else
            damaged(k, text, "true or false");
    }
    for (const NumberSetting& s : kAllNumbers) {
        const QString k = QString::fromLatin1(s.key);
        if (!settings.contains(k))
            continue;
        const QString text = settings.value(k).toString();
        double value = 0;
        // Any value that ReadNumber refuses is reported with its range, e.g. "a whole number from
        // 1 to 3".
        if (ReadNumber(s, text.toStdString(), value))
            s.set(read, value);
        else
            damaged(k, text, std::string(s.whole ? "a whole number" : "a number") + " from " + RangeText(s));
    }
    if (const QString k = QStringLiteral("Fist/Profile"); settings.contains(k)) {
        const QString text = settings.value(k).toString();
        std::optional<FistSettings::Profile> profile;
        // There is no break, but the names are distinct, so at most one profile matches.
        for (const ProfileName& p : kProfileNames)
            if (text == QLatin1String(p.name))
                profile = p.profile;
        if (profile)
            read.fist.profile = *profile;
        else
            damaged(k, text, "Custom, StraightKey or Bug");
    }
    for (std::size_t i = 0; i < read.interference.station.size(); ++i) {
        // Keys count stations from 1 (Station1 to Station3), while the array counts from 0.
        const QString k = QStringLiteral("Interference/Station%1/Text").arg(i + 1);
        if (!settings.contains(k))
            continue;
        const QString text = settings.value(k).toString();
        std::optional<InterferingStation::Text> kind;
        for (const TextName& t : kTextNames)
            if (text == QLatin1String(t.name))
                kind = t.text;
        if (kind)
            read.interference.station[i].text = *kind;
        else
            damaged(k, text, "CqCalls, Callsigns or Words");
    }
    settings.endGroup();

    if (fault.empty())
        return {read, {}};
    // The returned defaults come with the message, so the caller shows it and keeps every
    // condition off.
    return {BandConditions{}, "The band conditions saved in " + platform::fromQString(settings.fileName()) +
                                  " are damaged: " + fault + ". Every band condition is off until you set them " +
                                  "again (Train > Band Conditions)."};
}

void SaveBandConditions(QSettings& settings, const BandConditions& conditions)
{
    settings.beginGroup(kGroup);
    // Inside a group, remove with an empty key clears the whole group before anything is written.
    settings.remove(QString());  // the whole group: no key of an older layout lingers
    for (const char* key : kSwitchKeys)
        settings.setValue(QString::fromLatin1(key),
                          switchOf(conditions, key) ? QStringLiteral("true") : QStringLiteral("false"));
    // All 19 numbers are written, including those of parts that are off and of stations beyond the
    // chosen count. Loading can therefore restore them when the parts are turned on again.
    for (const NumberSetting& s : kAllNumbers)
        settings.setValue(QString::fromLatin1(s.key), QString::fromStdString(ValueText(s.get(conditions))));
    for (const ProfileName& p : kProfileNames)
        if (p.profile == conditions.fist.profile)
            settings.setValue(QStringLiteral("Fist/Profile"), QString::fromLatin1(p.name));
    // Each station's text is written under its 1-based key. A value matching no entry in
    // kTextNames writes nothing and is read back as the default.
    for (std::size_t i = 0; i < conditions.interference.station.size(); ++i)
        for (const TextName& t : kTextNames)
            if (t.text == conditions.interference.station[i].text)
                settings.setValue(QStringLiteral("Interference/Station%1/Text").arg(i + 1),
                                  QString::fromLatin1(t.name));
    settings.endGroup();
}

}  // namespace tavo::conditions
