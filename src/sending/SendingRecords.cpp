/*
 * Keeps sending results in a JSON file, as two lists: "echo" for echo results and "fist" for fist
 * summaries. Each add builds one entry with its speeds and ratios rounded, then hands `file_` a
 * change that appends the entry to its list. The list is trimmed to `SendingRecords::kMaxEntries`
 * by dropping its oldest entries. `ValidateSending` is given to `file_` to check the file's shape,
 * and the text each add returns comes from `file_.change`.
 */
#include "sending/SendingRecords.h"

#include "platform/files/Cp1252.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace tavo::sending {

namespace {

// Returns an empty string when the shape is acceptable, and otherwise a message naming the list at
// fault; a list that is absent passes.
QString ValidateSending(const QJsonObject& root)
{
    for (const char* list : {"echo", "fist"}) {
        const QJsonValue value = root.value(QLatin1String(list));
        if (value.isUndefined())
            continue;
        if (!value.isArray())
            return QStringLiteral("\"%1\" is not a list").arg(QLatin1String(list));
        for (const auto& entry : value.toArray())
            if (!entry.isObject())
                return QStringLiteral("an entry of \"%1\" is not an object").arg(QLatin1String(list));
    }
    return {};
}

// A list that is absent reads as empty. After the append, entries are removed from the front, so a
// list that was already at the cap loses its oldest entry.
void Append(QJsonObject& root, const char* list, const QJsonObject& entry)
{
    QJsonArray entries = root.value(QLatin1String(list)).toArray();
    entries.append(entry);
    while (entries.size() > SendingRecords::kMaxEntries)
        entries.removeFirst();
    root.insert(QLatin1String(list), entries);
}

// Rounds to the nearest multiple of `step`; for example, 12.34 with a step of 0.1 gives 123.4,
// which rounds to 123 and returns 12.3.
double Rounded(double value, double step) { return std::round(value / step) * step; }

}  // namespace

SendingRecords::SendingRecords(QString path, std::function<QDateTime()> now)
    : file_(std::move(path), QStringLiteral("sending results"), QStringLiteral("zarelo-sending"), 1, ValidateSending,
            now),
      now_(std::move(now))
{
}

std::string SendingRecords::addEcho(const EchoResult& result)
{
    QJsonObject entry{{"time", result.when.toString(Qt::ISODate)},
                      {"kind", QString::fromLatin1(result.kind.c_str())},
                      {"prompt", platform::toQString(result.prompt)},
                      {"answer", platform::toQString(result.answer)},
                      {"correct", result.correct},
                      {"wpm", Rounded(ParisWpm(result.unitMs), 0.1)},
                      {"speed", Rounded(ProgramWpm(result.unitMs), 0.1)}};
    // The change is kept and applied again to a later reading of the file when this save fails: it holds its
    // entry by value.
    return file_.change([entry](QJsonObject& root) { Append(root, "echo", entry); });
}

std::string SendingRecords::addFist(const FistReport& r)
{
    // A fist entry is stamped with `now_()` at the time it is recorded, whereas an echo entry
    // carries its own `result.when`.
    QJsonObject entry{{"time", now_().toString(Qt::ISODate)},
                      {"characters", r.characters},
                      {"wpm", Rounded(r.parisWpm, 0.1)},
                      {"speed", Rounded(r.speedWpm, 0.1)},
                      {"dahDit", Rounded(r.dahDitRatio, 0.01)},
                      {"elementSpace", Rounded(r.elementSpaceRatio, 0.01)},
                      {"characterSpace", Rounded(r.characterSpaceRatio, 0.01)},
                      {"wordSpace", Rounded(r.wordSpaceRatio, 0.01)},
                      {"speedVariation", Rounded(r.speedVariation, 0.1)}};
    return file_.change([entry](QJsonObject& root) { Append(root, "fist", entry); });
}

}  // namespace tavo::sending
