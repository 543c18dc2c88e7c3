/*
 * Tests the random text generator directly: the RandomSource sequence, the seed packed from a time
 * of day, and the shape and content of generated pages. The generate helper fills a buffer with
 * 300 "stale" lines before each run, so lines past kGeneratedLines must come back empty. A table
 * of RuleCase entries states, for each selection rule, a regex that every group must match, plus
 * texts that must or must not appear. A chi-square check over four seeds tests that the default
 * pool is drawn evenly. A last table lists selections that CanCompleteGroup rejects.
 */
#include "selection/RandomText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>

namespace tavo::selection {

using records::CharacterSelection;
using records::kBarredMode;
using records::ProsignAR;
using records::ProsignSK;

namespace {

// Equal to SeedFromTimeOfDay({12, 34, 56, 78}), as the first test checks.
constexpr std::uint32_t kSeed = 0x384E0C22;  // 12:34:56.78

// The groups of a generated line: five characters each, one separator between them.
std::vector<std::string> groupsOf(const std::string& line)
{
    std::vector<std::string> groups;
    // Steps by one group plus its separator: a 59-character line gives starts 0, 6, ..., 54, which
    // is ten groups.
    for (std::size_t at = 0; at < line.size(); at += kGroupLength + 1)
        groups.push_back(line.substr(at, kGroupLength));
    return groups;
}

records::TextBuffer generate(const CharacterSelection& s, const std::string& font = "System",
                             std::uint32_t seed = kSeed)
{
    records::TextBuffer buffer;
    // Filled with 300 stale lines so that a generator that fails to clear or overwrite a line
    // shows up in the assertions.
    buffer.Lines.assign(300, "stale");
    RandomTextGenerator{s, font}.GenerateRandomText(seed, buffer);
    return buffer;
}

std::string allText(const records::TextBuffer& b)
{
    std::string text;
    for (const auto& line : b.Lines)
        text += line + "\n";
    return text;
}

TEST(RandomSource, DrawsFromTheSeedAndPacksTheTimeOfDay)
{
    RandomSource random{0};
    // Pins the generator's output: seed 0 must give exactly these four draws from Draw(255).
    const std::uint32_t expected[] = {0, 8, 219, 51};
    for (std::uint32_t e : expected)
        EXPECT_EQ(random.Draw(255), e);
    EXPECT_EQ(SeedFromTimeOfDay({12, 34, 56, 78}), 0x384E0C22u);
}

TEST(RandomText, SameSeedSameTextAndTheShapeOfTheDefaultSelection)
{
    const CharacterSelection s;
    const auto a = generate(s);
    EXPECT_EQ(allText(a), allText(generate(s)));
    EXPECT_NE(allText(a), allText(generate(s, "System", kSeed + 1)));

    ASSERT_EQ(a.Lines.size(), 300u);
    const std::regex groupForm{"[A-Z0-9,./=?]{5}"};
    for (int i = 0; i < 300; ++i) {
        const std::string& line = a.Lines[static_cast<std::size_t>(i)];
        // Lines at and beyond kGeneratedLines must have been cleared of "stale".
        if (i >= kGeneratedLines) {
            EXPECT_EQ(line, "") << "line " << i + 1;
            continue;
        }
        ASSERT_EQ(line.size(), 59u) << line;
        const auto groups = groupsOf(line);
        ASSERT_EQ(groups.size(), 10u);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            EXPECT_TRUE(std::regex_match(groups[g], groupForm)) << line;
            if (g > 0) {
                // The separator before group g sits at g * 6 - 1, for example index 5 before the
                // second group.
                EXPECT_EQ(line[g * 6 - 1], ' ') << line;
            }
        }
    }
}

TEST(RandomText, EveryAdmittedCharacterOfTheDefaultSelectionIsAboutEquallyFrequent)
{
    const std::string admitted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,./=?";
    std::map<char, int> counts;
    int total = 0;
    for (std::uint32_t seed : {1u, 0x12345678u, 0xDEADBEEFu, kSeed}) {
        for (char c : allText(generate(CharacterSelection{}, "System", seed))) {
            if (c == ' ' || c == '\n')
                continue;
            ASSERT_NE(admitted.find(c), std::string::npos) << int(c);
            ++counts[c];
            ++total;
        }
    }
    // Spaces and newlines are skipped, so each seed contributes 5000 characters: ten groups of
    // five on each generated line.
    ASSERT_EQ(total, 4 * 5000);
    // The pool has 41 characters (26 letters, 10 digits, 5 marks), so expected is 20000 / 41,
    // about 488, and the bounds are about 390 and 585.
    const double expected = double(total) / double(admitted.size());
    double chiSquare = 0;
    for (char c : admitted) {
        EXPECT_GT(counts[c], expected * 0.8) << c;
        EXPECT_LT(counts[c], expected * 1.2) << c;
        chiSquare += std::pow(counts[c] - expected, 2) / expected;
    }
    EXPECT_LT(chiSquare, 73.4);  // 40 degrees of freedom, 0.1 % level
}

// One case per selection rule: every group must have the stated form, and the listed texts must occur.
struct RuleCase {
    // In each case, every text in occurs must appear somewhere in the page and no text in
    // neverOccurs may appear anywhere.
    const char* name;
    void (*setUp)(CharacterSelection&);
    const char* font;
    const char* groupForm;
    std::vector<std::string> occurs;
    std::vector<std::string> neverOccurs;
};

// Regex alternation of the eleven prosign pairs, used inside angle brackets.
const char* const kAllProsigns = "(AS|AR|BT|CL|SK|KN|DN|SN|KA|AL|HH)";

std::string prosignGroups(const std::string& single, const std::string& prosign)
{
    // A group is five single characters, or a prosign followed or preceded by one single
    // character; for example ("[km]", "ar") gives "[km]{5}|<ar>[km]|[km]<ar>", and each branch is
    // five characters long.
    return single + "{5}|<" + prosign + ">" + single + "|" + single + "<" + prosign + ">";
}

void lettersOnly(CharacterSelection& s)
{
    s.Letters = 1;
    s.Numbers = 0;
    s.Punctuation = 0;
}

const std::vector<RuleCase>& ruleCases()
{
    // Static, so that the c_str pointers kept in the static case table stay valid.
    static const std::string complete = prosignGroups("[A-Z]", kAllProsigns);
    static const std::string abbreviated = prosignGroups("[A-Z]", "(DN|AR|SK|BT)");
    // With barred mode, letters come out lower case, the barred B and R upper case, and prosigns
    // lower case.
    static const std::string barred = prosignGroups("[a-zBR]", "(as|ar|bt|cl|sk|kn|dn|sn|ka|al|hh)");
    static const std::string custom = prosignGroups("[km]", "ar");
    static const std::vector<RuleCase> cases{
        {"default", [](CharacterSelection&) {}, "System", "[A-Z0-9,./=?]{5}", {"A", "Z", "0", "9", "?"}, {"<", "a"}},
        {"complete prosigns",
         [](CharacterSelection& s) {
             lettersOnly(s);
             s.Prosigns = 1;
             s.ProsignsComplete = 1;
         },
         "System",
         complete.c_str(),
         {"<AS>", "<HH>", "<KA>"},
         {}},
        {"abbreviated prosigns",
         [](CharacterSelection& s) {
             lettersOnly(s);
             s.Prosigns = 1;
         },
         "System",
         abbreviated.c_str(),
         {"<DN>", "<AR>", "<SK>", "<BT>"},
         {}},
        {"prosigns in an unknown character mode",
         [](CharacterSelection& s) {
             lettersOnly(s);
             s.Prosigns = 1;
             s.ProsignsComplete = 1;
             // Outside the known character modes the prosigns drop out and only upper-case letters
             // are drawn.
             s.CharacterMode = "Morse";
         },
         "System",
         "[A-Z]{5}",
         {"A"},
         {}},
        {"barred with letters",
         [](CharacterSelection& s) {
             lettersOnly(s);
             s.Prosigns = 1;
             s.ProsignsComplete = 1;
             s.BarredSelected = 1;
             s.BarredSet.set('B').set('R');
             s.CharacterMode = std::string{kBarredMode};
         },
         "System",
         barred.c_str(),
         {"B", "R", "a", "z", "<as>", "<hh>"},
         {}},
        {"barred only",
         [](CharacterSelection& s) {
             s.Prosigns = 1;
             s.BarredSelected = 1;
             s.BarredOnly = 1;
             s.BarredSet.set('A').set('Z');
         },
         "System",
         "[AZ]{5}",
         {"A", "Z"},
         {}},
        {"custom with only",
         [](CharacterSelection& s) {
             s.Prosigns = 1;  // group fields are ignored while a custom selection is in effect
             s.ProsignsComplete = 1;
             s.CustomSelected = 1;
             s.CustomOnly = 1;
             s.CustomSet.set('k').set('m').set(ProsignAR);
             s.BarredSelected = 1;
             // Q is barred here but listed under neverOccurs, because CustomOnly leaves the barred
             // set out of the pool.
             s.BarredSet.set('Q');
         },
         "System",
         custom.c_str(),
         {"k", "m", "<ar>"},
         {"Q"}},
        {"custom with barred",
         [](CharacterSelection& s) {
             s.CustomSelected = 1;
             s.CustomSet.set('k');
             s.BarredSelected = 1;
             s.BarredSet.set('Q');
         },
         "System",
         "[kQ]{5}",
         {"k", "Q"},
         {}},
        {"custom prosigns only",
         [](CharacterSelection& s) {
             s.CustomSelected = 1;
             s.CustomProsignsOnly = 1;
             s.CustomSet.set(ProsignAR).set(ProsignSK);
         },
         "System",
         "<(ar|sk)> ",
         {"<ar>  <sk>"},
         {}},
        {"complete punctuation",
         [](CharacterSelection& s) {
             s.Letters = 0;
             s.Numbers = 0;
             s.PunctuationLevel = 'c';
         },
         "System",
         "[\xB6\"$'()+,\\-./:;=?_]{5}",
         {"\xB6", "\"", "_", "("},
         {"\x14"}},
        {"complete punctuation in the Terminal font",
         [](CharacterSelection& s) {
             s.Letters = 0;
             s.Numbers = 0;
             s.PunctuationLevel = 'C';
         },
         "Terminal",
         "[\x14\"$'()+,\\-./:;=?_]{5}",
         {"\x14"},
         {"\xB6"}},
    };
    return cases;
}

TEST(RandomText, EachSelectionRuleShapesTheGroups)
{
    for (const RuleCase& c : ruleCases()) {
        SCOPED_TRACE(c.name);
        CharacterSelection s;
        c.setUp(s);
        // Each rule must be completable, or the shape checks below would test a refused selection.
        ASSERT_TRUE(CanCompleteGroup(s));
        const auto buffer = generate(s, c.font);
        const std::regex groupForm{c.groupForm};
        for (int i = 0; i < kGeneratedLines; ++i) {
            const std::string& line = buffer.Lines[static_cast<std::size_t>(i)];
            // Lines holding prosign groups must still be 59 characters long.
            ASSERT_EQ(line.size(), 59u) << line;
            for (const std::string& group : groupsOf(line))
                ASSERT_TRUE(std::regex_match(group, groupForm)) << '"' << group << "\" in " << line;
        }
        const std::string text = allText(buffer);
        for (const std::string& s2 : c.occurs)
            EXPECT_NE(text.find(s2), std::string::npos) << s2;
        for (const std::string& s2 : c.neverOccurs)
            EXPECT_EQ(text.find(s2), std::string::npos) << s2;
    }
}

TEST(RandomText, SelectionsThatCannotCompleteAGroup)
{
    struct Case {
        const char* name;
        void (*setUp)(CharacterSelection&);
    };
    const Case cases[] = {
        {"nothing but prosigns",
         [](CharacterSelection& s) {
             s.Letters = s.Numbers = s.Punctuation = 0;
             s.Prosigns = 1;
         }},
        {"custom selection with an empty set", [](CharacterSelection& s) { s.CustomSelected = 1; }},
        {"barred only with an empty set", [](CharacterSelection& s) { s.BarredOnly = 1; }},
        {"custom prosigns without their closing space",
         [](CharacterSelection& s) {
             s.CustomSelected = 1;
             // A prosign fills four places of a group, and without CustomProsignsOnly the fifth
             // needs a single character, which this set does not have.
             s.CustomSet.set(ProsignAR);
         }},
        {"punctuation at an unknown level",
         [](CharacterSelection& s) {
             s.Letters = s.Numbers = 0;
             // A level other than the known ones admits no punctuation, and with letters and
             // numbers off the pool is empty.
             s.PunctuationLevel = 'X';
         }},
    };
    for (const Case& c : cases) {
        CharacterSelection s;
        c.setUp(s);
        EXPECT_FALSE(CanCompleteGroup(s)) << c.name;
    }
}

}  // namespace
}  // namespace tavo::selection
