/*
 * Turns finished sessions into records and keeps them as a JSON array "sessions" in a file handled
 * by sessions::RecordsFile. That class is given this file's validate function, format name,
 * version and clock. add edits the root through RecordsFile::change: it appends the new record and
 * drops the oldest ones beyond the kept count. sessions() converts the root's array back into
 * records. The file also provides the path helper and the table-row strings shared by the window.
 */
#include "course/SpeedDrillHistory.h"

#include "course/SpeedDrillSettings.h"
#include "sessions/RecordsFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace tavo::course {
namespace {

// These are the numeric fields each stored session must have, checked by validate and read back by
// fromJson.
constexpr const char* kNumbers[] = {"items", "right", "score", "bestWpm", "startWpm", "endWpm", "stepWpm"};

// An empty result means the root is accepted, and a missing "sessions" key counts as an empty
// history. Each listed number must be a whole number from 0 to 100000. For 12.5, toInt() gives 0,
// which differs from the double, so it is rejected. "list" is not checked.
QString validate(const QJsonObject& root)
{
    const QJsonValue sessions = root.value(QStringLiteral("sessions"));
    if (sessions.isUndefined())
        return {};
    if (!sessions.isArray())
        return QStringLiteral("\"sessions\" is no list");
    const QJsonArray list = sessions.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue entry = list.at(i);
        if (!entry.isObject())
            return QStringLiteral("a session is no object");
        const QJsonObject o = entry.toObject();
        if (!o.value(QStringLiteral("date")).isString())
            return QStringLiteral("a session has no date");
        for (const char* key : kNumbers) {
            const QJsonValue v = o.value(QLatin1String(key));
            if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 100000 || v.toDouble() != v.toInt())
                return QStringLiteral("a session's \"%1\" is no count").arg(QLatin1String(key));
        }
    }
    return {};
}

QJsonObject toJson(const SpeedDrillRecord& r)
{
    // The date is written in ISO form, which fromJson parses back with the same format.
    return QJsonObject{{QStringLiteral("date"), r.date.toString(Qt::ISODate)},
                       {QStringLiteral("items"), r.items},
                       {QStringLiteral("right"), r.right},
                       {QStringLiteral("score"), r.score},
                       {QStringLiteral("bestWpm"), r.bestWpm},
                       {QStringLiteral("startWpm"), r.startWpm},
                       {QStringLiteral("endWpm"), r.endWpm},
                       {QStringLiteral("stepWpm"), r.stepWpm},
                       {QStringLiteral("list"), r.list}};
}

// This relies on validate having accepted the entry. A missing "list" reads as an empty string.
SpeedDrillRecord fromJson(const QJsonObject& o)
{
    SpeedDrillRecord r;
    r.date = QDateTime::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate);
    r.items = o.value(QStringLiteral("items")).toInt();
    r.right = o.value(QStringLiteral("right")).toInt();
    r.score = o.value(QStringLiteral("score")).toInt();
    r.bestWpm = o.value(QStringLiteral("bestWpm")).toInt();
    r.startWpm = o.value(QStringLiteral("startWpm")).toInt();
    r.endWpm = o.value(QStringLiteral("endWpm")).toInt();
    r.stepWpm = o.value(QStringLiteral("stepWpm")).toInt();
    r.list = o.value(QStringLiteral("list")).toString();
    return r;
}

}  // namespace

// items is the number of answered results. endWpm is the session's current speed, the speed of the
// item that would come next.
SpeedDrillRecord RecordOf(const SpeedDrillSession& session, const QDateTime& date)
{
    SpeedDrillRecord r;
    r.date = date;
    r.items = static_cast<int>(session.results().size());
    r.right = session.rightCount();
    r.score = session.score();
    r.bestWpm = session.bestWpm();
    r.startWpm = session.startWpm();
    r.endWpm = session.speed();
    r.stepWpm = session.settings().stepWpm;
    r.list = DrillListName(session.settings().list);
    return r;
}

SpeedDrillHistory::SpeedDrillHistory(const QString& path, std::function<QDateTime()> now, int kept)
    : file_(std::make_unique<sessions::RecordsFile>(path, QStringLiteral("Speed Drill history"), QLatin1String(kFormat),
                                                    kVersion, validate, std::move(now))),
      kept_(kept)
{
}

SpeedDrillHistory::~SpeedDrillHistory() = default;

const QString& SpeedDrillHistory::path() const { return file_->path(); }

std::string SpeedDrillHistory::load() { return file_->load(); }

// The lambda captures the converted entry by value. Trimming removes from the front, so with kept
// 1000 and 1000 stored, appending makes 1001 and the oldest one is dropped.
std::string SpeedDrillHistory::add(const SpeedDrillRecord& record)
{
    return file_->change([entry = toJson(record), kept = kept_](QJsonObject& root) {
        QJsonArray sessions = root.value(QStringLiteral("sessions")).toArray();
        sessions.append(entry);
        while (sessions.size() > kept)
            sessions.removeFirst();
        root.insert(QStringLiteral("sessions"), sessions);
    });
}

std::vector<SpeedDrillRecord> SpeedDrillHistory::sessions() const
{
    std::vector<SpeedDrillRecord> out;
    // This reads the root that RecordsFile holds in memory and does not read the file again.
    const QJsonArray list = file_->root().value(QStringLiteral("sessions")).toArray();
    for (qsizetype i = 0; i < list.size(); ++i)
        out.push_back(fromJson(list.at(i).toObject()));
    return out;
}

QString DefaultSpeedDrillPath() { return sessions::RecordsPath(QLatin1String(SpeedDrillHistory::kFileName)); }

std::vector<QString> SpeedDrillTableRow(const SpeedDrillRecord& record, int number)
{
    // The date shows down to the minute, and Right reads as right over items, for example "7/10".
    return {QString::number(number),
            record.date.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
            QString::number(record.bestWpm),
            QString::number(record.score),
            QStringLiteral("%1/%2").arg(record.right).arg(record.items),
            record.list};
}

}  // namespace tavo::course
