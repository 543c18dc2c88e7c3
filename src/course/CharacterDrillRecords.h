#pragma once

#include "course/CharacterDrill.h"
#include "sessions/RecordsFile.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QSettings;

namespace tavo::course {

// The Character Drill's results, "character-drill.json" beside the copy history: for each character its latest
// kKeptAnswers answers, oldest first, each with the key typed (empty when none came in time), the response time
// [ms] when a key came, and when it was given:
//   {"format": "zarelo character drill", "version": 1,
//    "characters": {"K": [{"typed": "K", "ms": 412.5, "at": "2026-12-13T15:20:01"}, ...], ...}}
// The file is kept through sessions::RecordsFile: locked, replaced whole, set aside when damaged.
inline constexpr int kKeptAnswers = 50;
// [s] The longest response time a file may hold, either way: a key comes within the time limit (at most
// kMaximumLimitSeconds) after the end of the sound, or while the character sounds, before its end, and the
// slowest character the Code Attributes dialog allows (its longest elements and pauses, stretched tenfold) lasts
// under two and a half minutes. A file with a time beyond it is damaged and set aside.
inline constexpr double kLongestResponseSeconds = 600.0;
inline constexpr const char* kCharacterDrillFile = "character-drill.json";

class CharacterDrillRecords {
public:
    CharacterDrillRecords(QString path, std::function<QDateTime()> now);
    const QString& path() const { return file_.path(); }
    // A message for the user (Windows-1252), empty when all went well.
    std::string load();
    // Adds one answer under the lock; a message as load() gives.
    std::string add(const DrillAnswer& answer);
    // The answers as the file holds them.
    DrillHistory history() const;

private:
    std::function<QDateTime()> now_;
    sessions::RecordsFile file_;
};

// The drill's preferences, in the group "CharacterDrill" of the user's configuration.
struct CharacterDrillSettings {
    enum class Source { Learned, Custom };
    double limitSeconds = 3.0;   // for an answer, from the heard end of the character
    double targetSeconds = 1.0;  // a character is known when its median response lies under it
    Source source = Source::Learned;
};
inline constexpr double kMinimumLimitSeconds = 1.0;
inline constexpr double kMaximumLimitSeconds = 10.0;
inline constexpr double kMinimumTargetSeconds = 0.2;
inline constexpr double kMaximumTargetSeconds = 5.0;
// A value missing, damaged or out of range gives its default.
CharacterDrillSettings LoadCharacterDrillSettings(QSettings& settings);
void SaveCharacterDrillSettings(QSettings& settings, const CharacterDrillSettings& drill);

}  // namespace tavo::course
