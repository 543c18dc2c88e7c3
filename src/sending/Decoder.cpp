#include "sending/Decoder.h"

#include "engine/CharacterSender.h"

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
constexpr std::size_t kLongSpaceWindow = 20;
constexpr double kPauseUnits = 100.0;  // a space longer than this is a pause, not the sender's spacing
// Before the first character the sender's speed is not known: the decoder collects this many marks (or this
// much silence after one) and judges them together.
constexpr std::size_t kAcquireMarks = 6;
constexpr double kAcquireSilenceMs = 2000.0;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0)
        return 0.0;
    return n % 2 == 1 ? values[n / 2] : std::sqrt(values[n / 2 - 1] * values[n / 2]);
}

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

void Decoder::advanceTo(double timeMs)
{
    if (!measured_) {
        if (!acquiring_.empty() && !acquiring_.back().on && timeMs - acquiring_.back().timeMs >= kAcquireSilenceMs) {
            acquire();
            advanceTo(timeMs);
        }
        return;
    }
    if (!started_ || down_ || timeMs < edgeMs_)
        return;
    const double silence = timeMs - edgeMs_;
    if (characterOpen_ && silence >= characterThresholdMs())
        endCharacter();
    if (!characterOpen_ && wordSpaceDue_ && silence >= wordThresholdMs()) {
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
    if (units > kPauseUnits)
        return;
    longSpaces_.push_back(units);
    if (longSpaces_.size() > kLongSpaceWindow)
        longSpaces_.erase(longSpaces_.begin());
    // The sender's character and word spaces: where the latest long spaces fall into two groups about as far
    // apart as character and word spaces are, the groups' medians; else the space follows the kind it was
    // judged as.
    std::vector<double> sorted = longSpaces_;
    std::sort(sorted.begin(), sorted.end());
    double bestScore = 0.0;
    std::optional<std::pair<double, double>> groups;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] / sorted[i - 1] < kMinNeighbourRatio)
            continue;
        const double low = median({sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(i)});
        const double high = median({sorted.begin() + static_cast<std::ptrdiff_t>(i), sorted.end()});
        const double ratio = high / low;
        if (ratio < kMinWordRatio || ratio > kMaxWordRatio)
            continue;
        const double score = std::abs(std::log(ratio / kIdealWordRatio));
        if (!groups || score < bestScore) {
            bestScore = score;
            groups = std::make_pair(low, high);
        }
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
    characterSpaceUnits_ = std::max(characterSpaceUnits_, 1.5 * elementSpaceUnits_);
    wordSpaceUnits_ = std::max(wordSpaceUnits_, kMinWordRatio * characterSpaceUnits_);
}

void Decoder::endCharacter()
{
    characterOpen_ = false;
    if (marks_.empty())
        return;
    const double outlierMs = std::max(kOutlierDahs * dahMs_, kOutlierDits * ditMs_);
    std::vector<double> lengths;
    bool anyOutlier = false;
    for (const Mark& m : marks_) {
        if (m.lengthMs > outlierMs)
            anyOutlier = true;
        else
            lengths.push_back(m.lengthMs);
    }
    // Where a dit ends and a dah begins, for this character.
    double thresholdMs = std::sqrt(ditMs_ * dahMs_);
    bool bothKinds = false;
    std::vector<double> sorted = lengths;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.size() >= 2 && sorted.back() >= kBothKindsRatio * sorted.front()) {
        const std::size_t split = widestRatio(sorted).first;
        thresholdMs = std::sqrt(sorted[split - 1] * sorted[split]);
        bothKinds = true;
    } else if (!sorted.empty() && !innerSpaces_.empty()) {
        // All of one kind: the spaces between them, the sender's dit as they stand now, tell which.
        const double spaceDit = median(innerSpaces_) / elementSpaceUnits_;
        thresholdMs = std::sqrt(dahMs_ / ditMs_) * spaceDit;
    }
    std::string pattern;
    std::vector<double> dits;
    std::vector<double> dahs;
    for (const Mark& m : marks_) {
        const bool dah = m.lengthMs > outlierMs || m.lengthMs >= thresholdMs;
        pattern += dah ? '-' : '.';
        if (m.lengthMs <= outlierMs)
            (dah ? dahs : dits).push_back(m.lengthMs);
    }
    const std::optional<std::uint8_t> character = anyOutlier ? std::nullopt : CharacterForPattern(pattern);

    // Follow the sender, from characters read as characters only: garbage teaches nothing.
    if (character) {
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
        if (!innerSpaces_.empty()) {
            const double units = std::clamp(median(innerSpaces_) / ditMs_, 0.3, 3.0);
            elementSpaceUnits_ += kSpaceFollow * (units - elementSpaceUnits_);
            characterSpaceUnits_ = std::max(characterSpaceUnits_, 1.5 * elementSpaceUnits_);
        }
    }

    for (std::size_t i = 0; i < marks_.size(); ++i) {
        const Mark& m = marks_[i];
        elements_.push_back({pattern[i] == '-' ? ElementKind::Dah : ElementKind::Dit, m.startMs, m.lengthMs, ditMs_,
                             m.lengthMs > outlierMs || !character});
        if (i < innerSpaces_.size())
            elements_.push_back(
                {ElementKind::ElementSpace, m.startMs + m.lengthMs, innerSpaces_[i], ditMs_, !character});
    }
    marks_.clear();
    innerSpaces_.clear();
    wordSpaceDue_ = true;
    if (character)
        append(std::string(1, static_cast<char>(*character)));
    else
        append(std::string(1, kUnknownOpen) + pattern + kUnknownClose);
}

void Decoder::clearText()
{
    text_.clear();
    elements_.clear();
}

void Decoder::reset()
{
    const auto listener = std::move(listener_);
    *this = Decoder();
    listener_ = listener;
}

}  // namespace tavo::sending
