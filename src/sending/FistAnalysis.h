#pragma once

#include "sending/Decoder.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace tavo::sending {

// The five kinds of element as the fist analysis counts them, in ElementKind's order.
inline constexpr std::size_t kElementKinds = 5;
// Each histogram's bins: kBinUnits dit lengths wide from 0, the last one taking everything longer.
inline constexpr double kBinUnits = 0.25;
inline constexpr std::size_t kBins = 48;  // up to 12 dit lengths

// The figures of one kind of element, in dit lengths at the measured speed.
struct ElementFigures {
    int count = 0;
    double idealUnits = 0.0;  // 1, 3, 1, 3, 7
    double meanUnits = 0.0;
    double spreadUnits = 0.0;  // standard deviation
    std::array<int, kBins> histogram{};
};

// [wpm x ms] A speed in the program's own measure, the one Code Attributes times the code by: a dit of
// 1025 / speed ms (records::Update_Code_Attributes), so that keying at the code speed set there reads as that
// speed.
inline constexpr double kProgramDitWpmMs = 1025.0;
// [wpm x ms] The same by the PARIS standard most other Morse software counts by: a dit of 1200 / speed ms.
inline constexpr double kParisDitWpmMs = 1200.0;
// [wpm] The speed of a dit of `unitMs` in each measure; 0 for no dit.
inline double ProgramWpm(double unitMs) { return unitMs > 0.0 ? kProgramDitWpmMs / unitMs : 0.0; }
inline double ParisWpm(double unitMs) { return unitMs > 0.0 ? kParisDitWpmMs / unitMs : 0.0; }

// How a fist measures up against ideal timing at its own speed.
struct FistReport {
    int characters = 0;                                    // characters of which the figures were taken
    double unitMs = 0.0;                                   // [ms] the dit length at the measured speed
    double speedWpm = 0.0;                                 // in the program's own measure: ProgramWpm(unitMs)
    double parisWpm = 0.0;                                 // by the PARIS standard: ParisWpm(unitMs)
    std::array<ElementFigures, kElementKinds> elements{};  // indexed by ElementKind
    double dahDitRatio = 0.0;                              // mean dah / mean dit; ideal 3
    double elementSpaceRatio = 0.0;                        // mean element space / mean dit; ideal 1
    double characterSpaceRatio = 0.0;                      // mean character space / unit; ideal 3
    double wordSpaceRatio = 0.0;                           // mean word space / unit; ideal 7
    double speedVariation = 0.0;      // [%] standard deviation of the characters' own speeds over their mean
    std::vector<std::string> advice;  // short sentences, the most important first (Windows-1252)
};

// The fist figures of the judged elements (Decoder::elements()). The unit is the median of every mark's and
// element space's length over its ideal (dits 1, dahs 3, element spaces 1), so a fist whose dahs are all long is
// told so rather than taken as a slower one with short dits and spaces; character and word spaces are measured
// in that unit. Outliers are left out. With fewer than kMinCharacters characters there is too little to judge:
// the advice says so.
inline constexpr int kMinCharacters = 5;
FistReport AnalyseFist(std::span<const KeyedElement> elements);

// [%] How far a figure may be off its ideal before the advice mentions it.
inline constexpr double kAdviceTolerancePercent = 15.0;

}  // namespace tavo::sending
