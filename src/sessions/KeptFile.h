#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace tavo::sessions {

// How a file of the user's data folder is kept safe (the copy history, and every RecordsFile beside it): each
// change takes the folder's lock (RecordsLockPath), reads the file again, applies what is waiting to be saved
// and replaces the file whole (a temporary file renamed over it), so two programs running at once both keep
// what they wrote.
//
// A file that is not one of its kind (damaged, cut short, edited by hand, of the wrong shape, too large) is never
// overwritten or lost: it is renamed aside to "<name>.damaged-<yyyyMMdd-HHmmss>" and a new one starts. A file
// that cannot be read (no regular file, no permission), or cannot be set aside, or that a newer version of the
// program wrote, is left alone and nothing is written over it while the program runs; changes are then kept in
// memory only. A change that cannot be saved now (the lock is held too long, the write fails) is kept and saved
// with the next one. Every such event is reported in the message that load() and save() return.
//
// The owner keeps the contents and what waits to be saved; this class runs the cycle around them.
class KeptFile {
public:
    // The words of the messages: "The <what> "file"...", "<Pieces> are not saved while the program runs.",
    // "Cannot save ... now; <piece> is kept and saved with the next one.", "It was kept as ..., and <fresh>."
    struct Wording {
        QString what;    // "copy history"
        QString pieces;  // "scores"
        QString piece;   // "the score"
        QString fresh;   // "a new history begins"
    };
    enum class Parse { Ok, NotOne, Newer };

    KeptFile(QString path, Wording wording, std::size_t maxBytes, std::function<QDateTime()> now,
             std::chrono::milliseconds lockWait);
    virtual ~KeptFile() = default;
    KeptFile(const KeptFile&) = default;
    KeptFile& operator=(const KeptFile&) = default;
    KeptFile(KeptFile&&) = default;
    KeptFile& operator=(KeptFile&&) = default;

    const QString& path() const { return path_; }
    const QString& what() const { return wording_.what; }

    // Reads the file; a missing file is an empty one. A message for the user (Windows-1252), empty when all
    // went well.
    std::string load();

protected:
    // Writes what waits to be saved (the owner has just added to it), under the lock, after reading the file
    // again. A message as load() gives.
    std::string save();

    // Takes `bytes` as the contents and applies what waits to be saved; NotOne with `reason` when they are no
    // such file (the contents are then left as they were).
    virtual Parse parse(const QByteArray& bytes, QString& reason) = 0;
    // Empty contents with what waits to be saved applied.
    virtual void startEmpty() = 0;
    // Applies the latest change to the contents as they stand in memory (the file was not read again: it could
    // not be, or must not be written over).
    virtual void applyLatestChangeToContents() = 0;
    virtual void clearPending() = 0;
    virtual QByteArray bytes() = 0;

private:
    std::string readFile(bool maySetAside, const std::string& whyNot);
    std::string setAside(const QString& reason);
    std::string block(std::string reason);
    std::string subject() const;  // The <what> "file"
    std::string notSaved() const;

    QString path_;
    Wording wording_;
    std::size_t maxBytes_;
    std::function<QDateTime()> now_;
    std::chrono::milliseconds lockWait_;
    bool blocked_ = false;  // the file must not be written over
    std::string blockedReason_;
};

// The lock that guards the program's files in the folder of `fileInFolder` (see platform::FileLock).
QString RecordsLockPath(const QString& fileInFolder);

}  // namespace tavo::sessions
