/*
 * Tests the Custom Selection dialog: a non-modal, stay-on-top window with a check box and a
 * character panel for each custom box, and a popup menu. SelectionDialogRig provides the custom
 * and barred forms, the selection, the menu items, the fake world and helpers to reactivate the
 * form or leave it in every way without OK. Ticking a box writes into selection.CustomSet and the
 * menu marks at once. OK settles CustomSelected and CustomProsignsOnly from the ticked boxes.
 * Leaving without OK restores the state snapshotted at the latest activation. ProposeBoxes opens
 * the dialog with a given set ticked and explains when File > New would not draw from it.
 */
#include "SelectionTestDoubles.h"

#include "records/SelectionBoxRules.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavo::selection {

using records::BoxA;
using records::CharacterSelection;
using records::CodeGenerationChecks;
using records::CodeGenerationItem;
using records::CustomBoxCode;
using records::CustomBoxIndex;
using records::CustomSelectionBoxes;
using records::ParagraphCode;
using records::ProsignAL;
using records::ProsignAR;
using records::ProsignAS;
using records::ProsignBT;
using records::ProsignCL;
using records::ProsignDN;
using records::ProsignHH;
using records::ProsignKA;
using records::ProsignKN;
using records::ProsignSK;
using records::ProsignSN;

namespace {

struct CustomSelectFixture : ::testing::Test, SelectionDialogRig {
    TCustomSelectForm& f = custom;
    QCheckBox* box(std::uint8_t code) { return f.CustomChkBox[static_cast<std::size_t>(*CustomBoxIndex(code))]; }
    // Reads the form's boxes in index order and turns each ticked one back into its code, so
    // expected vectors must follow table order, e.g. {'q', 'y', '?'}.
    std::vector<std::uint8_t> ticked() const
    {
        std::vector<std::uint8_t> codes;
        for (int i = 0; i < CustomSelectionBoxes::kCustomBoxCount; ++i)
            if (custom.customBox(i))
                codes.push_back(CustomBoxCode(i));
        return codes;
    }
};

// Box 0 is named for 'A', box 49 is the paragraph panel showing a pilcrow, panel 8 keeps the
// table's name BarJPanel, and 52 and 62 are the first and last prosigns. The position checks
// compare mapped corners: 1 and 7 share a row, 8 starts a new row under 0, 48 starts a row too,
// and 58 starts a row under 52.
TEST_F(CustomSelectFixture, LaysOutTheCharactersAndProsignsInTheTablesOrder)
{
    f.Open();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Standard - Custom Selection");
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(f.isModal());
    EXPECT_FALSE(f.DotDashPanel->isVisible());
    EXPECT_EQ(f.CustomChkBox[0]->objectName(), "CustomChkBoxA");
    EXPECT_EQ(f.CustomChkBox[49]->objectName(), "CustomChkBoxPar");
    EXPECT_EQ(f.Panel[49]->text(), QString(QChar(0x00B6)));
    EXPECT_EQ(f.Panel[8]->objectName(), "BarJPanel") << "the panel names are the table's";
    EXPECT_EQ(f.Panel[52]->text(), "<DN>");
    EXPECT_EQ(f.Panel[62]->text(), "<HH>");
    for (QCheckBox* b : f.CustomChkBox) {
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_FALSE(b->isChecked());
    }
    // Seven rows of eight characters, then the prosigns in rows of six and five.
    const auto at = [&](int index) { return f.Panel[static_cast<std::size_t>(index)]->mapTo(&f, QPoint(0, 0)); };
    EXPECT_EQ(at(1).y(), at(7).y());
    EXPECT_LT(at(0).x(), at(1).x());
    EXPECT_EQ(at(8).x(), at(0).x());
    EXPECT_GT(at(8).y(), at(0).y());
    EXPECT_EQ(at(48).x(), at(0).x()) << "the last row begins with the apostrophe";
    EXPECT_EQ(at(57).y(), at(52).y());
    EXPECT_GT(at(58).y(), at(57).y());
    EXPECT_EQ(at(58).x(), at(52).x());
    // The popup: four items with separators between them.
    QStringList captions;
    // Separators are recorded as "-" so the whole menu, order included, is compared as one list.
    for (QAction* a : f.PopupMenu->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, (QStringList{"&Select All", "-", "&Unselect", "-", "&Generate Custom Characters Only", "-",
                                     "S&ound Off"}));
    EXPECT_FALSE(f.SoundOff2->isChecked());
}

// Letters, digits and punctuation by the code table, prosigns as their two letters' patterns run together.
TEST_F(CustomSelectFixture, PanelPatterns)
{
    // Prosigns join their two letters' patterns: AR is ".-" then ".-." giving ".-.-.", SK is "..."
    // then "-.-" giving "...-.-", and HH is eight dots.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {'a', ".-"},           {'k', "-.-"},          {'0', "-----"},
        {'"', ".-..-."},       {'$', "...-..-"},      {ParagraphCode, ".-.-.."},
        {'+', ".-.-."},        {ProsignDN, "-..-."},  {ProsignAR, ".-.-."},
        {ProsignSK, "...-.-"}, {ProsignBT, "-...-"},  {ProsignCL, "-.-..-.."},
        {ProsignKN, "-.--."},  {ProsignAS, ".-..."},  {ProsignSN, "...-."},
        {ProsignKA, "-.-.-"},  {ProsignAL, ".-.-.."}, {ProsignHH, "........"}};
    for (const auto& [code, pattern] : cases)
        EXPECT_EQ(TCustomSelectForm::PanelPattern(*CustomBoxIndex(code)), pattern) << int(code);
    // Every box index must have a pattern; an empty one would leave its panel blank.
    for (int i = 0; i < CustomSelectionBoxes::kCustomBoxCount; ++i)
        EXPECT_FALSE(TCustomSelectForm::PanelPattern(i).empty()) << i;
    // PatternText draws each dot as a middle dot (U+00B7) and leaves dashes as they are.
    EXPECT_EQ(SelectionDialog::PatternText("-.-"), QString("-") + QChar(0x00B7) + "-");
}

// A tick sets CustomSet, CustomSelected and the custom mark at once. Clearing the last box empties
// the set, but CustomSelected stays 1 until OK works it out from the empty set as 0 and the group
// mark returns.
TEST_F(CustomSelectFixture, ABoxTickedAndClearedBeforeOk)
{
    f.Open();
    box('a')->click();
    EXPECT_TRUE(selection.CustomSet.test('a'));
    EXPECT_EQ(selection.CustomSelected, 1) << "at once, before OK";
    EXPECT_EQ(items.marks(), (CodeGenerationChecks{false, true, false})) << "the marks follow at once";

    box('a')->click();
    EXPECT_TRUE(selection.CustomSet.none());
    EXPECT_EQ(selection.CustomSelected, 1) << "until OK";

    f.OKBitBtn->click();
    EXPECT_EQ(selection.CustomSelected, 0) << "generation goes back to the group selection";
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(items.marks(), (CodeGenerationChecks{true, false, false}));
    EXPECT_TRUE(world.boxes.shown.empty());
}

// OK sets CustomSelected to 1 when any box is ticked, and CustomProsignsOnly to 1 when no ticked
// box is a character, the empty set included. The paragraph counts as a character.
TEST_F(CustomSelectFixture, OkDerivesTheFlagsFromTheTickedBoxes)
{
    struct Case {
        std::vector<std::uint8_t> codes;
        std::uint8_t customSelected;
        std::uint8_t prosignsOnly;
    };
    const Case cases[] = {
        {{}, 0, 1},
        {{ProsignAR}, 1, 1},
        {{ProsignAR, ProsignSK}, 1, 1},
        {{'k', ProsignAR}, 1, 0},
        {{ParagraphCode}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes.size());
        f.Open();
        // Unselect clears the boxes committed by the previous case before this case ticks its own.
        f.Unselect2->trigger();
        for (std::uint8_t code : c.codes)
            box(code)->click();
        // Return on the form acts as OK, as in the Group Selection dialog.
        QTest::keyClick(&f, Qt::Key_Return);  // Enter is OK
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(selection.CustomSelected, c.customSelected);
        EXPECT_EQ(selection.CustomProsignsOnly, c.prosignsOnly);
        EXPECT_EQ(ticked(), c.codes);
    }
}

// Each way of leaving without OK returns boxes and flags to the latest activation.
TEST_F(CustomSelectFixture, CancelReturnsToTheSnapshot)
{
    // Each edit is applied before each way out, and the callback checks that the committed state
    // below comes back every time.
    const std::vector<NamedAction> edits = {
        {"Select All", [&] { f.SelectAll2->trigger(); }},
        {"Unselect", [&] { f.Unselect2->trigger(); }},
        {"boxes and the only item",
         [&] {
             box('k')->click();
             box(ProsignAR)->click();
             f.GenerateCustomCharactersOnly->trigger();
         }},
    };
    // Committed: 'k' and 'm' with Generate Custom Characters Only.
    f.Open();
    box('k')->click();
    box('m')->click();
    f.GenerateCustomCharactersOnly->trigger();
    // Committing with OK makes this the state that the next activation snapshots.
    f.OKBitBtn->click();
    ASSERT_EQ(selection.CustomOnly, 1);

    ExpectEveryWayOutRestores(f, edits, selection, items, [&] {
        EXPECT_EQ(ticked(), (std::vector<std::uint8_t>{'k', 'm'}));
        EXPECT_TRUE(f.GenerateCustomCharactersOnly->isChecked());
    });
}

// Select All ticks all 63 boxes. Generate Custom Characters Only sets CustomOnly without waiting
// for OK. Unselect clears the boxes, both flags, the popup item's check and the main window's
// custom mark.
TEST_F(CustomSelectFixture, UnselectClearsEverythingAndTheMainWindowsMark)
{
    f.Open();
    f.SelectAll2->trigger();
    EXPECT_EQ(selection.CustomSet.count(), 63u);
    EXPECT_EQ(selection.CustomSelected, 1);
    f.GenerateCustomCharactersOnly->trigger();
    EXPECT_EQ(selection.CustomOnly, 1) << "at once";
    EXPECT_TRUE(items.itemChecked(CodeGenerationItem::CustomSelection));

    f.Unselect2->trigger();
    EXPECT_TRUE(ticked().empty());
    EXPECT_TRUE(selection.CustomSet.none());
    EXPECT_EQ(selection.CustomSelected + selection.CustomOnly, 0);
    EXPECT_FALSE(f.GenerateCustomCharactersOnly->isChecked());
    EXPECT_FALSE(items.itemChecked(CodeGenerationItem::CustomSelection));
}

// Reactivating the form snapshots the tick on 'e', so Cancel returns to a state that still has it.
TEST_F(CustomSelectFixture, ComingBackToTheDialogTakesANewSnapshot)
{
    f.Open();
    box('e')->click();
    reactivate(f);  // to the main window and back
    f.CancelBitBtn->click();
    EXPECT_TRUE(selection.CustomSet.test('e'));
    EXPECT_TRUE(box('e')->isChecked());
    EXPECT_EQ(selection.CustomSelected, 1);
}

// Opening works out CustomProsignsOnly from the boxes: with only KN ticked it becomes 1 even
// though it was stored as 0. The popup item shows the stored CustomOnly.
TEST_F(CustomSelectFixture, ActivationComputesProsignsOnlyAndShowsTheOnlyFlag)
{
    selection.CustomOnly = 1;
    both.setCustomBox(*CustomBoxIndex(ProsignKN), true);
    selection.CustomProsignsOnly = 0;
    f.Open();
    EXPECT_EQ(selection.CustomProsignsOnly, 1);
    EXPECT_TRUE(f.GenerateCustomCharactersOnly->isChecked());
}

// A proposal replaces the user's own ticks with exactly the proposed codes that have a box, sets
// CustomSelected and the custom mark, and shows no notice while New draws from the custom set. Any
// way out without OK restores the user's own selection.
TEST_F(CustomSelectFixture, AProposalTicksExactlyItsBoxesAndCancelTakesItBack)
{
    both.setCustomBox(*CustomBoxIndex('e'), true);  // the user's own, from the options file
    both.setCustomBox(*CustomBoxIndex('q'), true);
    const CharacterSelection own = selection;
    const std::uint8_t weak[] = {'q', 'y', '?', 'A'};  // 'A' has no box: letters are held lower case
    f.ProposeBoxes(weak);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(ticked(), (std::vector<std::uint8_t>{'q', 'y', '?'}));
    EXPECT_EQ(selection.CustomSelected, 1);
    EXPECT_TRUE(items.itemChecked(CodeGenerationItem::CustomSelection));
    EXPECT_TRUE(world.boxes.shown.empty()) << "New draws from the custom set: nothing to say";

    // WaysOutWithoutOk yields a name and an action for each way of leaving without OK.
    for (const auto& [name, leave] : WaysOutWithoutOk(f)) {
        SCOPED_TRACE(name);
        f.ProposeBoxes(weak);
        // Even after reactivation the snapshot stays the one taken before the proposal, so the way
        // out restores 'e' and 'q' and not the proposed boxes.
        reactivate(f);  // to the main window and back: the snapshot stays the one from before the proposal
        leave();
        EXPECT_EQ(selection, own);
        EXPECT_EQ(ticked(), (std::vector<std::uint8_t>{'e', 'q'}));
    }
    // Once the proposal is over, activations take the snapshot again, as always.
    f.Open();
    box('z')->click();
    reactivate(f);
    f.CancelBitBtn->click();
    EXPECT_TRUE(selection.CustomSet.test('z'));
}

// Where File > New would not draw from the custom set, the proposal says why. Over "Generate Barred
// Characters Only" it ticks "Generate Custom Characters Only" too, which OK makes the generation's rule;
// Cancel takes both back.
TEST_F(CustomSelectFixture, AProposalThatNewWouldIgnoreSaysWhy)
{
    // Barred Characters Only is set up through the barred dialog. The custom form is then opened
    // and cancelled so that its derived flags are settled before the state is recorded as own.
    const std::uint8_t weak[] = {'m', 'q'};
    barred.Open();
    barred.BCCheckBox[BoxA]->click();
    barred.GenerateBarredCharactersOnly->trigger();
    barred.OKBitBtn->click();
    f.Open();  // the custom flags as the dialog works them out
    f.CancelBitBtn->click();
    const CharacterSelection own = selection;
    const CodeGenerationChecks ownMarks = items.marks();

    f.ProposeBoxes(weak);
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "information");
    EXPECT_EQ(world.boxes.shown[0].text, TCustomSelectForm::kProposedOverBarredOnly);
    EXPECT_TRUE(f.GenerateCustomCharactersOnly->isChecked());
    // The proposal sets CustomOnly at once, which is why Cancel must also take back the marks and
    // the popup check.
    EXPECT_EQ(selection.CustomOnly, 1);
    f.CancelBitBtn->click();
    EXPECT_EQ(selection, own);
    EXPECT_EQ(items.marks(), ownMarks);
    EXPECT_FALSE(f.GenerateCustomCharactersOnly->isChecked());

    // Taken with OK: the barred characters give way.
    world.boxes.shown.clear();
    f.ProposeBoxes(weak);
    f.OKBitBtn->click();
    EXPECT_FALSE(f.isVisible());
    // Committing the proposal clears Barred Characters Only, so the barred dialog's item is
    // unchecked and only the custom mark remains; the one box shown is still the proposal's
    // notice.
    EXPECT_EQ(selection.BarredOnly, 0);
    EXPECT_FALSE(barred.GenerateBarredCharactersOnly->isChecked());
    EXPECT_EQ(items.marks(), (CodeGenerationChecks{false, true, false}));
    ASSERT_EQ(world.boxes.shown.size(), 1u) << "only the notice at the proposal";

    // Taken with OK after the user cleared "Generate Custom Characters Only": New still ignores it, and says so.
    barred.Open();
    // Triggering the item again turns Barred Characters Only back on, since the previous OK
    // cleared it.
    barred.GenerateBarredCharactersOnly->trigger();
    barred.OKBitBtn->click();
    world.boxes.shown.clear();
    f.ProposeBoxes(weak);
    f.GenerateCustomCharactersOnly->trigger();
    f.OKBitBtn->click();
    EXPECT_EQ(selection.BarredOnly, 1);
    // The first box is the notice at the proposal; the second says that the committed proposal is
    // still overruled.
    ASSERT_EQ(world.boxes.shown.size(), 2u);
    EXPECT_EQ(world.boxes.shown[1].text, TCustomSelectForm::kProposalStillBarredOnly);
    // A selection of the user's own is not a proposal: its OK says nothing.
    world.boxes.shown.clear();
    f.Open();
    box('k')->click();
    f.OKBitBtn->click();
    EXPECT_TRUE(world.boxes.shown.empty());

    // "Characters from keyboard": New opens an empty text; the proposal names the Group Selection dialog.
    selection.RandomCharacters = 0;
    // The notice is checked with back() because notices from the earlier steps may still be in the
    // list.
    f.ProposeBoxes(weak);
    ASSERT_FALSE(world.boxes.shown.empty());
    EXPECT_EQ(world.boxes.shown.back().text, TCustomSelectForm::kProposedFromKeyboard);
    f.CancelBitBtn->click();
}

// Help and F1 on a box both ask for topic 58. F1 on the popup items asks for 59, except on
// Generate Custom Characters Only, which asks for nothing; F1 must not trigger the item it is
// pressed on.
TEST_F(CustomSelectFixture, HelpTopics)
{
    f.Open();
    f.HelpBitBtn->click();
    QTest::keyClick(f.CustomChkBox[3], Qt::Key_F1);
    EXPECT_EQ(world.help.topics, (std::vector<int>{58, 58}));

    world.help.topics.clear();
    for (QAction* item : {f.SelectAll2, f.Unselect2, f.GenerateCustomCharactersOnly, f.SoundOff2}) {
        // The popup is shown and an item made active so that F1 applies to that item; it is closed
        // again before the next one.
        f.PopupMenu->popup(f.mapToGlobal(QPoint(10, 10)));
        f.PopupMenu->setActiveAction(item);
        QTest::keyClick(f.PopupMenu, Qt::Key_F1);
        f.PopupMenu->close();
    }
    EXPECT_EQ(world.help.topics, (std::vector<int>{59, 59, 59})) << "Generate Custom Characters Only has none";
    EXPECT_TRUE(selection.CustomSet.none()) << "F1 chose nothing";
    EXPECT_EQ(selection.CustomOnly, 0);
    EXPECT_FALSE(f.SoundOff2->isChecked());
}

}  // namespace
}  // namespace tavo::selection
