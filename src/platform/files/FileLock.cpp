/*
 * Wraps QLockFile. The constructor sets the stale time from kStaleAfter. acquire tries the lock
 * within the given wait and, on failure, builds a readable reason from the lock's error and, when
 * it can be read, the owner's process id. release unlocks only a lock that is held.
 */
#include "platform/files/FileLock.h"

#include "platform/files/FileSystem.h"

#include <QFile>

#include <cerrno>

namespace tavo::platform {

FileLock::FileLock(const QString& lockPath) : path_(lockPath), lock_(lockPath)
{
    lock_.setStaleLockTime(std::chrono::duration_cast<std::chrono::milliseconds>(kStaleAfter));
}

bool FileLock::acquire(std::chrono::milliseconds wait)
{
    reason_.clear();
    // Asking again for a lock this object already holds succeeds at once, without locking again.
    if (lock_.isLocked())
        return true;
    if (lock_.tryLock(wait))
        return true;
    const std::string name = "\"" + ReadableName(QFile::encodeName(path_).toStdString()) + "\"";
    switch (lock_.error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host;
        QString application;
        reason_ = "Another program holds the lock " + name;
        // The process id is added only when the owner's details could be read from the lock file.
        if (lock_.getLockInfo(&pid, &host, &application))
            reason_ += " (process " + std::to_string(pid) + ")";
        reason_ += ".";
        break;
    }
    case QLockFile::PermissionError: reason_ = "The lock " + name + " cannot be made: " + SystemReason(EACCES); break;
    case QLockFile::NoError:
    case QLockFile::UnknownError: reason_ = "The lock " + name + " cannot be made."; break;
    }
    return false;
}

void FileLock::release()
{
    if (lock_.isLocked())
        lock_.unlock();
}

}  // namespace tavo::platform
