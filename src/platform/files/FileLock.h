#pragma once

#include <QLockFile>
#include <QString>

#include <chrono>
#include <string>

namespace tavo::platform {

// An advisory lock shared by every copy of the program that changes the files of one folder (the copy history,
// records kept beside it): each takes it around a whole read-modify-write, so that two programs scoring at once
// cannot each write over what the other just added. The lock is a file holding the owner's process id; a lock
// left by a program that died is taken over at once, and one held for longer than any change can take is
// taken as stale. Released when the object goes.
class FileLock {
public:
    // `lockPath` names the lock file; its folder must exist.
    explicit FileLock(const QString& lockPath);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, waiting at most `wait` for another owner to release it. False with reason() when it was
    // not taken.
    bool acquire(std::chrono::milliseconds wait);
    void release();
    bool held() const { return lock_.isLocked(); }
    // Why acquire() failed, a sentence in Windows-1252.
    const std::string& reason() const { return reason_; }

    // A lock held for longer than this is stale: no change of the files it guards takes so long.
    static constexpr std::chrono::seconds kStaleAfter{30};

private:
    QString path_;
    QLockFile lock_;
    std::string reason_;
};

}  // namespace tavo::platform
