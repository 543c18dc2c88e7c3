#pragma once

#include "sessions/CopyScore.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavo::sessions {

// One scored copy as the history keeps it.
struct HistoryEntry {
    QDateTime time;  // when the copy was first scored; scoring the same run again replaces the entry
    CopyTotals totals;
    std::map<Symbol, CharacterCounts> characters;

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};
HistoryEntry HistoryEntryOf(const CopyScore& score, const QDateTime& time);

// The scored copies of every session, oldest first, in a small JSON file of the user's data folder (never in
// the options file). Each change reads the file again, so two programs running at once add to the same
// history, and replaces it whole (a temporary file renamed over it).
//
// A file that is not a history (damaged, cut short, edited by hand) is never overwritten or lost: it is renamed
// aside to "<name>.damaged-<yyyyMMdd-hhmmss>" and a new history starts. A file that cannot be read, or cannot
// be set aside, or that a newer version of the program wrote, is left alone and nothing is written over it
// while the program runs; the entries of this run are then kept in memory only. Every such event is
// reported through the messages that load() and record() return.
class CopyHistory {
public:
    // `now` gives the time for the name of a file set aside.
    CopyHistory(QString path, std::function<QDateTime()> now);

    const QString& path() const { return path_; }
    const std::vector<HistoryEntry>& entries() const { return entries_; }

    // Reads the file; a missing file is an empty history. A message for the user (Windows-1252), empty when
    // all went well.
    std::string load();
    // Adds `entry`, replacing one of the same time, and writes the history. A message as load() gives.
    std::string record(const HistoryEntry& entry);

    static constexpr const char* kFormat = "zarelo copy history";
    static constexpr int kVersion = 1;

private:
    std::string setAside(const QString& reason);

    QString path_;
    std::function<QDateTime()> now_;
    std::vector<HistoryEntry> entries_;
    bool blocked_ = false;  // the file must not be written over
    std::string blockedReason_;
};

// Where the history lives: "zarelo/copy-history.json" in the user's data folder ($XDG_DATA_HOME, by default
// ~/.local/share).
QString DefaultCopyHistoryPath();

}  // namespace tavo::sessions
