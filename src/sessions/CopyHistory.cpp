#include "sessions/CopyHistory.h"

#include "documents/TextFile.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace tavo::sessions {

namespace {

constexpr double kLargestCount = 1e9;

// A count: a whole number from 0 up.
std::optional<int> countOf(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d < 0 || d > kLargestCount || d != std::floor(d))
        return std::nullopt;
    return static_cast<int>(d);
}

const char* const kTotalNames[] = {"sent", "copied", "correct", "missed", "extra", "wrong"};

std::array<int*, 6> fieldsOf(CopyTotals& t) { return {&t.sent, &t.copied, &t.correct, &t.missed, &t.extra, &t.wrong}; }

std::optional<HistoryEntry> readEntry(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    HistoryEntry e;
    e.time = QDateTime::fromString(o.value(u"time").toString(), Qt::ISODateWithMs);
    if (!e.time.isValid())
        return std::nullopt;
    const auto fields = fieldsOf(e.totals);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto n = countOf(o.value(QLatin1String(kTotalNames[i])));
        if (!n)
            return std::nullopt;
        *fields[i] = *n;
    }
    const CopyTotals& t = e.totals;
    if (t.sent != t.correct + t.missed + t.wrong || t.copied != t.correct + t.wrong + t.extra)
        return std::nullopt;
    const QJsonValue characters = o.value(u"characters");
    if (!characters.isObject())
        return std::nullopt;
    const QJsonObject chars = characters.toObject();
    for (auto it = chars.begin(); it != chars.end(); ++it) {
        const auto symbol = SymbolFromText(it.key());
        const QJsonArray counts = it.value().toArray();
        if (!symbol || counts.size() != 4)
            return std::nullopt;
        CharacterCounts c;
        int* parts[] = {&c.sent, &c.correct, &c.missed, &c.wrong};
        for (qsizetype k = 0; k < 4; ++k) {
            const auto n = countOf(counts.at(k));
            if (!n)
                return std::nullopt;
            *parts[k] = *n;
        }
        if (c.sent != c.correct + c.missed + c.wrong)
            return std::nullopt;
        e.characters[*symbol] += c;
    }
    return e;
}

QJsonObject writeEntry(const HistoryEntry& e)
{
    QJsonObject o;
    // With the offset from UTC, so that the time reads back as the same moment anywhere.
    o.insert(u"time", e.time.toOffsetFromUtc(e.time.offsetFromUtc()).toString(Qt::ISODateWithMs));
    CopyTotals totals = e.totals;
    const auto fields = fieldsOf(totals);
    for (std::size_t i = 0; i < fields.size(); ++i)
        o.insert(QLatin1String(kTotalNames[i]), *fields[i]);
    QJsonObject characters;
    for (const auto& [symbol, c] : e.characters)
        characters.insert(SymbolText(symbol), QJsonArray{c.sent, c.correct, c.missed, c.wrong});
    o.insert(u"characters", characters);
    return o;
}

struct Parsed {
    enum class Kind { History, NotHistory, Newer } kind = Kind::NotHistory;
    QString reason;  // why it is not a history
    std::vector<HistoryEntry> entries;
};

Parsed parse(const QByteArray& bytes)
{
    Parsed p;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (doc.isNull()) {
        p.reason = QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset);
        return p;
    }
    const QJsonObject root = doc.object();
    const auto version = countOf(root.value(u"version"));
    if (root.value(u"format").toString() != QLatin1String(CopyHistory::kFormat) || !version) {
        p.reason = QStringLiteral("it is not a copy history");
        return p;
    }
    if (*version > CopyHistory::kVersion) {
        p.kind = Parsed::Kind::Newer;
        return p;
    }
    const QJsonArray sessions = root.value(u"sessions").toArray();
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        auto entry = readEntry(sessions.at(i));
        if (!entry) {
            p.reason = QStringLiteral("session %1 is not readable").arg(i + 1);
            return p;
        }
        p.entries.push_back(std::move(*entry));
    }
    p.kind = Parsed::Kind::History;
    return p;
}

std::string message(const QString& text) { return platform::fromQString(text); }

}  // namespace

HistoryEntry HistoryEntryOf(const CopyScore& score, const QDateTime& time)
{
    return HistoryEntry{time, score.totals, score.characters};
}

CopyHistory::CopyHistory(QString path, std::function<QDateTime()> now) : path_(std::move(path)), now_(std::move(now))
{
}

std::string CopyHistory::load()
{
    if (blocked_)
        return blockedReason_;
    QFile file(path_);
    if (!file.exists()) {
        entries_.clear();
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        blocked_ = true;
        blockedReason_ = message(QStringLiteral("Cannot open the copy history %1: %2.\r\nScores are not saved "
                                                "while the program runs.")
                                     .arg(QDir::toNativeSeparators(path_), file.errorString()));
        return blockedReason_;
    }
    Parsed parsed = parse(file.readAll());
    file.close();
    switch (parsed.kind) {
    case Parsed::Kind::History:
        entries_ = std::move(parsed.entries);
        return {};
    case Parsed::Kind::Newer:
        blocked_ = true;
        blockedReason_ = message(QStringLiteral("The copy history %1 was written by a newer version of the "
                                                "program and is left as it is.\r\nScores are not saved while "
                                                "the program runs.")
                                     .arg(QDir::toNativeSeparators(path_)));
        return blockedReason_;
    case Parsed::Kind::NotHistory:
        break;
    }
    return setAside(parsed.reason);
}

std::string CopyHistory::setAside(const QString& reason)
{
    const QString stem = path_ + QStringLiteral(".damaged-") + now_().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QStringLiteral("-%1").arg(n);
    QFile file(path_);
    if (!file.rename(aside)) {
        blocked_ = true;
        blockedReason_ = message(QStringLiteral("The copy history %1 cannot be read (%2) and could not be "
                                                "renamed: %3.\r\nIt is left as it is, and scores are not saved "
                                                "while the program runs.")
                                     .arg(QDir::toNativeSeparators(path_), reason, file.errorString()));
        return blockedReason_;
    }
    entries_.clear();
    return message(QStringLiteral("The copy history %1 cannot be read (%2).\r\nIt was kept as %3, and a new "
                                  "history begins.")
                       .arg(QDir::toNativeSeparators(path_), reason, QDir::toNativeSeparators(aside)));
}

std::string CopyHistory::record(const HistoryEntry& entry)
{
    std::string notice = load();
    const auto same = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const HistoryEntry& e) { return e.time == entry.time; });
    if (same != entries_.end())
        *same = entry;
    else
        entries_.push_back(entry);
    if (blocked_)
        return notice;

    QJsonArray sessions;
    for (const HistoryEntry& e : entries_)
        sessions.append(writeEntry(e));
    QJsonObject root;
    root.insert(u"format", QLatin1String(kFormat));
    root.insert(u"version", kVersion);
    root.insert(u"sessions", sessions);

    std::string failure;  // the reason, a sentence in Windows-1252
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder))
        failure = message(QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder)));
    else
        failure = documents::WriteFileAtomically(documents::TextToPath(path_), QJsonDocument(root).toJson());
    if (failure.empty())
        return notice;
    if (!notice.empty())
        notice += "\r\n\r\n";
    return notice + platform::WithReason(
                        message(QStringLiteral("Cannot save the copy history %1.").arg(QDir::toNativeSeparators(path_))),
                        failure);
}

QString DefaultCopyHistoryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zarelo/copy-history.json");
}

}  // namespace tavo::sessions
