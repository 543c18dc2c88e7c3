/*
 * Implements KeptFile's hooks for a JSON file. root_ holds the contents, and pending_ holds every
 * change not yet written, each a function applied in order to root_. Every parse or fresh start
 * replays all of pending_ on top of what was read and then stamps "format" and "version". A change
 * made while the file could not be saved is therefore applied again to whatever the file holds at
 * the next save.
 */
#include "sessions/RecordsFile.h"

#include "sessions/CopyHistory.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <utility>

namespace tavo::sessions {

RecordsFile::RecordsFile(QString path, QString what, QString format, int version,
                         std::function<QString(const QJsonObject&)> validate, std::function<QDateTime()> now,
                         std::chrono::milliseconds lockWait)
    : KeptFile(std::move(path),
               {std::move(what), QStringLiteral("changes"), QStringLiteral("the change"),
                QStringLiteral("a new one begins")},
               kMaxBytes, std::move(now), lockWait),
      format_(std::move(format)),
      version_(version),
      validate_(std::move(validate))
{
    // root() holds format and version before load() is called, and also when the path is empty.
    RecordsFile::startEmpty();
}

void RecordsFile::startEmpty()
{
    root_ = QJsonObject{{QStringLiteral("format"), format_}, {QStringLiteral("version"), version_}};
    applyPending();
}

void RecordsFile::applyPending()
{
    for (const auto& apply : pending_)
        apply(root_);
    // Stamped after the changes so that no change can alter them; a file read at an older version
    // is written back at version_.
    root_.insert(QStringLiteral("format"), format_);
    root_.insert(QStringLiteral("version"), version_);
}

KeptFile::Parse RecordsFile::parse(const QByteArray& bytes, QString& reason)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        reason = QStringLiteral("it is not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset);
        return Parse::NotOne;
    }
    if (!document.isObject()) {
        reason = QStringLiteral("it holds no object");
        return Parse::NotOne;
    }
    QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != format_) {
        reason = QStringLiteral("it is not a file of %1").arg(what());
        return Parse::NotOne;
    }
    const QJsonValue version = root.value(QStringLiteral("version"));
    const double v = version.toDouble(-1);
    if (!version.isDouble() || v < 1 || v != std::floor(v)) {
        reason = QStringLiteral("its version is not a whole number from 1 up");
        return Parse::NotOne;
    }
    // With version_ at 2, a file at version 3 is left alone, while a file at version 1 or 2 is
    // read.
    if (v > version_)
        return Parse::Newer;
    if (validate_) {
        reason = validate_(root);
        if (!reason.isEmpty())
            return Parse::NotOne;
    }
    // root_ is replaced only after every check passes, so after NotOne it keeps its earlier
    // contents.
    root_ = std::move(root);
    applyPending();
    return Parse::Ok;
}

QByteArray RecordsFile::bytes() { return QJsonDocument(root_).toJson(QJsonDocument::Indented); }

std::string RecordsFile::change(std::function<void(QJsonObject&)> apply)
{
    pending_.push_back(std::move(apply));
    return save();
}

std::string RecordsFile::saveBeforeClosing()
{
    if (pending_.empty())
        return {};
    // A snapshot taken before save() runs, used to undo the extra application of the latest change
    // when the save fails.
    const QJsonObject before = root_;
    std::string message = save();
    // pending_ is cleared by a successful write and also when the file is blocked; in both cases
    // the message stands as it is.
    if (pending_.empty())
        return message;
    // A save that failed before reading the file applies the latest change to the contents once more.
    root_ = before;
    // The message promises the next change, which will not come.
    const std::string promise = "is kept and saved with the next one.";
    if (const auto at = message.find(promise); at != std::string::npos)
        message.replace(at, promise.size(), "is lost: the program is closing.");
    return message;
}

QString RecordsPath(const QString& fileName)
{
    const QString history = DefaultCopyHistoryPath();
    // An empty result gives RecordsFile an empty path, which blocks it from the start.
    if (history.isEmpty())
        return {};
    return QFileInfo(history).absolutePath() + QLatin1Char('/') + fileName;
}

}  // namespace tavo::sessions
