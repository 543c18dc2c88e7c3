/*
 * Implements KeptFile's load and save cycle around the owner's hooks: parse, startEmpty,
 * applyLatestChangeToContents, clearPending and bytes. Both load() and save() go through readFile,
 * which turns the read status and the owner's Parse verdict into one of three outcomes: the
 * contents are taken, the file is renamed aside and a fresh start begins, or the file is blocked.
 * Once block() sets blocked_, no member here resets it, so every later load or save returns the
 * same reason at once. save() holds the folder lock from the reread through the write.
 */
#include "sessions/KeptFile.h"

#include "documents/TextFile.h"
#include "platform/files/Cp1252.h"
#include "platform/files/FileLock.h"
#include "platform/files/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace tavo::sessions {

namespace {

// Converts Qt text to the std::string form that every returned message uses.
std::string message(const QString& text) { return platform::fromQString(text); }

// A file's name in a message, as every box names files.
std::string named(const QString& path) { return platform::QuotedName(documents::TextToPath(path)); }

}  // namespace

KeptFile::KeptFile(QString path, Wording wording, std::size_t maxBytes, std::function<QDateTime()> now,
                   std::chrono::milliseconds lockWait)
    : path_(std::move(path)),
      wording_(std::move(wording)),
      maxBytes_(maxBytes),
      now_(std::move(now)),
      lockWait_(lockWait)
{
    // With no path there is nothing to read or lock, so blocking here makes every load and save
    // return this reason without touching the file system.
    if (path_.isEmpty())
        block("There is no folder for the " + message(wording_.what) +
              ": neither HOME nor the user database names a home folder." + notSaved());
}

std::string KeptFile::subject() const { return "The " + message(wording_.what) + " " + named(path_); }

std::string KeptFile::notSaved() const
{
    // The wording is copied so that capitalising it for the start of a sentence leaves wording_
    // unchanged; the isEmpty test keeps pieces[0] off an empty string. For example, "changes"
    // becomes "Changes are not saved while the program runs."
    QString pieces = wording_.pieces;
    if (!pieces.isEmpty())
        pieces[0] = pieces[0].toUpper();
    return "\r\n" + message(pieces) + " are not saved while the program runs.";
}

// Returns the reason so that a caller can block and report in one return statement.
std::string KeptFile::block(std::string reason)
{
    blocked_ = true;
    blockedReason_ = std::move(reason);
    return blockedReason_;
}

std::string KeptFile::load()
{
    if (blocked_)
        return blockedReason_;
    // Without its folder the file cannot exist, and the lock file cannot either, so the contents
    // start empty with no lock taken.
    if (!QFileInfo(QFileInfo(path_).absolutePath()).isDir()) {
        startEmpty();
        return {};
    }
    // Reading alone needs no lock (a writer replaces the file whole), but setting a damaged file aside does:
    // another program may just have replaced it with a sound one.
    platform::FileLock lock(RecordsLockPath(path_));
    // A lock that is not got within lockWait_ does not stop the read; it only keeps a damaged file
    // in place, and lock.reason() goes into that message.
    const bool locked = lock.acquire(lockWait_);
    return readFile(locked, lock.reason());
}

std::string KeptFile::readFile(bool maySetAside, const std::string& whyNot)
{
    const platform::RegularFileRead file = platform::ReadRegularFile(documents::TextToPath(path_), maxBytes_);
    QString reason;
    Parse parsed = Parse::NotOne;
    switch (file.status) {
    // A missing file is an empty one, not an error: the owner starts empty with the pending
    // changes applied.
    case platform::RegularFileRead::Status::Missing: startEmpty(); return {};
    case platform::RegularFileRead::Status::NotOpened:
    case platform::RegularFileRead::Status::ReadFailed:
        // The file may hold good data that cannot be seen, so it is blocked rather than set aside
        // or written over.
        return block(
            platform::WithReason("Cannot read the " + message(wording_.what) + " " + named(path_) + ".", file.reason) +
            notSaved());
    case platform::RegularFileRead::Status::TooLarge:
        // parsed stays NotOne, so an oversized file takes the same path as a damaged one and is
        // set aside.
        reason = QStringLiteral("it is larger than any %1").arg(wording_.what);
        break;
    case platform::RegularFileRead::Status::Ok: parsed = parse(file.bytes, reason); break;
    }
    switch (parsed) {
    case Parse::Ok: return {};
    case Parse::Newer:
        return block(subject() + " was written by a newer version of the program and is left as it is." + notSaved());
    case Parse::NotOne: break;
    }
    // Without the lock the damaged file stays where it is and only this session's contents start
    // empty. The file is not blocked, so the next save, which holds the lock, reads it again and
    // can set it aside.
    if (!maySetAside) {
        startEmpty();
        return platform::WithReason(
            subject() + " cannot be read (" + message(reason) + "), and is left as it is for now.", whyNot);
    }
    return setAside(reason);
}

std::string KeptFile::setAside(const QString& reason)
{
    // If the timestamped name is taken, "-2", "-3" and so on are appended until a free name is
    // found. A symlink counts as taken even when it is dangling, because exists() follows links.
    const QString stem = path_ + QStringLiteral(".damaged-") + now_().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = stem + QStringLiteral("-%1").arg(n);
    QFile file(path_);
    if (!file.rename(aside))
        return block(subject() + " cannot be read (" + message(reason) +
                     ") and could not be renamed: " + message(file.errorString()) + ".\r\nIt is left as it is, and " +
                     message(wording_.pieces) + " are not saved while the program runs.");
    // The path is now free: the contents start empty, and the next save writes a new file there.
    startEmpty();
    return subject() + " cannot be read (" + message(reason) + ").\r\nIt was kept as " + named(aside) + ", and " +
           message(wording_.fresh) + ".";
}

std::string KeptFile::save()
{
    // A blocked file never receives the change, so it enters only the in-memory contents and the
    // queue is dropped.
    if (blocked_) {
        applyLatestChangeToContents();
        clearPending();
        return blockedReason_;
    }
    const QString folder = QFileInfo(path_).absolutePath();
    bool read = false;  // the file was read again, and what waits to be saved applied to it
    // The pending queue is kept so the next save tries again. The latest change goes into memory
    // only if no reread has already applied everything. A notice from the reread, such as a file
    // set aside, comes before the failure.
    const auto cannotSave = [&](std::string notice, const std::string& failure) {
        if (!read)
            applyLatestChangeToContents();
        if (!notice.empty())
            notice += "\r\n\r\n";
        return notice +
               platform::WithReason("Cannot save the " + message(wording_.what) + " " + named(path_) + " now; " +
                                        message(wording_.piece) + " is kept and saved with the next one.",
                                    failure);
    };
    if (!QDir().mkpath(folder))
        return cannotSave({}, "The folder " + named(folder) + " cannot be made.");
    platform::FileLock lock(RecordsLockPath(path_));
    if (!lock.acquire(lockWait_))
        return cannotSave({}, lock.reason());
    // Rereading under the lock picks up what another program wrote and applies every pending
    // change to it through parse or startEmpty. maySetAside is true because the lock is held.
    std::string notice = readFile(true, {});
    if (blocked_) {
        // The file was left alone: the contents stay as they were, with the latest change too.
        applyLatestChangeToContents();
        clearPending();
        return notice;
    }
    read = true;
    // An empty string means the write succeeded.
    const std::string failure = documents::WriteFileAtomically(documents::TextToPath(path_), bytes());
    if (!failure.empty())
        return cannotSave(notice, failure);
    // The queue is cleared only after a successful write, so a failed write leaves the changes to
    // be saved with the next one.
    clearPending();
    return notice;
}

QString RecordsLockPath(const QString& fileInFolder)
{
    // Every kept file in one folder shares this lock, so "<folder>/a.json" and "<folder>/b.json"
    // both wait on "<folder>/records.lock".
    return QFileInfo(fileInFolder).absolutePath() + QStringLiteral("/records.lock");
}

}  // namespace tavo::sessions
