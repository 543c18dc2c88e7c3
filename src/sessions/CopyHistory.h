#pragma once

#include "sessions/CopyScore.h"
#include "sessions/KeptFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>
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

// Older scored copies added up: those of one month, or, once there are many months, of a span of them. Counts
// are 64-bit, for they add up copies for as long as the program is used.
struct HistorySummary {
    int fromMonth = 0;  // year * 12 + month - 1 of the first month
    int toMonth = 0;    // and of the last; never before fromMonth
    std::int64_t copies = 0;
    struct Totals {
        std::int64_t sent = 0;
        std::int64_t copied = 0;
        std::int64_t correct = 0;
        std::int64_t missed = 0;
        std::int64_t extra = 0;
        std::int64_t wrong = 0;
        double accuracy() const;  // as CopyTotals::accuracy
        friend bool operator==(const Totals&, const Totals&) = default;
    } totals;
    struct Counts {
        std::int64_t sent = 0;
        std::int64_t correct = 0;
        std::int64_t missed = 0;
        std::int64_t wrong = 0;
        friend bool operator==(const Counts&, const Counts&) = default;
    };
    std::map<Symbol, Counts> characters;

    friend bool operator==(const HistorySummary&, const HistorySummary&) = default;
};

// What the history file holds: summaries of the older copies, earliest months first, spans never overlapping;
// then the latest copies in full, in the order they were scored.
struct HistoryData {
    std::vector<HistorySummary> summaries;
    std::vector<HistoryEntry> entries;

    friend bool operator==(const HistoryData&, const HistoryData&) = default;
};

// How long the history may grow. The latest copies are kept in full (the plots and the weak characters use
// them); older ones are added into the summary of their month, and once there are more months than
// kKeptSummaries the two earliest spans are joined. So the file is bounded for ever: the writer keeps it within
// kMaxHistoryBytes (summarising more copies should the copies be unusually large), and the reader refuses
// anything larger, unread, as no history this program wrote. 1000 usual copies (40 characters each) and ten
// years of months take 0.8 MiB, so 4 MiB leaves room for copies of every character while bounding a read, even
// of a file made by hand, to about 0.2 s of processor time and 60 MiB (bench/copy_history_read.cpp).
inline constexpr int kKeptEntries = 1000;
inline constexpr int kKeptSummaries = 120;  // ten years of months
inline constexpr std::size_t kMaxHistoryBytes = std::size_t{4} << 20;
// A summary's counts stay below this (exact in a JSON number); counts that would pass it keep the newer part.
inline constexpr std::int64_t kLargestSummedCount = 1'000'000'000'000'000;

// The history file's bytes read: a history, something else (damaged, cut short, edited by hand, of the wrong
// shape), or one of a newer version.
struct ParsedHistory {
    enum class Kind { History, NotHistory, Newer } kind = Kind::NotHistory;
    QString reason;  // why it is not a history
    HistoryData data;
};
ParsedHistory ParseCopyHistory(const QByteArray& bytes);
// Moves the copies beyond the latest `keptEntries` into the summaries, and joins the earliest spans until at most
// `keptSummaries` are left.
void CompactHistory(HistoryData& data, int keptEntries = kKeptEntries, int keptSummaries = kKeptSummaries);
// The file's bytes for `data`, once compacted so that they stay within kMaxHistoryBytes; `data` is left as
// written.
QByteArray CopyHistoryBytes(HistoryData& data);

// The scored copies of every session in a small JSON file of the user's data folder (never in the options
// file), kept safe as KeptFile says: two programs running at once add to the same history, a damaged file is
// set aside, and a score that cannot be saved now is saved with the next.
class CopyHistory : public KeptFile {
public:
    // `now` gives the time for the name of a file set aside; `lockWait` is how long a change waits for another
    // program to release the lock. An empty `path` is a history that has no place: nothing is read or written.
    CopyHistory(QString path, std::function<QDateTime()> now, std::chrono::milliseconds lockWait = kLockWait);

    const std::vector<HistoryEntry>& entries() const { return data_.entries; }
    const std::vector<HistorySummary>& summaries() const { return data_.summaries; }
    const HistoryData& data() const { return data_; }

    // Adds `entry`, replacing one of the same time, and writes the history. A message as load() gives.
    std::string record(const HistoryEntry& entry);

    static constexpr const char* kFormat = "zarelo copy history";
    static constexpr int kVersion = 2;  // 2 added the summaries; a file of version 1 is read as well
    static constexpr std::chrono::milliseconds kLockWait{3000};

private:
    Parse parse(const QByteArray& bytes, QString& reason) override;
    void startEmpty() override;
    // Entries replace those of their time: applying what waits twice is applying it once.
    void applyLatestChangeToContents() override { applyPending(); }
    void clearPending() override { pending_.clear(); }
    QByteArray bytes() override { return CopyHistoryBytes(data_); }
    void applyPending();

    HistoryData data_;
    std::vector<HistoryEntry> pending_;  // recorded, not yet in the file
};

// Where the history lives: "zarelo/copy-history.json" in the user's data folder. The folder is $XDG_DATA_HOME
// when that is an absolute path (a relative one is ignored, as the XDG rules ask), else ~/.local/share of the
// home folder ($HOME when absolute, else the user database's). Empty when there is no home folder at all:
// nothing is then written, least of all into the root folder.
QString CopyHistoryPathFor(const QString& xdgDataHome, const QString& home, const QString& userDatabaseHome);
QString DefaultCopyHistoryPath();

}  // namespace tavo::sessions
