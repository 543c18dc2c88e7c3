/*
 * Measures a learner's keying from the decoder's judged elements and writes advice about it.
 * AnalyseFist first finds a unit dit length as a median, then each character's own speed.
 * MeasureElements then takes each kind's count, mean, spread and histogram in that unit,
 * SpeedVariation turns the characters' speeds into a steadiness figure, and Advise ranks what is
 * off the ideal. Each later step reads unitMs, idealUnits or the means that earlier steps filled
 * in, so the order matters. Elements marked as outliers are left out of every figure.
 */
#include "sending/FistAnalysis.h"

#include "records/Median.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tavo::sending {

namespace {

// Both tables are indexed by ElementKind: dit, dah, element space, character space, word space.
constexpr std::array<double, kElementKinds> kIdealUnits{1.0, 3.0, 1.0, 3.0, 7.0};
constexpr std::array<const char*, kElementKinds> kPluralNames{"dits", "dahs", "spaces between elements",
                                                              "character spaces", "word spaces"};
// [%] A speed that varies by more than this from character to character is mentioned.
constexpr double kSteadySpeedPercent = 10.0;

std::size_t index(ElementKind kind) { return static_cast<std::size_t>(kind); }

// Relies on ElementKind placing Dit, Dah and ElementSpace first. These are the elements inside a
// character, and any later kind ends one.
bool isMarkOrElementSpace(ElementKind kind) { return kind <= ElementKind::ElementSpace; }

std::string format(const char* pattern, double a, double b = 0.0)
{
    std::array<char, 160> buffer{};
    // Text longer than the buffer is cut at 159 characters. Patterns with one figure ignore b.
    std::snprintf(buffer.data(), buffer.size(), pattern, a, b);
    return buffer.data();
}

// [dit lengths] Each character's own speed: its marks and element spaces over their ideal units.
std::vector<double> CharacterUnits(std::span<const KeyedElement> elements)
{
    std::vector<double> characterUnits;
    double characterMs = 0.0;
    double characterIdeal = 0.0;
    const auto endCharacter = [&] {
        if (characterIdeal > 0.0)
            characterUnits.push_back(characterMs / characterIdeal);
        characterMs = 0.0;
        characterIdeal = 0.0;
    };
    for (const KeyedElement& e : elements) {
        if (isMarkOrElementSpace(e.kind)) {
            if (!e.outlier) {
                characterMs += e.lengthMs;
                characterIdeal += kIdealUnits[index(e.kind)];
            }
        } else {
            endCharacter();
        }
    }
    endCharacter();
    return characterUnits;
}

// Each kind's count, mean, spread and histogram in units of report.unitMs, and the ratios between them.
void MeasureElements(std::span<const KeyedElement> elements, FistReport& report)
{
    std::array<double, kElementKinds> sum{};
    std::array<double, kElementKinds> sumSquares{};
    for (const KeyedElement& e : elements) {
        if (e.outlier)
            continue;
        // Each kind's lengths are taken in units of the median dit. For example, 3.1 units fall in
        // bin 12 (3.1 / 0.25), and anything from 12 units up lands in the last bin.
        const double units = e.lengthMs / report.unitMs;
        ElementFigures& f = report.elements[index(e.kind)];
        ++f.count;
        sum[index(e.kind)] += units;
        sumSquares[index(e.kind)] += units * units;
        const auto bin = static_cast<std::size_t>(std::max(0.0, units / kBinUnits));
        ++f.histogram[std::min(bin, kBins - 1)];
    }
    for (std::size_t k = 0; k < kElementKinds; ++k) {
        ElementFigures& f = report.elements[k];
        if (f.count == 0)
            continue;
        f.meanUnits = sum[k] / f.count;
        // This is the population standard deviation, E[x²] − mean². It is clamped at zero so that
        // rounding cannot put a negative under the root.
        f.spreadUnits = std::sqrt(std::max(0.0, sumSquares[k] / f.count - f.meanUnits * f.meanUnits));
    }
    const auto mean = [&report](ElementKind kind) { return report.elements[index(kind)].meanUnits; };
    const double dit = mean(ElementKind::Dit);
    // Without dits, the dah and element space ratios stay 0. Character and word spaces are already
    // in units of the dit, so their means are their ratios.
    if (dit > 0.0) {
        report.dahDitRatio = mean(ElementKind::Dah) / dit;
        report.elementSpaceRatio = mean(ElementKind::ElementSpace) / dit;
    }
    report.characterSpaceRatio = mean(ElementKind::CharacterSpace);
    report.wordSpaceRatio = mean(ElementKind::WordSpace);
}

// [%] The standard deviation of the characters' own speeds over their mean; 0 for fewer than two.
double SpeedVariation(const std::vector<double>& characterUnits)
{
    if (characterUnits.size() < 2)
        return 0.0;
    double s = 0.0;
    double s2 = 0.0;
    for (double u : characterUnits) {
        // Each character's milliseconds per unit becomes a PARIS speed before the spread is taken.
        // At 60 and 80 ms the speeds are 20 and 15 wpm, with a mean of 17.5 and a deviation of
        // 2.5, so 14.3 %.
        const double speed = 1200.0 / u;
        s += speed;
        s2 += speed * speed;
    }
    const double n = static_cast<double>(characterUnits.size());
    const double m = s / n;
    return 100.0 * std::sqrt(std::max(0.0, s2 / n - m * m)) / m;
}

void Advise(FistReport& report)
{
    // Below the minimum, this one sentence is the only advice and no figure is judged.
    if (report.characters < kMinCharacters) {
        report.advice.emplace_back(format("Send at least %.0f characters to have your fist measured.", kMinCharacters));
        return;
    }
    // Each figure off its ideal by more than the tolerance, the furthest first.
    struct Finding {
        double off;  // [%]
        std::string text;
    };
    std::vector<Finding> findings;
    for (std::size_t k = 0; k < kElementKinds; ++k) {
        const ElementFigures& f = report.elements[k];
        if (f.count == 0)
            continue;
        // A dah mean of 3.6 against an ideal of 3 is +20 %, past the 15 % tolerance, so it reads
        // "Your dahs are long: 3.6 dit lengths instead of 3.".
        const double off = 100.0 * (f.meanUnits - f.idealUnits) / f.idealUnits;
        if (std::abs(off) <= kAdviceTolerancePercent)
            continue;
        findings.push_back({std::abs(off), std::string("Your ") + kPluralNames[k] +
                                               (off < 0 ? " are short: " : " are long: ") +
                                               format("%.1f dit lengths instead of %.0f.", f.meanUnits, f.idealUnits)});
    }
    if (report.speedVariation > kSteadySpeedPercent)
        findings.push_back({report.speedVariation,
                            format("Your speed varies by %.0f %% from character to character: keep an even rhythm.",
                                   report.speedVariation)});
    // The sort is stable and furthest off first. On equal distances the element findings keep
    // their kind order, and the speed finding comes after them.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.off > b.off; });
    for (Finding& f : findings)
        report.advice.push_back(std::move(f.text));
    if (report.advice.empty())
        report.advice.emplace_back("Your timing is even and close to the ideal.");
}

}  // namespace

FistReport AnalyseFist(std::span<const KeyedElement> elements)
{
    FistReport report;
    // The ideals are filled in even when the function returns early, so the plot can still draw
    // its ideal lines.
    for (std::size_t k = 0; k < kElementKinds; ++k)
        report.elements[k].idealUnits = kIdealUnits[k];
    // The unit: the median of every mark's and element space's length over its ideal, so that one fault (long
    // dahs, clipped spaces) is measured against the rest of the fist and does not shift every other figure.
    std::vector<double> perUnit;
    // Taking the median keeps one fault from setting the unit. With dits and spaces of 60 ms and
    // dahs of 240 ms, the per-unit values are 60, 60 and 80, so the median is 60: the dahs read as
    // 4 units and are advised as long.
    for (const KeyedElement& e : elements) {
        if (!e.outlier && isMarkOrElementSpace(e.kind))
            perUnit.push_back(e.lengthMs / kIdealUnits[index(e.kind)]);
    }
    const std::vector<double> characterUnits = CharacterUnits(elements);
    // Characters are counted only from unskipped marks and element spaces, the same elements that
    // feed perUnit. With no unit, the count is therefore 0 as well.
    report.characters = static_cast<int>(characterUnits.size());
    const std::optional<double> unit = records::Median(std::move(perUnit));
    if (!unit) {
        // Returns with unitMs, the speeds and every element figure still 0.
        report.advice.emplace_back("Send a few characters to have your fist measured.");
        return report;
    }
    report.unitMs = *unit;
    report.speedWpm = ProgramWpm(report.unitMs);
    report.parisWpm = ParisWpm(report.unitMs);
    MeasureElements(elements, report);
    report.speedVariation = SpeedVariation(characterUnits);
    Advise(report);
    return report;
}

}  // namespace tavo::sending
