/*
 * Reads and writes the copy history as compact JSON: a list of single copies ("sessions") and,
 * from version 2, a list of month spans ("summaries") that are in order and do not overlap.
 * Parsing checks that every count is a whole number in range and that the totals add up, and
 * rejects the whole file on the first bad item. Compaction folds the oldest copies into the
 * summary of their month and joins the earliest spans, and CopyHistoryBytes repeats it until the
 * JSON fits kMaxHistoryBytes. CopyHistory keeps recorded copies pending and lays them over
 * whatever a parse or a fresh start brings, one entry per time.
 */
#include "sessions/CopyHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <type_traits>

namespace tavo::sessions {

namespace {

// Summaries are bounded by kLargestSummedCount instead.
constexpr double kLargestCount = 1e9;  // of one copy

// A count: a whole number from 0 up to `largest`.
std::optional<std::int64_t> countOf(const QJsonValue& v, double largest = kLargestCount)
{
    // JSON numbers always arrive as doubles, so a string "5" or true is not a count; 3.0 reads as
    // 3, while 2.5 and -1 are rejected.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range test is negated so that a NaN, which fails every comparison, is rejected too.
    if (!(d >= 0 && d <= largest) || d != std::floor(d))
        return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// Same order as fieldsOf, because readCounts and writeTotals index both arrays with one index.
const char* const kTotalNames[] = {"sent", "copied", "correct", "missed", "extra", "wrong"};

// The member pointers share the type of `sent`, so all six fields must have that one type.
template <class T>
std::array<decltype(&T::sent), 6> fieldsOf()
{
    return {&T::sent, &T::copied, &T::correct, &T::missed, &T::extra, &T::wrong};
}
// Order of the JSON array written for each character: [sent, correct, missed, wrong].
template <class T>
std::array<decltype(&T::sent), 4> countFieldsOf()
{
    return {&T::sent, &T::correct, &T::missed, &T::wrong};
}

// For example sent 10 = correct 7 + missed 1 + wrong 2, and copied 12 = correct 7 + wrong 2 +
// extra 3.
template <class T>
bool totalsAddUp(const T& t)
{
    return t.sent == t.correct + t.missed + t.wrong && t.copied == t.correct + t.wrong + t.extra;
}
template <class C>
bool countsAddUp(const C& c)
{
    return c.sent == c.correct + c.missed + c.wrong;
}

// The fields of an object, each read as a count; false when one is missing, of the wrong type or out of range.
template <class T, std::size_t N>
bool readCounts(const QJsonObject& o, T& into, const std::array<decltype(&T::sent), N>& fields,
                const char* const* names, double largest)
{
    for (std::size_t i = 0; i < N; ++i) {
        const auto n = countOf(o.value(QLatin1String(names[i])), largest);
        if (!n)
            return false;
        into.*fields[i] = static_cast<std::remove_reference_t<decltype(into.*fields[i])>>(*n);
    }
    return true;
}

// The per-character counts: an object of character -> [sent, correct, missed, wrong].
template <class C>
bool readCharacters(const QJsonValue& value, std::map<Symbol, C>& into, double largest)
{
    if (!value.isObject())
        return false;
    const QJsonObject chars = value.toObject();
    // Any bad key or value rejects the whole object, not just that character.
    for (auto it = chars.begin(); it != chars.end(); ++it) {
        const auto symbol = SymbolFromText(it.key());
        if (!symbol || !it.value().isArray())
            return false;
        const QJsonArray counts = it.value().toArray();
        if (counts.size() != 4)
            return false;
        C c;
        const auto parts = countFieldsOf<C>();
        for (qsizetype k = 0; k < 4; ++k) {
            const auto n = countOf(counts.at(k), largest);
            if (!n)
                return false;
            c.*parts[static_cast<std::size_t>(k)] = static_cast<std::remove_reference_t<decltype(c.sent)>>(*n);
        }
        if (!countsAddUp(c))
            return false;
        // Names that differ in case only ("a", "A") are one character.
        C& sum = into[*symbol];
        for (const auto part : parts) {
            // Summed in doubles against `largest` before the add, so merging two names into one
            // character cannot overflow the integer field.
            if (static_cast<double>(sum.*part) + static_cast<double>(c.*part) > largest)
                return false;
            sum.*part += c.*part;
        }
    }
    return true;
}

template <class C>
QJsonObject writeCharacters(const std::map<Symbol, C>& characters)
{
    QJsonObject o;
    for (const auto& [symbol, c] : characters)
        o.insert(SymbolText(symbol), QJsonArray{static_cast<qint64>(c.sent), static_cast<qint64>(c.correct),
                                                static_cast<qint64>(c.missed), static_cast<qint64>(c.wrong)});
    return o;
}

template <class T>
void writeTotals(QJsonObject& o, const T& t)
{
    const auto fields = fieldsOf<T>();
    for (std::size_t i = 0; i < fields.size(); ++i)
        o.insert(QLatin1String(kTotalNames[i]), static_cast<qint64>(t.*fields[i]));
}

std::optional<HistoryEntry> readEntry(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue time = o.value(u"time");
    if (!time.isString())
        return std::nullopt;
    HistoryEntry e;
    // A time that does not parse in the ISO form with milliseconds makes the entry unreadable.
    e.time = QDateTime::fromString(time.toString(), Qt::ISODateWithMs);
    if (!e.time.isValid())
        return std::nullopt;
    // Held with its offset from UTC, as it is written, so that it reads back as the same moment in the same month.
    e.time = e.time.toOffsetFromUtc(e.time.offsetFromUtc());
    // Four-digit years only, so that monthText and readMonth round-trip the month this entry later
    // falls into.
    if (e.time.date().year() < 1 || e.time.date().year() > 9999)
        return std::nullopt;
    if (!readCounts(o, e.totals, fieldsOf<CopyTotals>(), kTotalNames, kLargestCount) || !totalsAddUp(e.totals))
        return std::nullopt;
    if (!readCharacters(o.value(u"characters"), e.characters, kLargestCount))
        return std::nullopt;
    return e;
}

QJsonObject writeEntry(const HistoryEntry& e)
{
    QJsonObject o;
    // With the offset from UTC, so that the time reads back as the same moment anywhere.
    o.insert(u"time", e.time.toOffsetFromUtc(e.time.offsetFromUtc()).toString(Qt::ISODateWithMs));
    writeTotals(o, e.totals);
    o.insert(u"characters", writeCharacters(e.characters));
    return o;
}

// Months as one index: March 2024 is 2024 * 12 + 2 = 24290, and monthText(24290) gives back
// "2024-03".
int monthOf(const QDate& date) { return date.year() * 12 + date.month() - 1; }

QString monthText(int month)
{
    return QStringLiteral("%1-%2").arg(month / 12, 4, 10, QChar(u'0')).arg(month % 12 + 1, 2, 10, QChar(u'0'));
}

// "yyyy-MM", a month of the years 1 to 9999.
std::optional<int> readMonth(const QJsonValue& value)
{
    const QString text = value.toString();
    // Exactly "yyyy-MM": seven characters with the dash at index 4.
    if (!value.isString() || text.size() != 7 || text.at(4) != u'-')
        return std::nullopt;
    bool yearOk = false;
    bool monthOk = false;
    const int year = text.left(4).toInt(&yearOk);
    const int month = text.mid(5).toInt(&monthOk);
    if (!yearOk || !monthOk || year < 1 || month < 1 || month > 12)
        return std::nullopt;
    const int index = year * 12 + month - 1;
    // The round trip accepts only the form monthText writes: "+024-03" parses its year as 24 but
    // writes back as "0024-03", so it is rejected.
    return monthText(index) == text ? std::optional<int>(index) : std::nullopt;
}

std::optional<HistorySummary> readSummary(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    HistorySummary s;
    const auto from = readMonth(o.value(u"from"));
    const auto to = readMonth(o.value(u"to"));
    const auto copies = countOf(o.value(u"copies"), static_cast<double>(kLargestSummedCount));
    // A span holds at least one copy and cannot end before it starts.
    if (!from || !to || *to < *from || !copies || *copies < 1)
        return std::nullopt;
    s.fromMonth = *from;
    s.toMonth = *to;
    s.copies = *copies;
    const auto largest = static_cast<double>(kLargestSummedCount);
    if (!readCounts(o, s.totals, fieldsOf<HistorySummary::Totals>(), kTotalNames, largest) || !totalsAddUp(s.totals))
        return std::nullopt;
    if (!readCharacters(o.value(u"characters"), s.characters, largest))
        return std::nullopt;
    return s;
}

QJsonObject writeSummary(const HistorySummary& s)
{
    QJsonObject o;
    o.insert(u"from", monthText(s.fromMonth));
    o.insert(u"to", monthText(s.toMonth));
    o.insert(u"copies", static_cast<qint64>(s.copies));
    writeTotals(o, s.totals);
    o.insert(u"characters", writeCharacters(s.characters));
    return o;
}

// Written as a subtraction so that the test itself cannot overflow when both counts lie between 0
// and kLargestSummedCount.
bool fits(std::int64_t a, std::int64_t b) { return a <= kLargestSummedCount - b; }

// `newer` added into `older`, which then spans both. Should a count pass kLargestSummedCount (more characters
// than anyone copies in a lifetime), the older counts give way to the newer.
void addInto(HistorySummary& older, const HistorySummary& newer)
{
    // Every count is checked before any is added, so a summary is never half merged; characters
    // found only in `newer` start from zero and need no check.
    bool sums = fits(older.copies, newer.copies);
    const auto totals = fieldsOf<HistorySummary::Totals>();
    for (const auto field : totals)
        sums = sums && fits(older.totals.*field, newer.totals.*field);
    const auto parts = countFieldsOf<HistorySummary::Counts>();
    for (const auto& [symbol, c] : newer.characters) {
        const auto it = older.characters.find(symbol);
        if (it != older.characters.end())
            for (const auto part : parts)
                sums = sums && fits(it->second.*part, c.*part);
    }
    // The span is taken before `older` may be replaced, so it covers both months even when the
    // older counts give way.
    const int from = std::min(older.fromMonth, newer.fromMonth);
    const int to = std::max(older.toMonth, newer.toMonth);
    if (!sums) {
        older = newer;
    } else {
        older.copies += newer.copies;
        for (const auto field : totals)
            older.totals.*field += newer.totals.*field;
        for (const auto& [symbol, c] : newer.characters) {
            HistorySummary::Counts& into = older.characters[symbol];
            for (const auto part : parts)
                into.*part += c.*part;
        }
    }
    older.fromMonth = from;
    older.toMonth = to;
}

HistorySummary summaryOf(const HistoryEntry& e)
{
    HistorySummary s;
    s.fromMonth = s.toMonth = monthOf(e.time.date());
    s.copies = 1;
    const auto into = fieldsOf<HistorySummary::Totals>();
    const auto from = fieldsOf<CopyTotals>();
    for (std::size_t i = 0; i < into.size(); ++i)
        s.totals.*into[i] = e.totals.*from[i];
    for (const auto& [symbol, c] : e.characters)
        s.characters[symbol] = HistorySummary::Counts{c.sent, c.correct, c.missed, c.wrong};
    return s;
}

// Adds one copy into the summary of its month (or the span that holds its month), keeping them in order.
void summarise(std::vector<HistorySummary>& summaries, const HistoryEntry& e)
{
    const HistorySummary one = summaryOf(e);
    // The first span ending at or after the copy's month: if it also starts at or before it, the
    // month lies inside; otherwise the copy becomes a new span just before it. With spans
    // [Jan–Feb, May] a March copy finds May, which starts later, so a March span is inserted
    // between them.
    const auto at = std::find_if(summaries.begin(), summaries.end(),
                                 [&](const HistorySummary& s) { return s.toMonth >= one.fromMonth; });
    if (at != summaries.end() && at->fromMonth <= one.fromMonth)
        addInto(*at, one);
    else
        summaries.insert(at, one);
}

// Summaries are written before sessions, each list in its held order.
QByteArray bytesOf(const HistoryData& data)
{
    QJsonArray summaries;
    for (const HistorySummary& s : data.summaries)
        summaries.append(writeSummary(s));
    QJsonArray sessions;
    for (const HistoryEntry& e : data.entries)
        sessions.append(writeEntry(e));
    QJsonObject root;
    root.insert(u"format", QLatin1String(CopyHistory::kFormat));
    root.insert(u"version", CopyHistory::kVersion);
    root.insert(u"summaries", summaries);
    root.insert(u"sessions", sessions);
    // One copy a line would be kinder to the eye, but the indented form is three times the size.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

}  // namespace

double HistorySummary::Totals::accuracy() const
{
    // Extra characters count as chances, so typing too much lowers accuracy: sent 10, extra 2 and
    // correct 9 give 75. Nothing sent or typed counts as 100.
    const std::int64_t chances = sent + extra;
    return chances == 0 ? 100.0 : 100.0 * static_cast<double>(correct) / static_cast<double>(chances);
}

HistoryEntry HistoryEntryOf(const CopyScore& score, const QDateTime& time)
{
    return HistoryEntry{time, score.totals, score.characters};
}

ParsedHistory ParseCopyHistory(const QByteArray& bytes)
{
    ParsedHistory p;
    // The data is cleared on every failure, so a partly read history is never returned.
    const auto notHistory = [&p](QString reason) {
        p.kind = ParsedHistory::Kind::NotHistory;
        p.reason = std::move(reason);
        p.data = {};
        return p;
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (doc.isNull())
        return notHistory(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    // A document that is an array gives an empty object here; the isObject test below then rejects
    // it.
    const QJsonObject root = doc.object();
    const auto version = countOf(root.value(u"version"));
    if (!doc.isObject() || root.value(u"format").toString() != QLatin1String(CopyHistory::kFormat) || !version ||
        *version < 1)
        return notHistory(QStringLiteral("it is not a copy history"));
    // A later version is reported as Newer without reading further.
    if (*version > CopyHistory::kVersion) {
        p.kind = ParsedHistory::Kind::Newer;
        return p;
    }
    const QJsonValue sessions = root.value(u"sessions");
    if (!sessions.isArray())
        return notHistory(QStringLiteral("its sessions are not a list"));
    // Version 1 files have no summaries and are read as having none.
    if (*version >= 2) {
        const QJsonValue summaries = root.value(u"summaries");
        if (!summaries.isArray())
            return notHistory(QStringLiteral("its summaries are not a list"));
        const QJsonArray list = summaries.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            auto summary = readSummary(list.at(i));
            // Each span must start after the one before it ends, so the list stays ordered with no
            // overlap.
            if (!summary || (!p.data.summaries.empty() && p.data.summaries.back().toMonth >= summary->fromMonth))
                return notHistory(QStringLiteral("summary %1 is not readable").arg(i + 1));
            p.data.summaries.push_back(std::move(*summary));
        }
    }
    // Sessions are kept in file order; compaction treats the front of the list as the oldest.
    const QJsonArray list = sessions.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto entry = readEntry(list.at(i));
        if (!entry)
            return notHistory(QStringLiteral("session %1 is not readable").arg(i + 1));
        p.data.entries.push_back(std::move(*entry));
    }
    p.kind = ParsedHistory::Kind::History;
    return p;
}

void CompactHistory(HistoryData& data, int keptEntries, int keptSummaries)
{
    // Keeps the last keptEntries copies (none when negative) and folds the earlier ones into
    // summaries.
    const auto kept = static_cast<std::size_t>(std::max(0, keptEntries));
    if (data.entries.size() > kept) {
        const auto end = data.entries.end() - static_cast<std::ptrdiff_t>(kept);
        for (auto e = data.entries.begin(); e != end; ++e)
            summarise(data.summaries, *e);
        data.entries.erase(data.entries.begin(), end);
    }
    // At least one span is kept; surplus spans are joined from the front, the first absorbing the
    // second, so the earliest span grows.
    const auto spans = static_cast<std::size_t>(std::max(1, keptSummaries));
    while (data.summaries.size() > spans) {
        addInto(data.summaries[0], data.summaries[1]);
        data.summaries.erase(data.summaries.begin() + 1);
    }
}

QByteArray CopyHistoryBytes(HistoryData& data)
{
    CompactHistory(data);
    QByteArray bytes = bytesOf(data);
    // Copies of many characters counted in billions could still pass the bound: summarise more of them (and at
    // the end join spans) until the file fits. A summary holds at most 256 characters, so one always fits.
    while (static_cast<std::size_t>(bytes.size()) > kMaxHistoryBytes) {
        // Halving the kept copies each pass, and then the spans, ends the loop after a number of
        // passes that grows with the logarithm of the list sizes.
        if (!data.entries.empty())
            CompactHistory(data, static_cast<int>(data.entries.size() / 2), kKeptSummaries);
        else if (data.summaries.size() > 1)
            CompactHistory(data, 0, static_cast<int>(data.summaries.size() / 2));
        else
            break;
        bytes = bytesOf(data);
    }
    return bytes;
}

CopyHistory::CopyHistory(QString path, std::function<QDateTime()> now, std::chrono::milliseconds lockWait)
    : KeptFile(std::move(path),
               {QStringLiteral("copy history"), QStringLiteral("scores"), QStringLiteral("the score"),
                QStringLiteral("a new history begins")},
               kMaxHistoryBytes, std::move(now), lockWait)
{
}

// Matched by exact time: a pending copy replaces the loaded entry of that time or is appended, so
// recorded copies appear whatever file contents were read.
void CopyHistory::applyPending()
{
    for (const HistoryEntry& entry : pending_) {
        const auto same = std::find_if(data_.entries.begin(), data_.entries.end(),
                                       [&](const HistoryEntry& e) { return e.time == entry.time; });
        if (same != data_.entries.end())
            *same = entry;
        else
            data_.entries.push_back(entry);
    }
}

void CopyHistory::startEmpty()
{
    // Pending copies are applied even to an empty start, so nothing recorded is lost when the file
    // is unreadable.
    data_ = {};
    applyPending();
}

KeptFile::Parse CopyHistory::parse(const QByteArray& bytes, QString& reason)
{
    // Only a readable history replaces data_; a newer or foreign file leaves it as it was.
    ParsedHistory parsed = ParseCopyHistory(bytes);
    switch (parsed.kind) {
    case ParsedHistory::Kind::History:
        data_ = std::move(parsed.data);
        applyPending();
        return Parse::Ok;
    case ParsedHistory::Kind::Newer: return Parse::Newer;
    case ParsedHistory::Kind::NotHistory: break;
    }
    // The parser's reason is handed back only for a file that is not a history.
    reason = parsed.reason;
    return Parse::NotOne;
}

std::string CopyHistory::record(const HistoryEntry& entry)
{
    // Recording a copy with the same time again updates the pending entry instead of adding a
    // second one.
    const auto same =
        std::find_if(pending_.begin(), pending_.end(), [&](const HistoryEntry& e) { return e.time == entry.time; });
    if (same != pending_.end())
        *same = entry;
    else
        pending_.push_back(entry);
    return save();
}

QString CopyHistoryPathFor(const QString& xdgDataHome, const QString& home, const QString& userDatabaseHome)
{
    const QString file = QStringLiteral("/zarelo/copy-history.json");
    // XDG_DATA_HOME is used only when absolute; otherwise HOME and then the user database's home
    // are tried, each skipped when relative or the root folder. Home "/home/u/" gives
    // "/home/u/.local/share/zarelo/copy-history.json", since cleanPath drops the trailing slash.
    if (QDir::isAbsolutePath(xdgDataHome))
        return QDir::cleanPath(xdgDataHome) + file;
    for (const QString& folder : {home, userDatabaseHome})
        if (QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) != QStringLiteral("/"))
            return QDir::cleanPath(folder) + QStringLiteral("/.local/share") + file;
    // An empty path when no folder qualifies.
    return {};
}

QString DefaultCopyHistoryPath()
{
    QString userDatabaseHome;
    // getpwuid may return null, or a record without a home, in which case that candidate is left
    // empty.
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
        userDatabaseHome = QFile::decodeName(user->pw_dir);
    return CopyHistoryPathFor(qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME"), userDatabaseHome);
}

}  // namespace tavo::sessions
