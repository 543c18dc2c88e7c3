#include "sending/Decoder.h"

#include "engine/CharacterSender.h"
#include "records/Median.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>

namespace tavo::sending {

namespace {

// How fast the measured lengths follow the sender, per character.
constexpr double kMarkFollow = 0.4;
constexpr double kSpaceFollow = 0.3;
// Marks whose longest is at least this many times the shortest hold both dits and dahs.
constexpr double kBothKindsRatio = 2.0;
// The measured dah stays between these many dits; outside, the other length is taken as stale.
constexpr double kMinDahRatio = 2.0;
constexpr double kMaxDahRatio = 6.0;
constexpr double kIdealDahRatio = 3.0;
// A mark longer than this many dahs (and kOutlierDits dits) is no element: a key held, not sent.
constexpr double kOutlierDahs = 4.0;
constexpr double kOutlierDits = 10.0;
// Word and character spaces: the ideal ratio, and the least ratio between two groups of long spaces.
constexpr double kIdealWordRatio = 7.0 / 3.0;
constexpr double kMinWordRatio = 1.8;
constexpr double kMaxWordRatio = 4.0;
constexpr double kMinNeighbourRatio = 1.25;
constexpr double kMaxGroupShrink = 1.25;
constexpr double kMinCharacterSpaceRatio = 2.0;  // character spaces at least this many element spaces
constexpr std::size_t kLongSpaceWindow = 20;
constexpr double kPauseUnits = 100.0;  // a space longer than this is a pause, not the sender's spacing
// Before the first character the sender's speed is not known: the decoder collects this many marks (or this
// much silence after one) and judges them together.
constexpr std::size_t kAcquireMarks = 6;
constexpr double kAcquireSilenceMs = 2000.0;
// Reading a character: how many of its most doubtful choices are weighed both ways, and what a reading that
// makes no character costs (as a length off by a factor of e would).
constexpr std::size_t kDoubtfulChoices = 6;
constexpr double kUnknownCost = 1.0;

double median(std::vector<double> values) { return records::Median(std::move(values)).value_or(0.0); }

// Where sorted positive values split into a short and a long group: the index of the first long one at the
// widest ratio between neighbours, with that ratio; 0 when there are fewer than two values.
std::pair<std::size_t, double> widestRatio(const std::vector<double>& sorted)
{
    std::pair<std::size_t, double> best{0, 1.0};
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const double ratio = sorted[i] / std::max(sorted[i - 1], 1e-9);
        if (ratio > best.second)
            best = {i, ratio};
    }
    return best;
}

// The code table turned round: each pattern's character, an upper-case letter or an ASCII sign before an
// accented letter where several codes share one.
const std::map<std::string, std::uint8_t, std::less<>>& patternTable()
{
    static const std::map<std::string, std::uint8_t, std::less<>> table = [] {
        std::map<std::string, std::uint8_t, std::less<>> t;
        const auto add = [&t](int code) {
            const auto c = static_cast<std::uint8_t>(code);
            if (const std::optional<std::string_view> p = engine::StandardPattern(c); p && !p->empty())
                t.emplace(std::string(*p), c);  // the first code added for a pattern keeps it
        };
        for (int c = 'A'; c <= 'Z'; ++c)
            add(c);
        for (int c = 32; c < 128; ++c)
            add(c);
        for (int c = 128; c < 256; ++c)
            add(c);
        for (int c = 0; c < 32; ++c)
            add(c);
        return t;
    }();
    return table;
}

}  // namespace

std::optional<std::uint8_t> CharacterForPattern(std::string_view pattern)
{
    const auto& table = patternTable();
    const auto it = table.find(pattern);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

Decoder::Decoder() = default;

double Decoder::unitMs() const { return measured_ ? ditMs_ : 0.0; }

double Decoder::speedWpm() const { return measured_ ? 1200.0 / ditMs_ : 0.0; }

double Decoder::characterThresholdMs() const { return std::sqrt(elementSpaceUnits_ * characterSpaceUnits_) * ditMs_; }

double Decoder::wordThresholdMs() const { return std::sqrt(characterSpaceUnits_ * wordSpaceUnits_) * ditMs_; }

void Decoder::append(std::string_view added)
{
    text_ += added;
    if (listener_)
        listener_(added);
}

void Decoder::edge(const KeyingEdge& e)
{
    if (!measured_) {
        // Repeated states, and an off before any on, say nothing.
        if (acquiring_.empty() ? !e.on : acquiring_.back().on == e.on)
            return;
        acquiring_.push_back({e.on, acquiring_.empty() ? e.timeMs : std::max(e.timeMs, acquiring_.back().timeMs)});
        const auto marks = static_cast<std::size_t>(
            std::count_if(acquiring_.begin(), acquiring_.end(), [](const KeyingEdge& a) { return !a.on; }));
        if (marks >= kAcquireMarks)
            acquire();
        return;
    }
    take(e);
}

void Decoder::take(const KeyingEdge& e)
{
    if (started_ && e.on == down_)
        return;
    if (!started_ && !e.on)
        return;
    const double t = started_ ? std::max(e.timeMs, edgeMs_) : e.timeMs;
    if (e.on) {
        if (started_) {
            advanceTo(t);
            judgeSpace(t - edgeMs_, edgeMs_);
        }
        markStartMs_ = t;
    } else {
        marks_.push_back({markStartMs_, t - markStartMs_});
        characterOpen_ = true;
        if (marks_.size() >= kMaxCharacterElements)
            endCharacter();
    }
    down_ = e.on;
    edgeMs_ = t;
    started_ = true;
}

void Decoder::acquire()
{
    std::vector<double> marks;
    std::vector<double> spaces;
    for (std::size_t i = 0; i + 1 < acquiring_.size(); ++i) {
        const double length = acquiring_[i + 1].timeMs - acquiring_[i].timeMs;
        (acquiring_[i].on ? marks : spaces).push_back(length);
    }
    if (marks.empty())
        return;
    std::sort(marks.begin(), marks.end());
    const auto [split, ratio] = widestRatio(marks);
    if (marks.back() >= kBothKindsRatio * marks.front()) {
        ditMs_ = median({marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(split)});
        dahMs_ = median({marks.begin() + static_cast<std::ptrdiff_t>(split), marks.end()});
    } else {
        // Marks all of one kind: the shortest spaces (between a character's elements) give the dit.
        const double mark = median(marks);
        double unit = 0.0;
        if (!spaces.empty()) {
            std::sort(spaces.begin(), spaces.end());
            const auto [spaceSplit, spaceRatio] = widestRatio(spaces);
            unit = spaceRatio >= kMinWordRatio
                       ? median({spaces.begin(), spaces.begin() + static_cast<std::ptrdiff_t>(spaceSplit)})
                       : spaces.front();
        }
        const bool dits = unit > 0.0 ? mark < std::sqrt(kIdealDahRatio) * unit : mark < 200.0;
        ditMs_ = dits ? mark : mark / kIdealDahRatio;
        dahMs_ = dits ? mark * kIdealDahRatio : mark;
    }
    if (dahMs_ < kMinDahRatio * ditMs_ || dahMs_ > kMaxDahRatio * ditMs_)
        dahMs_ = kIdealDahRatio * ditMs_;
    measured_ = true;
    // Judge what was collected as if it came now.
    const std::vector<KeyingEdge> collected = std::move(acquiring_);
    acquiring_.clear();
    for (const KeyingEdge& e : collected)
        take(e);
}

void Decoder::expect(const ExpectedTiming& timing)
{
    if (measured_ || !(timing.ditMs > 0.0))
        return;
    ditMs_ = timing.ditMs;
    dahMs_ = std::clamp(timing.dahMs, kMinDahRatio * ditMs_, kMaxDahRatio * ditMs_);
    elementSpaceUnits_ = std::clamp(timing.elementSpaceMs / ditMs_, 0.3, 3.0);
    characterSpaceUnits_ = std::max(timing.characterSpaceMs / ditMs_, kMinCharacterSpaceRatio * elementSpaceUnits_);
    wordSpaceUnits_ = std::max(timing.wordSpaceMs / ditMs_, kMinWordRatio * characterSpaceUnits_);
    measured_ = true;
    const std::vector<KeyingEdge> collected = std::move(acquiring_);
    acquiring_.clear();
    for (const KeyingEdge& e : collected)
        take(e);
}

void Decoder::advanceTo(double timeMs)
{
    if (!measured_) {
        if (!acquiring_.empty() && !acquiring_.back().on && timeMs >= acquiring_.back().timeMs + kAcquireSilenceMs) {
            acquire();
            advanceTo(timeMs);
        }
        return;
    }
    if (!started_ || down_ || timeMs < edgeMs_)
        return;
    // Compared as nextDeadline() computes them, so that a timer set for a deadline always finds it reached.
    if (characterOpen_ && timeMs >= edgeMs_ + characterThresholdMs())
        endCharacter();
    if (!characterOpen_ && wordSpaceDue_ && timeMs >= edgeMs_ + wordThresholdMs()) {
        wordSpaceDue_ = false;
        wordGap_ = true;
        append(" ");
    }
}

std::optional<double> Decoder::nextDeadline() const
{
    if (!measured_) {
        if (!acquiring_.empty() && !acquiring_.back().on)
            return acquiring_.back().timeMs + kAcquireSilenceMs;
        return std::nullopt;
    }
    if (!started_ || down_)
        return std::nullopt;
    if (characterOpen_)
        return edgeMs_ + characterThresholdMs();
    if (wordSpaceDue_)
        return edgeMs_ + wordThresholdMs();
    return std::nullopt;
}

void Decoder::judgeSpace(double lengthMs, double startMs)
{
    if (characterOpen_) {
        innerSpaces_.push_back(lengthMs);
        return;
    }
    const double units = lengthMs / ditMs_;
    const ElementKind kind = wordGap_ ? ElementKind::WordSpace : ElementKind::CharacterSpace;
    wordGap_ = false;
    elements_.push_back({kind, startMs, lengthMs, ditMs_, units > kPauseUnits});
    if (units <= kPauseUnits)
        learnSpace(units, kind);
}

void Decoder::learnSpace(double units, ElementKind kind)
{
    longSpaces_.push_back(units);
    if (longSpaces_.size() > kLongSpaceWindow)
        longSpaces_.erase(longSpaces_.begin());
    // The sender's character and word spaces: where the latest long spaces fall into two groups (split at the
    // widest ratio between neighbours) about as far apart as character and word spaces are, the groups'
    // medians; else the space follows the kind it was judged as.
    std::vector<double> sorted = longSpaces_;
    std::sort(sorted.begin(), sorted.end());
    std::optional<std::pair<double, double>> groups;
    if (const auto [split, ratio] = widestRatio(sorted); split > 0 && ratio >= kMinNeighbourRatio) {
        const double low = median({sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(split)});
        const double high = median({sorted.begin() + static_cast<std::ptrdiff_t>(split), sorted.end()});
        // Groups that would shrink the spacing at a stroke are a sloppy fist's short spaces, not its spacing:
        // the spacing comes down only as the spaces follow it, one by one.
        if (high / low >= kMinWordRatio && high / low <= kMaxWordRatio &&
            low >= characterSpaceUnits_ / kMaxGroupShrink && high >= wordSpaceUnits_ / kMaxGroupShrink)
            groups = std::make_pair(low, high);
    }
    if (groups) {
        characterSpaceUnits_ = groups->first;
        wordSpaceUnits_ = groups->second;
    } else if (kind == ElementKind::WordSpace) {
        wordSpaceUnits_ += kSpaceFollow * (units - wordSpaceUnits_);
        if (wordSpaceUnits_ < kMinWordRatio * characterSpaceUnits_)
            characterSpaceUnits_ = wordSpaceUnits_ / kIdealWordRatio;
    } else {
        characterSpaceUnits_ += kSpaceFollow * (units - characterSpaceUnits_);
        if (wordSpaceUnits_ < kMinWordRatio * characterSpaceUnits_)
            wordSpaceUnits_ = characterSpaceUnits_ * kIdealWordRatio;
    }
    // A character space is never taken for an element space: it stays above the sender's element spaces.
    characterSpaceUnits_ = std::max(characterSpaceUnits_, kMinCharacterSpaceRatio * elementSpaceUnits_);
    wordSpaceUnits_ = std::max(wordSpaceUnits_, kMinWordRatio * characterSpaceUnits_);
}

// Each mark of a character is a dit or a dah, each space between its marks an element space or, where the
// sender closed up a character space, a character space that splits it. The cost of a choice is the square of
// the log ratio between the length and what the choice expects.
struct Decoder::Choice {
    std::array<double, 2> cost;  // of the short kind (dit, element space) and the long one (dah, split)
    bool longKind = false;       // a dah; between marks, a character space: the character splits here
    bool fixed = false;          // an outlier mark: a dah, not to be doubted
};

// The pieces a reading of the marks makes: one, or several where it splits.
struct Decoder::Piece {
    std::string pattern;
    bool outlier = false;
    std::optional<std::uint8_t> character;
};

struct Decoder::Reading {
    std::vector<Choice> choices;  // the marks, then the spaces between them
    std::vector<Piece> pieces;
};

std::pair<double, double> Decoder::characterLengths(double outlierMs) const
{
    // The sender's measured dit and dah, drawn toward what the character itself shows (its two kinds of mark,
    // or the spaces between its marks), so that a change of speed is followed from its first character.
    double dit = ditMs_;
    double dah = dahMs_;
    std::vector<double> sorted;
    for (const Mark& m : marks_) {
        if (m.lengthMs <= outlierMs)
            sorted.push_back(m.lengthMs);
    }
    std::sort(sorted.begin(), sorted.end());
    if (sorted.size() >= 2 && sorted.back() >= kBothKindsRatio * sorted.front()) {
        const auto split = static_cast<std::ptrdiff_t>(widestRatio(sorted).first);
        dit = std::sqrt(dit * median({sorted.begin(), sorted.begin() + split}));
        dah = std::sqrt(dah * median({sorted.begin() + split, sorted.end()}));
    } else if (!innerSpaces_.empty()) {
        const double scale = std::sqrt(median(innerSpaces_) / elementSpaceUnits_ / ditMs_);
        dit *= scale;
        dah *= scale;
    }
    return {dit, dah};
}

std::vector<Decoder::Piece> Decoder::piecesOf(const std::vector<Choice>& choices) const
{
    const std::size_t n = marks_.size();
    std::vector<Piece> pieces(1);
    for (std::size_t i = 0; i < n; ++i) {
        pieces.back().pattern += choices[i].longKind ? '-' : '.';
        pieces.back().outlier = pieces.back().outlier || choices[i].fixed;
        if (i + 1 < n && choices[n + i].longKind)
            pieces.emplace_back();
    }
    for (Piece& p : pieces)
        p.character = p.outlier ? std::nullopt : CharacterForPattern(p.pattern);
    return pieces;
}

Decoder::Reading Decoder::readCharacter(double outlierMs) const
{
    const auto [dit, dah] = characterLengths(outlierMs);
    const double elementSpace = elementSpaceUnits_ * dit;
    const double characterSpace = characterSpaceUnits_ * dit;
    // A pattern that is no character costs kUnknownCost more. The cheapest reading over the most doubtful
    // choices wins: plain keying reads as the lengths say, while a character space keyed short, or a dah keyed
    // short, is read as meant where the plain reading makes no character.
    const auto sq = [](double x) { return x * x; };
    std::vector<Choice> choices;
    for (const Mark& m : marks_) {
        Choice c{{sq(std::log(m.lengthMs / dit)), sq(std::log(m.lengthMs / dah))}};
        c.fixed = m.lengthMs > outlierMs;
        c.longKind = c.fixed || c.cost[1] < c.cost[0];
        choices.push_back(c);
    }
    for (double space : innerSpaces_) {
        Choice c{{sq(std::log(space / elementSpace)), sq(std::log(space / characterSpace))}};
        c.longKind = c.cost[1] < c.cost[0];
        choices.push_back(c);
    }
    std::vector<std::size_t> doubtful;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (!choices[i].fixed)
            doubtful.push_back(i);
    }
    std::stable_sort(doubtful.begin(), doubtful.end(), [&choices](std::size_t a, std::size_t b) {
        return std::abs(choices[a].cost[0] - choices[a].cost[1]) < std::abs(choices[b].cost[0] - choices[b].cost[1]);
    });
    doubtful.resize(std::min(doubtful.size(), kDoubtfulChoices));

    Reading best{choices, {}};
    double bestCost = 0.0;
    for (std::size_t flips = 0; flips < (std::size_t{1} << doubtful.size()); ++flips) {
        std::vector<Choice> c = choices;
        for (std::size_t k = 0; k < doubtful.size(); ++k) {
            if ((flips >> k) & 1U)
                c[doubtful[k]].longKind = !c[doubtful[k]].longKind;
        }
        double cost = 0.0;
        for (const Choice& choice : c)
            cost += choice.cost[choice.longKind ? 1 : 0];
        std::vector<Piece> pieces = piecesOf(c);
        for (const Piece& p : pieces)
            cost += p.character ? 0.0 : kUnknownCost;
        if (flips == 0 || cost < bestCost) {
            bestCost = cost;
            best = {std::move(c), std::move(pieces)};
        }
    }
    return best;
}

void Decoder::follow(const Reading& reading)
{
    // From characters read as characters only: garbage teaches nothing.
    const std::size_t n = marks_.size();
    std::vector<double> dits;
    std::vector<double> dahs;
    std::vector<double> spaces;
    std::size_t piece = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const bool known = reading.pieces[piece].character.has_value();
        if (known && !reading.choices[i].fixed)
            (reading.choices[i].longKind ? dahs : dits).push_back(marks_[i].lengthMs);
        if (i + 1 < n) {
            if (reading.choices[n + i].longKind)
                ++piece;
            else if (known)
                spaces.push_back(innerSpaces_[i]);
        }
    }
    const bool bothKinds = !dits.empty() && !dahs.empty();
    if (!dits.empty()) {
        ditMs_ += kMarkFollow * (median(dits) - ditMs_);
        if (!bothKinds && (dahMs_ < kMinDahRatio * ditMs_ || dahMs_ > kMaxDahRatio * ditMs_))
            dahMs_ = kIdealDahRatio * ditMs_;
    }
    if (!dahs.empty()) {
        dahMs_ += kMarkFollow * (median(dahs) - dahMs_);
        if (!bothKinds && (dahMs_ < kMinDahRatio * ditMs_ || dahMs_ > kMaxDahRatio * ditMs_))
            ditMs_ = dahMs_ / kIdealDahRatio;
    }
    dahMs_ = std::clamp(dahMs_, kMinDahRatio * ditMs_, kMaxDahRatio * ditMs_);
    if (!spaces.empty()) {
        const double units = std::clamp(median(spaces) / ditMs_, 0.3, 3.0);
        elementSpaceUnits_ += kSpaceFollow * (units - elementSpaceUnits_);
        characterSpaceUnits_ = std::max(characterSpaceUnits_, kMinCharacterSpaceRatio * elementSpaceUnits_);
    }
}

void Decoder::record(const Reading& reading)
{
    const std::size_t n = marks_.size();
    std::size_t piece = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Mark& m = marks_[i];
        const bool unknown = !reading.pieces[piece].character;
        elements_.push_back({reading.choices[i].longKind ? ElementKind::Dah : ElementKind::Dit, m.startMs, m.lengthMs,
                             ditMs_, reading.choices[i].fixed || unknown});
        if (i + 1 < n) {
            const bool split = reading.choices[n + i].longKind;
            elements_.push_back({split ? ElementKind::CharacterSpace : ElementKind::ElementSpace,
                                 m.startMs + m.lengthMs, innerSpaces_[i], ditMs_, !split && unknown});
            if (split)
                ++piece;  // not learnt from: it was keyed shorter than the sender's character spaces
        }
    }
}

void Decoder::endCharacter()
{
    characterOpen_ = false;
    if (marks_.empty())
        return;
    const Reading reading = readCharacter(std::max(kOutlierDahs * dahMs_, kOutlierDits * ditMs_));
    follow(reading);
    record(reading);
    marks_.clear();
    innerSpaces_.clear();
    wordSpaceDue_ = true;
    for (const Piece& p : reading.pieces) {
        if (p.character)
            append(std::string(1, static_cast<char>(*p.character)));
        else
            append(std::string(1, kUnknownOpen) + p.pattern + kUnknownClose);
    }
}

void Decoder::clearText()
{
    text_.clear();
    elements_.clear();
    // What is keyed next starts afresh: the pause before it (an echo drill's prompt sounding) is no space of
    // the sender's, and must not teach the spacing; a character left half keyed is dropped with the text.
    marks_.clear();
    innerSpaces_.clear();
    acquiring_.clear();
    characterOpen_ = false;
    wordSpaceDue_ = false;
    wordGap_ = false;
    started_ = false;
}

void Decoder::reset()
{
    const auto listener = std::move(listener_);
    *this = Decoder();
    listener_ = listener;
}

}  // namespace tavo::sending
