/*
 * Maps Custom Selection boxes to CustomSet codes and Barred Characters boxes to letters, and
 * applies each click's effect to the CharacterSelection record. Select All and Unselect drive the
 * boxes through the box interfaces, so every changed box runs its click rule. RecordSelectionBoxes
 * reads box state from the record, clicks only on a change, and hands itself back as the boxes, so
 * clearing sibling variants re-enters BarredBoxClick.
 */
#include "records/SelectionBoxRules.h"

#include <algorithm>
#include <cassert>

namespace tavo::records {

namespace {

// The custom boxes' codes in the dialog's order: the letters and digits, then the punctuation row by row,
// then the prosigns in their two rows.
constexpr std::array<std::uint8_t, CustomSelectionBoxes::kCustomBoxCount> kCustomCodes = [] {
    // Filled in the dialog's order: 26 letters, 10 digits, 13 punctuation characters plus
    // ParagraphCode, '_' and '+' (the 16 punctuation boxes), then 11 prosigns, 63 in all, so the
    // prosigns start at index 52.
    std::array<std::uint8_t, CustomSelectionBoxes::kCustomBoxCount> codes{};
    std::size_t i = 0;
    for (char c = 'a'; c <= 'z'; ++c)
        codes[i++] = static_cast<std::uint8_t>(c);
    for (char c = '0'; c <= '9'; ++c)
        codes[i++] = static_cast<std::uint8_t>(c);
    for (char c : {'.', ',', '?', '-', '=', ':', ';', '(', ')', '/', '"', '$', '\''})
        codes[i++] = static_cast<std::uint8_t>(c);
    codes[i++] = ParagraphCode;
    codes[i++] = '_';
    codes[i++] = '+';
    for (std::uint8_t p : {ProsignDN, ProsignAR, ProsignSK, ProsignBT, ProsignCL, ProsignKN, ProsignAS, ProsignSN,
                           ProsignKA, ProsignAL, ProsignHH})
        codes[i++] = p;
    return codes;
}();

// Indexed by BarredBox value, so its order must follow the enum's; the two R, three S and two V
// variant boxes each map to their one letter.
constexpr std::array<char, kBarredBoxCount> kBarredLetters{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'J', 'K',
                                                           'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'R', 'S', 'S',
                                                           'S', 'U', 'V', 'V', 'W', 'X', 'Y', 'Z'};

// Namespace-scope lists, so the spans OtherVariants returns over them stay valid after the call.
constexpr std::array<BarredBox, 1> kNotR1{BoxR2};
constexpr std::array<BarredBox, 1> kNotR2{BoxR1};
constexpr std::array<BarredBox, 2> kNotS1{BoxS2, BoxS3};
constexpr std::array<BarredBox, 2> kNotS2{BoxS1, BoxS3};
constexpr std::array<BarredBox, 2> kNotS3{BoxS1, BoxS2};
constexpr std::array<BarredBox, 1> kNotV1{BoxV2};
constexpr std::array<BarredBox, 1> kNotV2{BoxV1};

std::size_t at(BarredBox box) { return static_cast<std::size_t>(box); }

}  // namespace

const std::array<BarredBox, 24> kSelectAllBarredBoxes{BoxA,  BoxB,  BoxC, BoxD,  BoxE, BoxF, BoxG, BoxH,
                                                      BoxJ,  BoxK,  BoxL, BoxM,  BoxN, BoxO, BoxP, BoxQ,
                                                      BoxR1, BoxS1, BoxU, BoxV1, BoxW, BoxX, BoxY, BoxZ};

std::uint8_t CustomBoxCode(int index)
{
    assert(index >= 0 && index < CustomSelectionBoxes::kCustomBoxCount);
    return kCustomCodes[static_cast<std::size_t>(index)];
}

std::optional<int> CustomBoxIndex(std::uint8_t code)
{
    const auto it = std::find(kCustomCodes.begin(), kCustomCodes.end(), code);
    if (it == kCustomCodes.end())
        return std::nullopt;
    return static_cast<int>(it - kCustomCodes.begin());
}

char BarredBoxLetter(BarredBox box) { return kBarredLetters[at(box)]; }

std::span<const BarredBox> OtherVariants(BarredBox box)
{
    switch (box) {
    case BoxR1: return kNotR1;
    case BoxR2: return kNotR2;
    case BoxS1: return kNotS1;
    case BoxS2: return kNotS2;
    case BoxS3: return kNotS3;
    case BoxV1: return kNotV1;
    case BoxV2: return kNotV2;
    default: return {};
    }
}

bool ProsignsOnly(const CharSet& set)
{
    CharSet others = set;
    // Clearing the prosign codes from a copy leaves only the others, so none() tells whether
    // anything else was set.
    for (std::size_t code = kFirstProsign; code <= kLastProsign; ++code)
        others.reset(code);
    return others.none();
}

void CustomBoxClick(CharacterSelection& selection, int index, bool ticked)
{
    const std::uint8_t code = CustomBoxCode(index);
    if (ticked) {
        selection.CustomSet.set(code);
        selection.CustomSelected = 1;
    } else {
        selection.CustomSet.reset(code);
    }
}

void BarredBoxClick(BarredSelectionBoxes& boxes, CharacterSelection& selection, BarredBox box, bool ticked)
{
    selection.BarredBoxes[at(box)] = ticked ? 1 : 0;
    // Siblings are cleared before the letter is set: ticking S2 while S1 is ticked runs S1's own
    // click, which resets 'S' in BarredSet, and setting 'S' afterwards restores it; the reverse
    // order would leave S2 ticked with 'S' missing.
    if (ticked) {
        for (BarredBox other : OtherVariants(box))
            boxes.setBarredBox(other, false);
    }
    const auto letter = static_cast<std::uint8_t>(BarredBoxLetter(box));
    if (ticked) {
        selection.BarredSet.set(letter);
        selection.BarredSelected = 1;
    } else {
        selection.BarredSet.reset(letter);
    }
}

void SelectAllCustom(CustomSelectionBoxes& boxes, CharacterSelection& selection)
{
    for (int i = 0; i < CustomSelectionBoxes::kCustomBoxCount; ++i)
        boxes.setCustomBox(i, true);
    // Set here too because a box already ticked gets no click, so with every box already ticked
    // nothing else would set it.
    selection.CustomSelected = 1;
}

void UnselectCustom(CustomSelectionBoxes& boxes, CharacterSelection& selection)
{
    for (int i = 0; i < CustomSelectionBoxes::kCustomBoxCount; ++i)
        boxes.setCustomBox(i, false);
    // Unticking clicks leave CustomSelected as it was, so it is cleared here; resetting CustomSet
    // also drops any code no box stands for.
    selection.CustomSelected = 0;
    selection.CustomOnly = 0;
    boxes.setGenerateCustomOnlyTicked(false);
    selection.CustomSet.reset();
}

void SelectAllBarred(BarredSelectionBoxes& boxes, CharacterSelection& selection)
{
    // Ticking R1, S1 and V1 clears R2, S2, S3 and V2 through the variant rule, leaving one ticked
    // variant per letter.
    for (BarredBox box : kSelectAllBarredBoxes)
        boxes.setBarredBox(box, true);
    selection.BarredSelected = 1;
}

void UnselectBarred(BarredSelectionBoxes& boxes, CharacterSelection& selection)
{
    for (int box = 0; box < kBarredBoxCount; ++box)
        boxes.setBarredBox(static_cast<BarredBox>(box), false);
    selection.BarredSelected = 0;
    selection.BarredOnly = 0;
    boxes.setGenerateBarredOnlyTicked(false);
    selection.BarredSet.reset();
}

bool RecordSelectionBoxes::customBox(int index) const { return selection_.CustomSet.test(CustomBoxCode(index)); }

void RecordSelectionBoxes::setCustomBox(int index, bool checked)
{
    if (customBox(index) != checked)
        CustomBoxClick(selection_, index, checked);
}

bool RecordSelectionBoxes::barredBox(BarredBox box) const { return selection_.BarredBoxes[at(box)] != 0; }

void RecordSelectionBoxes::setBarredBox(BarredBox box, bool checked)
{
    // Passes itself as the boxes, so siblings are cleared through this object; those clears
    // untick, which never reaches OtherVariants, so the recursion stops after one level.
    if (barredBox(box) != checked)
        BarredBoxClick(*this, selection_, box, checked);
}

}  // namespace tavo::records
