/*
 * Reads and writes the Speed Drill's item count, step and list under the group kSpeedDrillGroup of
 * a QSettings store. Loading starts from the defaults of a fresh SpeedDrillSettings and replaces
 * each one only with a value that is present and valid. The first bad value found writes the
 * message, and later ones leave it as it is. Saving writes the list by its table name, which is
 * the form loading compares against.
 */
#include "course/SpeedDrillSettings.h"

#include <QSettings>

#include <array>
#include <utility>

namespace tavo::course {
namespace {

// One table serves both ways: DrillListName looks a list up here, and loading matches the lowered
// stored text against these lower-case names.
constexpr std::array<std::pair<DrillList, const char*>, 4> kListNames{{{DrillList::Callsigns, "callsigns"},
                                                                       {DrillList::Words, "words"},
                                                                       {DrillList::Abbreviations, "abbreviations"},
                                                                       {DrillList::Mixed, "mixed"}}};

// The whole number kept under `key` when it lies in `range`; else `fallback`, and `message` names it.
int number(QSettings& settings, const char* key, const records::AttributeRange& range, int fallback,
           std::string& message)
{
    // An absent key keeps the default without a message; only a present but unreadable or
    // out-of-range value is reported.
    if (!settings.contains(QLatin1String(key)))
        return fallback;
    bool ok = false;
    // Leading and trailing blanks are dropped, so " 12 " reads as 12, while "12x" or an empty
    // value fails toInt.
    const int value = settings.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
    if (ok && range.holds(value))
        return value;
    if (message.empty())
        message = std::string("The Speed Drill's setting ") + key + " in your configuration is damaged: " + range.rule +
                  " The drill uses " + std::to_string(fallback) + ".";
    return fallback;
}

}  // namespace

QString DrillListName(DrillList list)
{
    for (const auto& [l, name] : kListNames)
        if (l == list)
            return QLatin1String(name);
    return {};
}

LoadedSpeedDrillSettings LoadSpeedDrillSettings(QSettings& settings)
{
    LoadedSpeedDrillSettings loaded;
    SpeedDrillSettings& s = loaded.settings;
    settings.beginGroup(QLatin1String(kSpeedDrillGroup));
    s.items = number(settings, "Items", kDrillItemsRange, s.items, loaded.message);
    s.stepWpm = number(settings, "Step", kDrillStepRange, s.stepWpm, loaded.message);
    if (settings.contains(QStringLiteral("List"))) {
        const QString name = settings.value(QStringLiteral("List")).toString().trimmed().toLower();
        bool known = false;
        for (const auto& [list, listName] : kListNames) {
            if (name == QLatin1String(listName)) {
                s.list = list;
                known = true;
            }
        }
        // An unknown name leaves s.list at its default; like the numbers, it writes the message
        // only when none is there yet.
        if (!known && loaded.message.empty())
            loaded.message = "The Speed Drill's setting List in your configuration is damaged: it is callsigns, "
                             "words, abbreviations or mixed. The drill uses mixed.";
    }
    settings.endGroup();
    return loaded;
}

void SaveSpeedDrillSettings(QSettings& settings, const SpeedDrillSettings& drill)
{
    settings.beginGroup(QLatin1String(kSpeedDrillGroup));
    settings.setValue(QStringLiteral("Items"), drill.items);
    settings.setValue(QStringLiteral("Step"), drill.stepWpm);
    settings.setValue(QStringLiteral("List"), DrillListName(drill.list));
    settings.endGroup();
}

}  // namespace tavo::course
