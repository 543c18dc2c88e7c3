#pragma once

#include "sessions/KeptFile.h"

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
// drill results...), kept as the history is (see KeptFile): a change is a function applied to the file's root
// as it is read again under the lock.
//
// The file is one object with "format" (which kind of file it is) and "version" besides what the owner keeps.
// A file that is not one (not JSON, of another format, of the wrong shape as the owner's `validate` says) is
// set aside and a new one begins.
class RecordsFile : public KeptFile {
public:
    // `what` names the file in messages ("course progress"); `format` is the file's "format" string; `version`
    // the newest version this program writes; `validate` says why a root of the right format and version is not
    // of the right shape (an empty string when it is). `now` names the file set aside; `lockWait` is how long a
    // change waits for another program to release the lock. An empty `path` has no place: nothing is read or
    // written.
    RecordsFile(QString path, QString what, QString format, int version,
                std::function<QString(const QJsonObject&)> validate, std::function<QDateTime()> now,
                std::chrono::milliseconds lockWait = kLockWait);

    // As last read or written, with every change applied, "format" and "version" included.
    const QJsonObject& root() const { return root_; }

    // Under the lock: reads the file again, applies every change not yet saved (this one last) and writes the
    // file. A message as load() gives; root() holds the change either way.
    std::string change(std::function<void(QJsonObject&)> apply);
    // The program closes: the changes that could not be saved when they were made are tried once more, as no
    // next change will bring them. A message as change() gives (saying they are lost), empty when none waited
    // or they were saved.
    std::string saveBeforeClosing();

    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kLockWait{3000};

private:
    Parse parse(const QByteArray& bytes, QString& reason) override;
    void startEmpty() override;
    void applyLatestChangeToContents() override { pending_.back()(root_); }
    void clearPending() override { pending_.clear(); }
    QByteArray bytes() override;
    void applyPending();

    QString format_;
    int version_;
    std::function<QString(const QJsonObject&)> validate_;
    QJsonObject root_;
    std::vector<std::function<void(QJsonObject&)>> pending_;  // changed, not yet in the file
};

// "<the user's data folder>/zarelo/<fileName>", beside the copy history; empty when there is no home folder.
QString RecordsPath(const QString& fileName);

}  // namespace tavo::sessions
