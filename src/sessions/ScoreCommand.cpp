/*
 * Scores a copy typed elsewhere against a sent text, both read whole from files. The sent lines
 * become the codes a run records, with '\n' after each line. The copy lines are joined with '\n',
 * and ScoreCopy aligns the two. The score is printed either as a text report with a per-character
 * table or as one compact JSON object. An unreadable file or a pair that cannot be aligned stops
 * the command with a message on err and kExitFailed.
 */
#include "sessions/ScoreCommand.h"

#include "documents/TextFile.h"
#include "platform/files/FileSystem.h"
#include "records/UnicodeText.h"
#include "sessions/ConsoleBoxes.h"
#include "sessions/CopyScore.h"
#include "sessions/HeadlessCommand.h"
#include "sessions/WeakCharacters.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <iomanip>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace tavo::sessions {

namespace {

// A text file's lines, every one of them whole: a copy may be longer than a memo could show.
std::optional<std::vector<QString>> readLines(const std::string& path, std::ostream& err)
{
    const documents::TextRead read = documents::ReadTextFile(path, INT_MAX, INT_MAX);
    // Any status other than Ok is a failure, reported with the reader's reason; nullopt tells the
    // caller to stop.
    if (read.status != documents::TextRead::Status::Ok) {
        err << ConsoleLine(
                   platform::WithReason("Could not access file " + platform::QuotedName(path) + ".", read.reason))
            << '\n';
        return std::nullopt;
    }
    return read.text.lines;
}

std::string shown(Symbol symbol) { return SymbolText(symbol).toStdString(); }

// The column of a table, padded by characters (a prosign or the paragraph sign is more than one byte).
std::string padded(Symbol symbol, int width)
{
    const QString text = SymbolText(symbol);
    // Pads width minus the QString length, none once the text is as long, as max clamps at 0: with
    // width 9 and "A", 8 spaces follow.
    return text.toStdString() + std::string(static_cast<std::size_t>(std::max<qsizetype>(0, width - text.size())), ' ');
}

void writeText(const CopyScore& score, std::ostream& out)
{
    const CopyTotals& t = score.totals;
    out << "Accuracy " << std::fixed << std::setprecision(1) << t.accuracy() << " %\n"
        << "Sent " << t.sent << "  Copied " << t.copied << "  Right " << t.correct << "  Missed " << t.missed
        << "  Extra " << t.extra << "  Wrong " << t.wrong << '\n';
    if (score.characters.empty())
        return;
    out << "\nCharacter  Sent  Right  Missed  Wrong  Error rate  Copied as\n";
    for (const Symbol s : ByErrorRate(score.characters)) {
        const CharacterCounts& c = score.characters.at(s);
        std::string copiedAs;
        std::vector<std::pair<Symbol, int>> mistakes;
        if (const auto it = score.copiedAs.find(s); it != score.copiedAs.end())
            mistakes.assign(it->second.begin(), it->second.end());
        // The most frequent first, as the Copy Score window lists them.
        std::stable_sort(mistakes.begin(), mistakes.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        // Each mistake is written as its symbol, with ×n only when it happened more than once: B
        // twice and D once give "B ×2, D".
        for (const auto& [as, times] : mistakes)
            copiedAs +=
                (copiedAs.empty() ? "" : ", ") + shown(as) + (times == 1 ? "" : " \u00d7" + std::to_string(times));
        // The columns have fixed widths after the 9-character symbol column; the error rate is a
        // fraction turned into a percent with one decimal, std::fixed still set from the accuracy
        // line.
        out << padded(s, 9) << std::setw(6) << c.sent << std::setw(7) << c.correct << std::setw(8) << c.missed
            << std::setw(7) << c.wrong << std::setw(10) << std::setprecision(1) << 100.0 * c.errorRate() << " %"
            << (copiedAs.empty() ? "" : "  " + copiedAs) << '\n';
    }
}

void writeJson(const CopyScore& score, std::ostream& out)
{
    const CopyTotals& t = score.totals;
    QJsonObject characters;
    // Characters are keyed by their shown text and carry only the four counts; the JSON has no
    // error rate and no copied-as list.
    for (const auto& [s, c] : score.characters)
        characters.insert(
            SymbolText(s),
            QJsonObject{{"sent", c.sent}, {"correct", c.correct}, {"missed", c.missed}, {"wrong", c.wrong}});
    const QJsonObject result{{"accuracy", t.accuracy()}, {"sent", t.sent},          {"copied", t.copied},
                             {"correct", t.correct},     {"missed", t.missed},      {"extra", t.extra},
                             {"wrong", t.wrong},         {"characters", characters}};
    out << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString() << '\n';
}

}  // namespace

int ScoreCopyFiles(const std::string& sentPath, const std::string& copyPath, bool json, std::ostream& out,
                   std::ostream& err)
{
    const auto sentLines = readLines(sentPath, err);
    if (!sentLines)
        return kExitFailed;
    const auto copyLines = readLines(copyPath, err);
    if (!copyLines)
        return kExitFailed;
    // The sent text as a run keeps it: the codes of each line, and a line end after each.
    std::string sentCodes;
    for (const QString& line : *sentLines)
        sentCodes += records::ToCodes(line) + '\n';
    QString copy;
    // The copy keeps a '\n' after each line too, so both sides carry a line end after every line.
    for (const QString& line : *copyLines)
        copy += line + QChar('\n');
    const auto score = ScoreCopy(sentCodes, copy);
    // ScoreCopy gives nothing when the texts cannot be aligned; the message names both files.
    if (!score) {
        err << ConsoleLine("The copy " + platform::QuotedName(copyPath) + " is far longer or shorter than the text " +
                           platform::QuotedName(sentPath) + ": it cannot be scored.")
            << '\n';
        return kExitFailed;
    }
    if (json)
        writeJson(*score, out);
    else
        writeText(*score, out);
    return 0;
}

}  // namespace tavo::sessions
