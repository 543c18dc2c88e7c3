#pragma once

#include "course/SpeedDrill.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavo::sessions {
class RecordsFile;
}

namespace tavo::course {

// One finished session as the history keeps it.
struct SpeedDrillRecord {
    QDateTime date;
    int items = 0;
    int right = 0;
    int score = 0;
    int bestWpm = 0;  // the highest speed of a right answer; 0 when none was right
    int startWpm = 0;
    int endWpm = 0;  // the speed the next item would have had
    int stepWpm = 0;
    QString list;  // DrillListName
};

SpeedDrillRecord RecordOf(const SpeedDrillSession& session, const QDateTime& date);

// The Speed Drill's sessions in "speed-drill.json" of the user's data folder, beside the copy history, kept
// through sessions::RecordsFile (the folder's lock, atomic replacement, a damaged file set aside).
class SpeedDrillHistory {
public:
    // An empty `path` keeps nothing (no home folder). The latest `kept` sessions are kept.
    SpeedDrillHistory(const QString& path, std::function<QDateTime()> now, int kept = kKept);
    ~SpeedDrillHistory();
    SpeedDrillHistory(const SpeedDrillHistory&) = delete;
    SpeedDrillHistory& operator=(const SpeedDrillHistory&) = delete;

    // Reads the file; a message for the user (Windows-1252), empty when all went well.
    std::string load();
    // Adds a session and saves; a message as load() gives.
    std::string add(const SpeedDrillRecord& record);
    // Every session kept, oldest first, as last read or written.
    std::vector<SpeedDrillRecord> sessions() const;
    const QString& path() const;

    static constexpr int kKept = 1000;
    static constexpr const char* kFileName = "speed-drill.json";
    static constexpr const char* kFormat = "zarelo-speed-drill";
    static constexpr int kVersion = 1;

private:
    std::unique_ptr<sessions::RecordsFile> file_;
    int kept_;
};

// "<the user's data folder>/zarelo/speed-drill.json".
QString DefaultSpeedDrillPath();

// The plot's values as lines of a text table, for screen readers and the window's table.
std::vector<QString> SpeedDrillTableRow(const SpeedDrillRecord& record, int number);

}  // namespace tavo::course
