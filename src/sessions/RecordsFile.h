#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tavo::sessions {

// A small JSON file of the user's data folder that the program keeps beside the copy history (course progress,
// drill results...), kept as safely as the history: every change takes the folder's lock (RecordsLockPath),
// reads the file again, applies the change and replaces the file whole, so two programs running at once both
// keep what they wrote.
//
// The file is one object with "format" (which kind of file it is) and "version" besides what the owner keeps.
// A file that is not one (not JSON, cut short, of another format, of the wrong shape as the owner's `validate`
// says, too large) is never overwritten or lost: it is renamed aside to "<name>.damaged-<yyyyMMdd-HHmmss>" and
// a new one starts. A file that cannot be read, or cannot be set aside, or that a newer version of the program
// wrote, is left alone, and changes are then kept in memory only while the program runs. A change that cannot
// be saved now (the lock is held too long, the write fails) is kept and saved with the next one. Each of these
// is reported in the message load() and change() return.
class RecordsFile {
public:
    // `what` names the file in messages ("course progress"); `format` is the file's "format" string; `version`
    // the newest version this program writes; `validate` says why a root of the right format and version is not
    // of the right shape (an empty string when it is). `now` names the file set aside; `lockWait` is how long a
    // change waits for another program to release the lock. An empty `path` has no place: nothing is read or
    // written.
    RecordsFile(QString path, QString what, QString format, int version,
                std::function<QString(const QJsonObject&)> validate, std::function<QDateTime()> now,
                std::chrono::milliseconds lockWait = kLockWait);

    const QString& path() const { return path_; }
    // As last read or written, with every change applied, "format" and "version" included.
    const QJsonObject& root() const { return root_; }

    // Reads the file; a missing file is an empty one. A message for the user (Windows-1252), empty when all
    // went well.
    std::string load();
    // Under the lock: reads the file again, applies every change not yet saved (this one last) and writes the
    // file. A message as load() gives; root() holds the change either way.
    std::string change(std::function<void(QJsonObject&)> apply);

    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kLockWait{3000};

private:
    enum class Parse { Ok, Damaged, Newer };
    Parse parse(const QByteArray& bytes, QJsonObject& root, QString& reason) const;
    std::string readFile(bool maySetAside, const std::string& whyNot);
    std::string setAside(const QString& reason);
    std::string block(std::string reason);
    void startEmpty();
    void applyPending();
    std::string subject() const;  // "The course progress "path""

    QString path_;
    QString what_;
    QString format_;
    int version_;
    std::function<QString(const QJsonObject&)> validate_;
    std::function<QDateTime()> now_;
    std::chrono::milliseconds lockWait_;
    QJsonObject root_;
    std::vector<std::function<void(QJsonObject&)>> pending_;  // changed, not yet in the file
    bool blocked_ = false;                                    // the file must not be written over
    std::string blockedReason_;
};

// "<the user's data folder>/zarelo/<fileName>", beside the copy history; empty when there is no home folder.
QString RecordsPath(const QString& fileName);

}  // namespace tavo::sessions
