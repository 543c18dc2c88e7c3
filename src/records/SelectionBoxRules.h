#pragma once

#include "records/CharacterSelection.h"
#include "records/SelectionControls.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// What the boxes of the Custom Selection and Barred Characters dialogs do to the selection record. The dialogs
// run these rules from their click handlers, and RecordSelectionBoxes runs them with no window at all, so an
// options file read by a command without a display sets the boxes exactly as the dialogs would.

namespace tavo::records {

// The code that custom box `index` (0..62, the dialog's order) stands for in CustomSet: letters lower case,
// the paragraph sign as ParagraphCode, prosigns as their ProsignCode.
std::uint8_t CustomBoxCode(int index);
// The custom box standing for a CustomSet code; none for a code no box has.
std::optional<int> CustomBoxIndex(std::uint8_t code);
inline constexpr int kFirstProsignBox = 52;  // DN; the 52 boxes before it are characters

// The upper-case letter that a barred box stands for in BarredSet: R1 and R2 are both 'R', and so on.
char BarredBoxLetter(BarredBox box);
// The other boxes of the box's variant group (R1/R2, S1/S2/S3, V1/V2); none for a box without variants.
std::span<const BarredBox> OtherVariants(BarredBox box);
// The 24 boxes that Select All ticks: each letter once, R, S and V by their first variant.
extern const std::array<BarredBox, 24> kSelectAllBarredBoxes;

// True when `set` holds no code outside the prosigns 1..11 (an empty set included).
bool ProsignsOnly(const CharSet& set);

// A click on custom box `index`, which now shows `ticked`: its code joins CustomSet and the custom selection
// is in effect; cleared, the code leaves the set and CustomSelected stays as it was until the dialog commits.
void CustomBoxClick(CharacterSelection& selection, int index, bool ticked);
// A click on barred box `box`, which now shows `ticked`. Ticking a variant first clears the other variants of
// its letter through `boxes` (each by its own click), then the box's letter joins BarredSet and barred
// characters are in use; clearing a box removes its letter. `BarredBoxes` follows every box, since the
// barred sender reads the variant boxes from it while text sounds.
void BarredBoxClick(BarredSelectionBoxes& boxes, CharacterSelection& selection, BarredBox box, bool ticked);

// The two dialogs' Select All and Unselect, on the boxes and the record. Unselect also clears the dialog's
// "Generate ... Only" tick and flag.
void SelectAllCustom(CustomSelectionBoxes& boxes, CharacterSelection& selection);
void UnselectCustom(CustomSelectionBoxes& boxes, CharacterSelection& selection);
void SelectAllBarred(BarredSelectionBoxes& boxes, CharacterSelection& selection);
void UnselectBarred(BarredSelectionBoxes& boxes, CharacterSelection& selection);

// The boxes as the record alone holds them, for commands that run without windows: a custom box is ticked
// when its code is in CustomSet, a barred box by `BarredBoxes`; the two "only" ticks are plain flags.
class RecordSelectionBoxes final : public SelectionBoxes {
public:
    explicit RecordSelectionBoxes(CharacterSelection& selection) : selection_(selection) {}

    bool customBox(int index) const override;
    void setCustomBox(int index, bool checked) override;
    bool generateCustomOnlyTicked() const override { return customOnlyTicked_; }
    void setGenerateCustomOnlyTicked(bool ticked) override { customOnlyTicked_ = ticked; }
    bool barredBox(BarredBox box) const override;
    void setBarredBox(BarredBox box, bool checked) override;
    bool generateBarredOnlyTicked() const override { return barredOnlyTicked_; }
    void setGenerateBarredOnlyTicked(bool ticked) override { barredOnlyTicked_ = ticked; }

private:
    CharacterSelection& selection_;
    bool customOnlyTicked_ = false;
    bool barredOnlyTicked_ = false;
};

}  // namespace tavo::records
