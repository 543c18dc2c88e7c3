#pragma once

#include "course/SpeedDrill.h"

#include <QString>

#include <string>

class QSettings;

namespace tavo::course {

// The Speed Drill's settings in the user's configuration, group "SpeedDrill": Items, Step (wpm) and List
// ("callsigns", "words", "abbreviations" or "mixed").
inline constexpr const char* kSpeedDrillGroup = "SpeedDrill";

struct LoadedSpeedDrillSettings {
    SpeedDrillSettings settings;
    std::string message;  // Windows-1252; names a value that was damaged or out of range (its default is used)
};
LoadedSpeedDrillSettings LoadSpeedDrillSettings(QSettings& settings);
void SaveSpeedDrillSettings(QSettings& settings, const SpeedDrillSettings& drill);

// A list's name as the configuration and the history keep it.
QString DrillListName(DrillList list);

}  // namespace tavo::course
