/*
 * Drives the barred-characters dialog TBarChrFrm through clicks on its check boxes, popup-menu
 * items, OK and Cancel, and the F1 key. Box clicks write straight into the shared
 * CharacterSelection and the code-generation marks. OK settles BarredSelected, the character mode
 * and the menu item, and any other way out returns the dialog to what it held at its latest Open.
 * The fixture reads the ticked boxes and BarredSet back as strings so the expectations can be
 * compared directly.
 */
#include "SelectionTestDoubles.h"

#include "engine/CharacterSender.h"
#include "records/SelectionBoxRules.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavo::selection {

using records::BarredBox;
using records::BoxA;
using records::BoxG;
using records::BoxH;
using records::BoxK;
using records::BoxR1;
using records::BoxR2;
using records::BoxS1;
using records::BoxS2;
using records::BoxS3;
using records::BoxU;
using records::BoxV1;
using records::BoxV2;
using records::BoxZ;
using records::CodeGenerationChecks;
using records::CodeGenerationItem;

namespace {

struct BarredFixture : ::testing::Test, SelectionDialogRig {
    TBarChrFrm& f = barred;
    // Boxes are indexed by BarredBox, in the same order as the panels.
    QCheckBox* box(BarredBox b) { return f.BCCheckBox[static_cast<std::size_t>(b)]; }
    // The ticked boxes by name, e.g. "A R1".
    std::string ticked() const
    {
        std::string out;
        for (QCheckBox* b : barred.BCCheckBox)
            if (b->isChecked())
                out += (out.empty() ? "" : " ") + b->objectName().mid(10).toStdString();
        return out;
    }
    std::string set() const
    {
        std::string out;
        // Only A to Z are read, since barred letters are held in upper case.
        for (char c = 'A'; c <= 'Z'; ++c)
            if (selection.BarredSet.test(static_cast<std::uint8_t>(c)))
                out += c;
        return out;
    }
};

TEST_F(BarredFixture, FourRowsOfSevenLetters)
{
    f.Open();
    EXPECT_EQ(f.windowTitle(), "Barred Characters - Uppercase");
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QString shown;
    for (CharacterPanel* p : f.Panel)
        shown += p->text();
    // One panel per box, so letters with variants appear more than once: RR, SSS and VV.
    EXPECT_EQ(shown, "ABCDEFGHJKLMNOPQRRSSSUVVWXYZ");
    EXPECT_EQ(box(BoxS3)->objectName(), "BCCheckBoxS3");
    EXPECT_EQ(f.Panel[BoxA]->objectName(), "BarAChrPanel");
    EXPECT_EQ(f.Panel[BoxS2]->toolTip(), "S2") << "variants look alike; the hint names them";
    // Positions relative to the form: A and G share the first row, H starts the second row under
    // A, and U starts the last row beside Z.
    const auto at = [&](BarredBox b) { return f.Panel[static_cast<std::size_t>(b)]->mapTo(&f, QPoint(0, 0)); };
    EXPECT_EQ(at(BoxA).y(), at(BoxG).y());
    EXPECT_EQ(at(BoxH).x(), at(BoxA).x());
    EXPECT_GT(at(BoxH).y(), at(BoxA).y());
    EXPECT_EQ(at(BoxU).x(), at(BoxA).x());
    EXPECT_EQ(at(BoxU).y(), at(BoxZ).y());
    EXPECT_EQ(ticked(), "");
    QStringList captions;
    for (QAction* a : f.PopupMenu->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, (QStringList{"&Select All", "-", "&Unselect", "-", "&Generate Barred Characters Only", "-",
                                     "S&ound Off"}));
}

TEST_F(BarredFixture, PanelPatternsAreTheBarredForms)
{
    // Variants of one letter differ only in pattern, which is why their panels carry a hint.
    const std::pair<BarredBox, const char*> cases[] = {
        {BoxA, ".-.-"},    {BoxH, "----"},   {BoxR1, ".-.-."}, {BoxR2, ".-...-"},  {BoxS1, ".-..."},
        {BoxS2, "...---"}, {BoxS3, ".-.--"}, {BoxV1, "...-."}, {BoxV2, "...-..."}, {BoxZ, "--..-"}};
    for (const auto& [b, pattern] : cases)
        EXPECT_EQ(engine::BarredBoxPattern(b), pattern) << b;
}

// Clicks on the boxes as the user makes them.
TEST_F(BarredFixture, TheVariantRuleOnClicks)
{
    f.Open();
    box(BoxR2)->click();
    EXPECT_EQ(selection.BarredSelected, 1) << "at once";
    EXPECT_EQ(items.marks(), (CodeGenerationChecks{true, false, true}));
    box(BoxR1)->click();
    EXPECT_EQ(ticked(), "R1");
    EXPECT_EQ(set(), "R");
    EXPECT_EQ(selection.BarredBoxes[BoxR1], 1);
    EXPECT_EQ(selection.BarredBoxes[BoxR2], 0) << "the sender reads the variant from the record";
    box(BoxR1)->click();
    EXPECT_EQ(ticked(), "");
    EXPECT_EQ(set(), "");
    EXPECT_EQ(selection.BarredSelected, 1) << "until OK";

    // Whatever order the clicks come in, the latest variant ticked wins: S1, then S3, then S2
    // leaves S2, and V2 then V1 leaves V1.
    box(BoxS1)->click();
    box(BoxS3)->click();
    box(BoxS2)->click();
    box(BoxV2)->click();
    box(BoxV1)->click();
    EXPECT_EQ(ticked(), "S2 V1");
    EXPECT_EQ(set(), "SV");
}

TEST_F(BarredFixture, OkSettlesBarredSelectedAndTheCharacterMode)
{
    f.Open();
    box(BoxA)->click();
    EXPECT_EQ(selection.CharacterMode, "Standard") << "only OK and Cancel set the mode";
    f.OKBitBtn->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(set(), "A");
    EXPECT_EQ(selection.BarredSelected, 1);
    EXPECT_EQ(selection.CharacterMode, "BarChrUpperCase");
    EXPECT_TRUE(items.itemChecked(CodeGenerationItem::BarredCharacters));

    // Clicking A again unticks it. OK with nothing ticked lowers BarredSelected, returns the mode
    // to Standard and unchecks the menu item, without any message box.
    f.Open();
    box(BoxA)->click();
    f.OKBitBtn->click();
    EXPECT_EQ(selection.BarredSelected, 0);
    EXPECT_EQ(selection.CharacterMode, "Standard");
    EXPECT_FALSE(items.itemChecked(CodeGenerationItem::BarredCharacters));
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(BarredFixture, SelectAllTicksEachLetterOnce)
{
    f.Open();
    box(BoxR2)->click();
    box(BoxS3)->click();
    f.SelectAll1->trigger();
    EXPECT_EQ(ticked(), "A B C D E F G H J K L M N O P Q R1 S1 U V1 W X Y Z");
    EXPECT_EQ(set(), "ABCDEFGHJKLMNOPQRSUVWXYZ");
    EXPECT_EQ(selection.BarredSelected, 1);
}

// Each way of leaving without OK returns the boxes, the flags and the character mode to the latest activation.
TEST_F(BarredFixture, CancelReturnsToTheSnapshot)
{
    const std::vector<NamedAction> edits = {
        {"Select All", [&] { f.SelectAll1->trigger(); }},
        {"Unselect", [&] { f.Unselect1->trigger(); }},
        {"a variant and the only item",
         [&] {
             box(BoxV1)->click();
             f.GenerateBarredCharactersOnly->trigger();
         }},
    };
    // This committed state is what the next Open takes as its snapshot.
    f.Open();
    box(BoxK)->click();
    box(BoxV2)->click();
    f.GenerateBarredCharactersOnly->trigger();
    f.OKBitBtn->click();
    ASSERT_EQ(selection.BarredOnly, 1);
    ASSERT_EQ(selection.CharacterMode, "BarChrUpperCase");

    ExpectEveryWayOutRestores(f, edits, selection, items, [&] {
        EXPECT_EQ(ticked(), "K V2");
        EXPECT_TRUE(f.GenerateBarredCharactersOnly->isChecked());
    });
}

TEST_F(BarredFixture, UnselectLeavesTheModeToOkOrCancel)
{
    f.Open();
    f.SelectAll1->trigger();
    f.GenerateBarredCharactersOnly->trigger();
    f.OKBitBtn->click();
    f.Open();
    // Unselect clears the boxes, the flags and the menu tick at once, but the mode changes only on
    // OK.
    f.Unselect1->trigger();
    EXPECT_EQ(ticked(), "");
    EXPECT_EQ(set(), "");
    EXPECT_EQ(selection.BarredSelected + selection.BarredOnly, 0);
    EXPECT_FALSE(f.GenerateBarredCharactersOnly->isChecked());
    EXPECT_FALSE(items.itemChecked(CodeGenerationItem::BarredCharacters));
    EXPECT_EQ(selection.CharacterMode, "BarChrUpperCase");
    f.OKBitBtn->click();
    EXPECT_EQ(selection.CharacterMode, "Standard");
}

TEST_F(BarredFixture, HelpTopics)
{
    f.Open();
    f.HelpBitBtn->click();
    QTest::keyClick(&f, Qt::Key_F1);
    for (QAction* item : {f.SelectAll1, f.Unselect1, f.GenerateBarredCharactersOnly, f.SoundOff}) {
        f.PopupMenu->popup(f.mapToGlobal(QPoint(10, 10)));
        f.PopupMenu->setActiveAction(item);
        QTest::keyClick(f.PopupMenu, Qt::Key_F1);
        f.PopupMenu->close();
    }
    // The Help button and F1 on the form give topic 56; F1 on each of the four menu items gives
    // 53.
    EXPECT_EQ(world.help.topics, (std::vector<int>{56, 56, 53, 53, 53, 53}));
}

}  // namespace
}  // namespace tavo::selection
