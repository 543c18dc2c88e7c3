#include "sessions/RecordsFile.h"

#include "documents/TextFile.h"
#include "platform/Cp1252.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "sessions/CopyHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <utility>

namespace tavo::sessions {

namespace {

std::string message(const QString& text) { return platform::fromQString(text); }
std::string named(const QString& path) { return platform::QuotedName(documents::TextToPath(path)); }

const char* const kNotSaved = "\r\nChanges are not saved while the program runs.";

}  // namespace

RecordsFile::RecordsFile(QString path, QString what, QString format, int version,
                         std::function<QString(const QJsonObject&)> validate, std::function<QDateTime()> now,
                         std::chrono::milliseconds lockWait)
    : path_(std::move(path)),
      what_(std::move(what)),
      format_(std::move(format)),
      version_(version),
      validate_(std::move(validate)),
      now_(std::move(now)),
      lockWait_(lockWait)
{
    startEmpty();
    if (path_.isEmpty())
        block("There is no folder for the " + message(what_) +
              ": neither HOME nor the user database names a home folder." + kNotSaved);
}

std::string RecordsFile::subject() const { return "The " + message(what_) + " " + named(path_); }

void RecordsFile::startEmpty()
{
    root_ = QJsonObject{{QStringLiteral("format"), format_}, {QStringLiteral("version"), version_}};
}

void RecordsFile::applyPending()
{
    for (const auto& apply : pending_)
        apply(root_);
    root_.insert(QStringLiteral("format"), format_);
    root_.insert(QStringLiteral("version"), version_);
}

std::string RecordsFile::block(std::string reason)
{
    blocked_ = true;
    blockedReason_ = std::move(reason);
    return blockedReason_;
}

RecordsFile::Parse RecordsFile::parse(const QByteArray& bytes, QJsonObject& root, QString& reason) const
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        reason = QStringLiteral("it is not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset);
        return Parse::Damaged;
    }
    if (!document.isObject()) {
        reason = QStringLiteral("it holds no object");
        return Parse::Damaged;
    }
    root = document.object();
    if (root.value(QStringLiteral("format")).toString() != format_) {
        reason = QStringLiteral("it is not a file of %1").arg(what_);
        return Parse::Damaged;
    }
    const QJsonValue version = root.value(QStringLiteral("version"));
    const double v = version.toDouble(-1);
    if (!version.isDouble() || v < 1 || v != std::floor(v)) {
        reason = QStringLiteral("its version is not a whole number from 1 up");
        return Parse::Damaged;
    }
    if (v > version_)
        return Parse::Newer;
    if (validate_) {
        reason = validate_(root);
        if (!reason.isEmpty())
            return Parse::Damaged;
    }
    return Parse::Ok;
}

std::string RecordsFile::load()
{
    if (blocked_)
        return blockedReason_;
    if (!QFileInfo(QFileInfo(path_).absolutePath()).isDir()) {
        startEmpty();
        applyPending();
        return {};
    }
    // Reading alone needs no lock (a writer replaces the file whole), but setting a damaged file aside does:
    // another program may just have replaced it with a sound one.
    platform::FileLock lock(RecordsLockPath(path_));
    const bool locked = lock.acquire(lockWait_);
    return readFile(locked, lock.reason());
}

std::string RecordsFile::readFile(bool maySetAside, const std::string& whyNot)
{
    const platform::RegularFileRead file = platform::ReadRegularFile(documents::TextToPath(path_), kMaxBytes);
    QString reason;
    QJsonObject root;
    Parse parsed = Parse::Damaged;
    switch (file.status) {
    case platform::RegularFileRead::Status::Missing:
        startEmpty();
        applyPending();
        return {};
    case platform::RegularFileRead::Status::NotOpened:
    case platform::RegularFileRead::Status::ReadFailed:
        return block(platform::WithReason("Cannot read the " + message(what_) + " " + named(path_) + ".", file.reason) +
                     kNotSaved);
    case platform::RegularFileRead::Status::TooLarge:
        reason = QStringLiteral("it is larger than any file of %1").arg(what_);
        break;
    case platform::RegularFileRead::Status::Ok: parsed = parse(file.bytes, root, reason); break;
    }
    switch (parsed) {
    case Parse::Ok:
        root_ = std::move(root);
        applyPending();
        return {};
    case Parse::Newer:
        return block(subject() + " was written by a newer version of the program and is left as it is." + kNotSaved);
    case Parse::Damaged: break;
    }
    if (!maySetAside) {
        startEmpty();
        applyPending();
        return platform::WithReason(
            subject() + " cannot be read (" + message(reason) + "), and is left as it is for now.", whyNot);
    }
    return setAside(reason);
}

std::string RecordsFile::setAside(const QString& reason)
{
    const QString stem = path_ + QStringLiteral(".damaged-") + now_().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = stem + QStringLiteral("-%1").arg(n);
    QFile file(path_);
    if (!file.rename(aside))
        return block(subject() + " cannot be read (" + message(reason) +
                     ") and could not be renamed: " + message(file.errorString()) +
                     ".\r\nIt is left as it is, and changes are not saved while the program runs.");
    startEmpty();
    applyPending();
    return subject() + " cannot be read (" + message(reason) + ").\r\nIt was kept as " + named(aside) +
           ", and a new one begins.";
}

std::string RecordsFile::change(std::function<void(QJsonObject&)> apply)
{
    pending_.push_back(std::move(apply));
    if (blocked_) {
        pending_.back()(root_);
        pending_.clear();
        return blockedReason_;
    }
    const QString folder = QFileInfo(path_).absolutePath();
    bool applied = false;  // root() holds this change already: the file was read again and every change applied
    const auto cannotSave = [&](std::string notice, const std::string& failure) {
        if (!applied)
            pending_.back()(root_);
        if (!notice.empty())
            notice += "\r\n\r\n";
        return notice + platform::WithReason("Cannot save the " + message(what_) + " " + named(path_) +
                                                 " now; the change is kept and saved with the next one.",
                                             failure);
    };
    if (!QDir().mkpath(folder))
        return cannotSave({}, "The folder " + named(folder) + " cannot be made.");
    platform::FileLock lock(RecordsLockPath(path_));
    if (!lock.acquire(lockWait_))
        return cannotSave({}, lock.reason());
    std::string notice = readFile(true, {});
    if (blocked_) {
        // The file was left alone: root() keeps what it held, with this change too.
        pending_.back()(root_);
        pending_.clear();
        return notice;
    }
    applied = true;
    const QByteArray bytes = QJsonDocument(root_).toJson(QJsonDocument::Indented);
    const std::string failure = documents::WriteFileAtomically(documents::TextToPath(path_), bytes);
    if (!failure.empty())
        return cannotSave(notice, failure);
    pending_.clear();
    return notice;
}

QString RecordsPath(const QString& fileName)
{
    const QString history = DefaultCopyHistoryPath();
    if (history.isEmpty())
        return {};
    return QFileInfo(history).absolutePath() + QLatin1Char('/') + fileName;
}

}  // namespace tavo::sessions
