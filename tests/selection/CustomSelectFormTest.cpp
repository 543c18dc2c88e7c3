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
namespace {

struct CustomSelectFixture : ::testing::Test, SelectionDialogRig {
    TCustomSelectForm& f = custom;
    QCheckBox* box(std::uint8_t code) { return f.CustomChkBox[static_cast<std::size_t>(*CustomBoxIndex(code))]; }
    std::vector<std::uint8_t> ticked() const
    {
        std::vector<std::uint8_t> codes;
        for (int i = 0; i < CustomSelectionBoxes::kCustomBoxCount; ++i)
            if (custom.customBox(i))
                codes.push_back(CustomBoxCode(i));
        return codes;
    }
};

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
    for (QAction* a : f.PopupMenu->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, (QStringList{"&Select All", "-", "&Unselect", "-", "&Generate Custom Characters Only", "-",
                                     "S&ound Off"}));
    EXPECT_FALSE(f.SoundOff2->isChecked());
}

// Letters, digits and punctuation by the code table, prosigns as their two letters' patterns run together.
TEST_F(CustomSelectFixture, PanelPatterns)
{
    const std::pair<std::uint8_t, const char*> cases[] = {
        {'a', ".-"},          {'k', "-.-"},          {'0', "-----"},       {'"', ".-..-."},
        {'$', "...-..-"},     {ParagraphCode, ".-.-.."}, {'+', ".-.-."},   {ProsignDN, "-..-."},
        {ProsignAR, ".-.-."}, {ProsignSK, "...-.-"}, {ProsignBT, "-...-"}, {ProsignCL, "-.-..-.."},
        {ProsignKN, "-.--."}, {ProsignAS, ".-..."},  {ProsignSN, "...-."}, {ProsignKA, "-.-.-"},
        {ProsignAL, ".-.-.."}, {ProsignHH, "........"}};
    for (const auto& [code, pattern] : cases)
        EXPECT_EQ(TCustomSelectForm::PanelPattern(*CustomBoxIndex(code)), pattern) << int(code);
    for (int i = 0; i < CustomSelectionBoxes::kCustomBoxCount; ++i)
        EXPECT_FALSE(TCustomSelectForm::PanelPattern(i).empty()) << i;
    EXPECT_EQ(SelectionDialog::PatternText("-.-"), QString("-") + QChar(0x00B7) + "-");
}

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
        f.Unselect2->trigger();
        for (std::uint8_t code : c.codes)
            box(code)->click();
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
    const std::vector<NamedAction> edits = {
        {"Select All", [&] { f.SelectAll2->trigger(); }},
        {"Unselect", [&] { f.Unselect2->trigger(); }},
        {"boxes and the only item", [&] {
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
    f.OKBitBtn->click();
    ASSERT_EQ(selection.CustomOnly, 1);

    ExpectEveryWayOutRestores(f, edits, selection, items, [&] {
        EXPECT_EQ(ticked(), (std::vector<std::uint8_t>{'k', 'm'}));
        EXPECT_TRUE(f.GenerateCustomCharactersOnly->isChecked());
    });
}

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

TEST_F(CustomSelectFixture, ActivationComputesProsignsOnlyAndShowsTheOnlyFlag)
{
    selection.CustomOnly = 1;
    both.setCustomBox(*CustomBoxIndex(ProsignKN), true);
    selection.CustomProsignsOnly = 0;
    f.Open();
    EXPECT_EQ(selection.CustomProsignsOnly, 1);
    EXPECT_TRUE(f.GenerateCustomCharactersOnly->isChecked());
}

TEST_F(CustomSelectFixture, HelpTopics)
{
    f.Open();
    f.HelpBitBtn->click();
    QTest::keyClick(f.CustomChkBox[3], Qt::Key_F1);
    EXPECT_EQ(world.help.topics, (std::vector<int>{58, 58}));

    world.help.topics.clear();
    for (QAction* item : {f.SelectAll2, f.Unselect2, f.GenerateCustomCharactersOnly, f.SoundOff2}) {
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
