/*
 * Tests the rules that map the custom and barred selection boxes to character codes and update a
 * CharacterSelection. RecordSelectionBoxes writes straight into the record it wraps: ticking a box
 * sets a code in CustomSet or BarredSet and raises CustomSelected or BarredSelected, and clearing
 * the box does not lower that flag. Barred boxes follow a variant rule that keeps at most one of
 * R1/R2, S1–S3 and V1/V2 ticked. The select-all and unselect helpers act on the boxes and the
 * record together.
 */
#include "records/SelectionBoxRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tavo::records {
namespace {

// The barred boxes ticked, as their keys ("A", "R2", ...), and the letters of BarredSet.
std::string tickedBarredBoxes(const CharacterSelection& s)
{
    static const char* const keys[] = {"A", "B", "C",  "D",  "E",  "F",  "G",  "H", "J",  "K",  "L", "M", "N", "O",
                                       "P", "Q", "R1", "R2", "S1", "S2", "S3", "U", "V1", "V2", "W", "X", "Y", "Z"};
    std::string out;
    for (int b = 0; b < kBarredBoxCount; ++b)
        if (s.BarredBoxes[static_cast<std::size_t>(b)] != 0)
            out += std::string(out.empty() ? "" : " ") + keys[b];
    return out;
}
// Bit c of the set is character code c, so the letters come out in code order.
std::string letters(const CharSet& set)
{
    std::string out;
    for (std::size_t c = 0; c < set.size(); ++c)
        if (set.test(c))
            out += static_cast<char>(c);
    return out;
}

TEST(SelectionBoxRules, CustomBoxesStandForTheirCodesInTheDialogsOrder)
{
    // Letters, digits and punctuation come first, then prosigns from kFirstProsignBox. Both
    // directions are checked, so CustomBoxIndex must invert CustomBoxCode for every box.
    const std::pair<int, std::uint8_t> cases[] = {
        {0, 'a'},        {25, 'z'},       {26, '0'},       {35, '9'},       {36, '.'},       {37, ','},
        {38, '?'},       {39, '-'},       {40, '='},       {41, ':'},       {42, ';'},       {43, '('},
        {44, ')'},       {45, '/'},       {46, '"'},       {47, '$'},       {48, '\''},      {49, ParagraphCode},
        {50, '_'},       {51, '+'},       {52, ProsignDN}, {53, ProsignAR}, {54, ProsignSK}, {55, ProsignBT},
        {56, ProsignCL}, {57, ProsignKN}, {58, ProsignAS}, {59, ProsignSN}, {60, ProsignKA}, {61, ProsignAL},
        {62, ProsignHH}};
    for (const auto& [index, code] : cases) {
        EXPECT_EQ(CustomBoxCode(index), code) << index;
        EXPECT_EQ(CustomBoxIndex(code), index) << index;
    }
    std::set<std::uint8_t> codes;
    for (int i = 0; i < CustomSelectionBoxes::kCustomBoxCount; ++i)
        codes.insert(CustomBoxCode(i));
    EXPECT_EQ(codes.size(), 63u) << "every box has a code of its own";
    EXPECT_EQ(CustomBoxIndex('A'), std::nullopt) << "letters are held lower case";
    EXPECT_EQ(CustomBoxIndex(182), std::nullopt) << "the paragraph sign is held as code 20";
    EXPECT_EQ(CustomBoxCode(kFirstProsignBox), ProsignDN);
}

TEST(SelectionBoxRules, ACustomBoxTickedAndClearedLeavesTheSelectionInEffectUntilTheCommit)
{
    CharacterSelection s;
    RecordSelectionBoxes boxes(s);
    boxes.setCustomBox(0, true);
    EXPECT_TRUE(s.CustomSet.test('a'));
    EXPECT_EQ(s.CustomSelected, 1);
    EXPECT_TRUE(boxes.customBox(0));

    // Clearing the only ticked box empties CustomSet, but CustomSelected stays 1 until a commit.
    boxes.setCustomBox(0, false);
    EXPECT_TRUE(s.CustomSet.none());
    EXPECT_EQ(s.CustomSelected, 1);

    // A box set to the state it has is no click: CustomSelected, cleared here, stays clear.
    s.CustomSelected = 0;
    boxes.setCustomBox(0, false);
    EXPECT_EQ(s.CustomSelected, 0);
}

// Barred boxes set one after the other through the click rule, as the options file and the dialog do.
TEST(SelectionBoxRules, TheVariantRuleKeepsOneVariantOfEachLetter)
{
    struct Step {
        BarredBox box;
        bool ticked;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string boxes;
        std::string set;
    };
    const Case cases[] = {
        {"R1 over R2", {{BoxR2, true}, {BoxR1, true}}, "R1", "R"},
        {"clearing R1 removes R", {{BoxR2, true}, {BoxR1, true}, {BoxR1, false}}, "", ""},
        {"S3 over S1", {{BoxS1, true}, {BoxS3, true}}, "S3", "S"},
        {"S2 over S3", {{BoxS3, true}, {BoxS2, true}}, "S2", "S"},
        {"V2 over V1, R untouched", {{BoxR1, true}, {BoxV1, true}, {BoxV2, true}}, "R1 V2", "RV"},
        {"plain letters keep each other", {{BoxA, true}, {BoxB, true}, {BoxA, false}}, "B", "B"},
    };
    for (const Case& c : cases) {
        CharacterSelection s;
        RecordSelectionBoxes boxes(s);
        for (const Step& step : c.steps)
            boxes.setBarredBox(step.box, step.ticked);
        EXPECT_EQ(tickedBarredBoxes(s), c.boxes) << c.name;
        EXPECT_EQ(letters(s.BarredSet), c.set) << c.name;
        // BarredSelected stays 1 even where every box ends up cleared.
        EXPECT_EQ(s.BarredSelected, 1) << c.name << ": set by the first tick, kept until a commit";
    }
}

TEST(SelectionBoxRules, SelectAllAndUnselect)
{
    CharacterSelection s;
    RecordSelectionBoxes boxes(s);
    boxes.setBarredBox(BoxS2, true);
    // The S2 ticked first is replaced: select all ticks the first variant of each letter (R1, S1,
    // V1) and no other.
    SelectAllBarred(boxes, s);
    EXPECT_EQ(tickedBarredBoxes(s), "A B C D E F G H J K L M N O P Q R1 S1 U V1 W X Y Z");
    EXPECT_EQ(letters(s.BarredSet), "ABCDEFGHJKLMNOPQRSUVWXYZ");
    EXPECT_EQ(s.BarredSelected, 1);

    SelectAllCustom(boxes, s);
    EXPECT_EQ(s.CustomSet.count(), 63u);
    EXPECT_EQ(s.CustomSelected, 1);

    s.CustomOnly = 1;
    s.BarredOnly = 1;
    boxes.setGenerateCustomOnlyTicked(true);
    boxes.setGenerateBarredOnlyTicked(true);
    EXPECT_EQ(s.CustomOnly + s.BarredOnly, 2) << "the ticks are the menu items alone";
    // Unselect clears the sets, both Selected flags, both Only flags and both menu ticks.
    UnselectCustom(boxes, s);
    UnselectBarred(boxes, s);
    EXPECT_TRUE(s.CustomSet.none());
    EXPECT_TRUE(s.BarredSet.none());
    EXPECT_EQ(tickedBarredBoxes(s), "");
    EXPECT_EQ(s.CustomSelected + s.CustomOnly + s.BarredSelected + s.BarredOnly, 0);
    EXPECT_FALSE(boxes.generateCustomOnlyTicked());
    EXPECT_FALSE(boxes.generateBarredOnlyTicked());
}

TEST(SelectionBoxRules, ProsignsOnly)
{
    CharSet set;
    EXPECT_TRUE(ProsignsOnly(set));
    // set returns the bitset itself, so the calls chain. An empty set counts as prosigns only.
    set.set(ProsignAS).set(ProsignHH);
    EXPECT_TRUE(ProsignsOnly(set));
    set.set(ParagraphCode);
    EXPECT_FALSE(ProsignsOnly(set));
}

}  // namespace
}  // namespace tavo::records
