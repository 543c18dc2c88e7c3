/*
 * Keeps the drill's answers in a JSON file through file_ and reads and writes the drill's
 * settings. The file's root holds "characters", an object keyed by a one-character string. Each
 * key maps to an array of answers with "typed", "at" and, when there was a key, "ms". validate is
 * handed to file_ and accepts a root only if that shape holds. add appends an answer through
 * file_.change and keeps at most kKeptAnswers per character. history() turns the stored root back
 * into a DrillHistory. The settings live in the "CharacterDrill" group, with times in whole
 * milliseconds.
 */
#include "course/CharacterDrillRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSettings>

#include <cmath>
#include <utility>

namespace tavo::course {

namespace {

const QString kCharacters = QStringLiteral("characters");
const QString kTyped = QStringLiteral("typed");
const QString kMs = QStringLiteral("ms");
const QString kAt = QStringLiteral("at");

// Every drillable character is printable ASCII, so a key of the file is that one character.
QString characterKey(std::uint8_t c) { return QString(QChar(static_cast<char16_t>(c))); }

// Accepts exactly one character from '!' to '~': printable ASCII without space or DEL.
bool drillableKey(const QString& key) { return key.size() == 1 && key[0].unicode() > ' ' && key[0].unicode() < 127; }

QString validate(const QJsonObject& root)
{
    const QJsonValue characters = root.value(kCharacters);
    // A root without characters is valid and holds no answers.
    if (characters.isUndefined())
        return {};
    if (!characters.isObject())
        return QStringLiteral("its characters are not a list by character");
    const QJsonObject byCharacter = characters.toObject();
    for (auto it = byCharacter.begin(); it != byCharacter.end(); ++it) {
        if (!drillableKey(it.key()) || !it.value().isArray())
            return QStringLiteral("it holds a character that is none");
        // Each answer must be an object whose typed value is a string of at most one character.
        // Its ms must be absent, or a finite number within plus or minus kLongestResponseSeconds
        // in milliseconds; it may be negative, because a key pressed early gives a negative time.
        // The "at" stamp is not checked.
        for (const QJsonValue v : it.value().toArray()) {
            const QJsonObject answer = v.toObject();
            const QJsonValue typed = answer.value(kTyped);
            const QJsonValue ms = answer.value(kMs);
            if (!v.isObject() || !typed.isString() || typed.toString().size() > 1 ||
                !(ms.isUndefined() || (ms.isDouble() && std::isfinite(ms.toDouble()))))
                return QStringLiteral("it holds an answer of the wrong shape");
            if (!ms.isUndefined() && std::abs(ms.toDouble()) > kLongestResponseSeconds * 1000.0)
                return QStringLiteral("it holds a response time out of range");
        }
    }
    return {};
}

}  // namespace

CharacterDrillRecords::CharacterDrillRecords(QString path, std::function<QDateTime()> now)
    : now_(now),
      file_(std::move(path), QStringLiteral("character drill results"), QStringLiteral("zarelo character drill"), 1,
            validate, std::move(now))
{
}

std::string CharacterDrillRecords::load() { return file_.load(); }

std::string CharacterDrillRecords::add(const DrillAnswer& answer)
{
    // A missing answer is stored as an empty "typed". "at" is the ISO date given by now_.
    QJsonObject entry{{kTyped, answer.typed == 0 ? QString() : characterKey(answer.typed)},
                      {kAt, now_().toString(Qt::ISODate)}};
    if (answer.responseSeconds)
        entry.insert(kMs, std::round(*answer.responseSeconds * 1e4) / 10.0);  // to a tenth of a millisecond
    const QString key = characterKey(answer.character);
    // The JSON objects are values, so each level is copied, changed and inserted back into its
    // parent. The oldest answers are dropped once a character holds more than kKeptAnswers.
    return file_.change([key, entry](QJsonObject& root) {
        QJsonObject characters = root.value(kCharacters).toObject();
        QJsonArray answers = characters.value(key).toArray();
        answers.append(entry);
        while (answers.size() > kKeptAnswers)
            answers.removeFirst();
        characters.insert(key, answers);
        root.insert(kCharacters, characters);
    });
}

DrillHistory CharacterDrillRecords::history() const
{
    DrillHistory out;
    const QJsonObject characters = file_.root().value(kCharacters).toObject();
    for (auto it = characters.begin(); it != characters.end(); ++it) {
        // Relies on each key holding exactly one character, which validate requires.
        const auto c = static_cast<std::uint8_t>(it.key()[0].unicode());
        auto& answers = out[c];
        for (const QJsonValue v : it.value().toArray()) {
            const QJsonObject o = v.toObject();
            const QString typed = o.value(kTyped).toString();
            DrillAnswer a;
            a.character = c;
            // An empty typed value reads back as 0, and an answer without ms has no response time.
            a.typed = typed.isEmpty() ? 0 : static_cast<std::uint8_t>(typed[0].unicode());
            if (o.value(kMs).isDouble())
                a.responseSeconds = o.value(kMs).toDouble() / 1000.0;
            answers.push_back(a);
        }
    }
    return out;
}

namespace {

// Stored values are in milliseconds. A value that is missing, not a number, or outside the range
// gives the fallback; for example, 2500 gives 2.5 s when that lies within the bounds.
double secondsSetting(QSettings& settings, const QString& key, double fallback, double low, double high)
{
    bool ok = false;
    const double ms = settings.value(key).toDouble(&ok);
    if (!ok || !std::isfinite(ms) || ms < low * 1000.0 || ms > high * 1000.0)
        return fallback;
    return ms / 1000.0;
}

}  // namespace

CharacterDrillSettings LoadCharacterDrillSettings(QSettings& settings)
{
    CharacterDrillSettings drill;
    settings.beginGroup(QStringLiteral("CharacterDrill"));
    drill.limitSeconds = secondsSetting(settings, QStringLiteral("LimitMs"), drill.limitSeconds, kMinimumLimitSeconds,
                                        kMaximumLimitSeconds);
    drill.targetSeconds = secondsSetting(settings, QStringLiteral("TargetMs"), drill.targetSeconds,
                                         kMinimumTargetSeconds, kMaximumTargetSeconds);
    // Any value other than "custom" keeps the learned set, which is the default.
    if (settings.value(QStringLiteral("Characters")).toString() == QStringLiteral("custom"))
        drill.source = CharacterDrillSettings::Source::Custom;
    settings.endGroup();
    return drill;
}

void SaveCharacterDrillSettings(QSettings& settings, const CharacterDrillSettings& drill)
{
    settings.beginGroup(QStringLiteral("CharacterDrill"));
    // Times are stored as whole milliseconds, and sync writes them out at once.
    settings.setValue(QStringLiteral("LimitMs"), static_cast<int>(std::lround(drill.limitSeconds * 1000.0)));
    settings.setValue(QStringLiteral("TargetMs"), static_cast<int>(std::lround(drill.targetSeconds * 1000.0)));
    settings.setValue(QStringLiteral("Characters"), drill.source == CharacterDrillSettings::Source::Custom
                                                        ? QStringLiteral("custom")
                                                        : QStringLiteral("learned"));
    settings.endGroup();
    settings.sync();
}

}  // namespace tavo::course
