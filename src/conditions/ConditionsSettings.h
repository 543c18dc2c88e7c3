#pragma once

#include "conditions/BandConditions.h"

#include <span>
#include <string>

class QSettings;

namespace tavo::conditions {

// The band conditions as the user's configuration keeps them, in the group "BandConditions" (never in
// "tavow.def", whose 136 lines stay as they are).
struct LoadedConditions {
    BandConditions conditions;
    std::string message;  // Windows-1252; empty when all went well
};

// A value that is missing takes its default (a configuration that never saw the window holds none). A value
// that is there but no number, no known name, or outside its range makes the whole record untrustworthy:
// everything is off, and the message names the first such value and its range.
LoadedConditions LoadBandConditions(QSettings& settings);
// Replaces the whole group; the caller syncs and reads settings.status() if it must know the write succeeded.
void SaveBandConditions(QSettings& settings, const BandConditions& conditions);

// One number of the band conditions as the user sets it: where it is kept, the range the user may choose, and
// how the window and the messages name it. The same table checks the saved values and the window's fields.
struct NumberSetting {
    const char* key;      // within the group "BandConditions"
    const char* name;     // of the window's field, and for tests to find it
    const char* caption;  // as messages name the field: "Noise: signal-to-noise ratio"
    const char* unit;     // "dB", "Hz", "%"; empty for a count
    double minimum;
    double maximum;
    bool whole;  // only whole numbers are taken
    double (*get)(const BandConditions&);
    void (*set)(BandConditions&, double);
};
std::span<const NumberSetting> NumberSettings();
// The setting called `name` (NumberSetting::name); nothing when there is none.
const NumberSetting* FindNumberSetting(const char* name);

// The range as the user reads it: "-10 to +30 dB", "0.05 to 2 Hz", "1 to 3".
std::string RangeText(const NumberSetting& setting);
// A value as the window shows it and the configuration keeps it: the shortest text that reads back as the same
// number ("0.2", "-450", "2400").
std::string ValueText(double value);
// Reads a field's text: a number within the range (a whole one where decimals is 0), else nothing.
bool ReadNumber(const NumberSetting& setting, const std::string& text, double& value);

// The caption of a fist profile as the window lists it ("Custom", "Straight key", "Bug") and the element
// timing it stands for: choosing a named profile in the window fills in these three numbers.
struct FistProfile {
    FistSettings::Profile profile;
    const char* caption;
    double jitterPercent;
    double dahWeight;
    double spaceVariancePercent;
};
std::span<const FistProfile> FistProfiles();

// The caption of an interfering station's text as the window lists it ("CQ calls", "Callsigns", "Words").
const char* StationTextCaption(InterferingStation::Text text);

}  // namespace tavo::conditions
