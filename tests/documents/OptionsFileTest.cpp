/*
 * Tests that the options file is saved and read back through a test world, whose targets() feed
 * SaveOptionsFile and whose load() takes a list of text lines and returns either nothing or an
 * OptionsDamage. One test sets every line away from its start-up value and checks the whole saved
 * file against a table of expected lines, then reloads it. Other tests read hand-written golden
 * files in the full and older layouts, and check that a bad or out-of-range line stops reading at
 * that line, with the lines before it still applied. Value edges that the dialog allows must load
 * and save again byte for byte, and the text helpers for reals, whole numbers, style words and
 * scroll words are checked on their own.
 */
#include "documents/OptionsFile.h"
#include "documents/OptionsValues.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "OptionsWorld.h"

#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavo::documents {
namespace {

using Memo = OptionsWindows::Memo;
using Place = OptionsWindows::Place;
using platform::ScrollBars;
using records::CodeGenerationItem;

using World = test::OptionsWorld;

// Reads the text as Latin-1 so that each byte becomes one character, then splits it on CR LF. When
// the text ends in CR LF, the split leaves one empty piece at the end, which is checked and then
// dropped: "A\r\nB\r\n" gives ["A","B",""] and then ["A","B"]. Empty bytes give an empty list.
QStringList linesOf(const QByteArray& bytes)
{
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends in CR LF";
    lines.removeLast();
    return lines;
}

// Reads a golden file from the tests directory's documents/options folder. If the file cannot be
// opened, the failure is reported with its name, readAll returns empty bytes, and the test gets an
// empty list of lines.
QStringList golden(const char* name)
{
    // TAVO_TESTS_DIR is a string-literal macro, so it joins the folder literal at compile time.
    QFile f(QStringLiteral(TAVO_TESTS_DIR "/documents/options/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return linesOf(f.readAll());
}

// A setting of every line that differs from the start-up values.
void setEverything(World& w)
{
    // Comma operators chain several assignments into one statement. The selection flags are ints
    // holding 0 or 1, and the file writes them as FALSE or TRUE.
    records::CharacterSelection& s = w.selection;
    s.RandomCharacters = 0, s.Prosigns = 1, s.ProsignsComplete = 1, s.Letters = 0, s.Numbers = 1, s.Punctuation = 0;
    s.PunctuationLevel = 'C', s.NoPauseForUnrecognized = 1;
    records::CodeAttributes& a = w.timing.Live;
    a.CodeSpeed = 12, a.CharSpeed = 18, a.CustomTiming = true;
    a.DelayForFastCPU = records::DelayFactor::fromValue(1.3L);
    a.FreqOfTone = 750, a.DurationOfDots = 60, a.DurationOfDashes = 180, a.PauseAfterDotsDashes = 61;
    a.PauseBetweenCharacters = 400, a.PauseBetweenWords = 900;
    OptionsWindows& win = w.windows;
    win.setMemoColor(Memo::Main, 255);
    win.setMemoFontName(Memo::Main, QStringLiteral("DejaVu Sans Mono"));
    win.setMemoFontColor(Memo::Main, 65280);
    win.setMemoFontSize(Memo::Main, 14);
    win.setMemoFontStyle(Memo::Main, {true, true});
    win.setMemoScrollBars(Memo::Main, ScrollBars::Vertical);
    win.setMemoWordWrap(Memo::Main, true);
    win.setMainMenuOff(true);
    win.setKeyboardCopyChecked(true);
    int value = 10;
    for (Place p : {Place::MainLeft, Place::MainTop, Place::CopyLeft, Place::CopyTop, Place::CopyClientHeight,
                    Place::CopyClientWidth})
        win.setPlace(p, value += 10);
    win.setEnableButtons(false);
    win.setMemoColor(Memo::KeyboardCopy, -6);
    win.setMemoFontName(Memo::KeyboardCopy, QStringLiteral("Liberation Mono"));
    win.setMemoFontColor(Memo::KeyboardCopy, 16711680);
    win.setMemoFontSize(Memo::KeyboardCopy, 9);
    win.setMemoFontStyle(Memo::KeyboardCopy, {false, true});
    win.setMemoScrollBars(Memo::KeyboardCopy, ScrollBars::Both);
    win.setMemoWordWrap(Memo::KeyboardCopy, false);
    w.boxes.setGenerateBarredOnlyTicked(true);
    s.BarredOnly = 1;
    s.BarredSelected = 1;
    s.CharacterMode = records::kBarredMode;
    for (auto box : {records::BoxD, records::BoxR2, records::BoxZ})
        w.boxes.setBarredBox(box, true);
    s.CustomSelected = 1;
    for (int box : {0, 25, 36, 51, 62})
        w.boxes.setCustomBox(box, true);
}

TEST(OptionsFile, SavesEveryLineAndLoadsItBack)
{
    World saved;
    setEverything(saved);
    // The same saved bytes are used again at the end of the test to show that loading and saving
    // again gives identical bytes.
    const QByteArray bytes = SaveOptionsFile(saved.targets());
    const QStringList lines = linesOf(bytes);
    ASSERT_EQ(lines.size(), 136);

    // The file line by line, as the table of lines gives it for this setting.
    std::vector<std::pair<int, QString>> expected{{1, "FALSE"},
                                                  {2, "TRUE"},
                                                  {3, "TRUE"},
                                                  {4, "FALSE"},
                                                  {5, "TRUE"},
                                                  {6, "FALSE"},
                                                  {7, "C"},
                                                  {8, "TRUE"},
                                                  {9, "12"},
                                                  {10, "18"},
                                                  {11, "TRUE"},
                                                  {12, " 1.29999999999927E+0000"},
                                                  {13, "750"},
                                                  {14, "60"},
                                                  {15, "180"},
                                                  {16, "61"},
                                                  {17, "400"},
                                                  {18, "900"},
                                                  {19, "255"},
                                                  {20, "DejaVu Sans Mono"},
                                                  {21, "65280"},
                                                  {22, "14"},
                                                  {23, "Bold+Italic"},
                                                  {24, "VerticalScrollbar"},
                                                  {25, "TRUE"},
                                                  {26, "TRUE"},
                                                  {27, "TRUE"},
                                                  {28, "20"},
                                                  {29, "30"},
                                                  {30, "40"},
                                                  {31, "50"},
                                                  {32, "60"},
                                                  {33, "70"},
                                                  {34, "FALSE"},
                                                  {35, "-6"},
                                                  {36, "Liberation Mono"},
                                                  {37, "16711680"},
                                                  {38, "9"},
                                                  {39, "Italic"},
                                                  {40, "BothScrollbars"},
                                                  {41, "FALSE"},
                                                  {42, "TRUE"},
                                                  {43, "TRUE"},
                                                  {72, "FALSE"},
                                                  {73, "TRUE"}};
    for (int box = 0; box < 28; ++box)
        expected.emplace_back(44 + box, box == 3 || box == 17 || box == 27 ? "TRUE" : "FALSE");
    for (int box = 0; box < 63; ++box)
        expected.emplace_back(74 + box,
                              box == 0 || box == 25 || box == 36 || box == 51 || box == 62 ? "TRUE" : "FALSE");
    // 45 written-out entries plus 28 barred plus 63 custom make 136, so every saved line is
    // checked exactly once.
    ASSERT_EQ(expected.size(), 136u);
    for (const auto& [line, text] : expected)
        EXPECT_EQ(lines[line - 1], text) << "line " << line;

    World loaded;
    // An empty optional means the load found no damage.
    EXPECT_EQ(loaded.load(lines), std::nullopt);
    EXPECT_EQ(loaded.selection, saved.selection);
    EXPECT_EQ(loaded.timing.Live, saved.timing.Live);
    // Loading a file whose custom-timing line reads TRUE is expected to mark the durations as
    // edited and to tick custom timing in the dialog's attributes as well.
    EXPECT_TRUE(loaded.timing.DurationsEdited);
    EXPECT_TRUE(loaded.timing.DialogAttributes.CustomTiming);
    EXPECT_TRUE(loaded.run.KeyboardCopyOn);
    EXPECT_EQ(SaveOptionsFile(loaded.targets()), bytes) << "what was loaded is saved alike";
}

// full.def is a hand-written file in the full 136-line layout. Some of its lines deliberately
// differ in spelling from what the saver writes.
TEST(OptionsFile, LoadsTheFullLayoutWrittenByHand)
{
    World w;
    EXPECT_EQ(w.load(golden("full.def")), std::nullopt);
    const records::CharacterSelection& s = w.selection;
    // "TRUE " (line 2) and "true" (line 5) read as false.
    EXPECT_EQ(std::vector<int>({s.RandomCharacters, s.Prosigns, s.ProsignsComplete, s.Letters, s.Numbers, s.Punctuation,
                                s.NoPauseForUnrecognized}),
              std::vector<int>({1, 0, 1, 1, 0, 1, 0}));
    EXPECT_EQ(s.PunctuationLevel, 'C');
    const records::CodeAttributes& a = w.timing.Live;
    EXPECT_EQ(a.CodeSpeed, 15);
    EXPECT_EQ(a.CharSpeed, 20);
    EXPECT_FALSE(a.CustomTiming);
    // An exact comparison is expected to hold, because the factor read from the file must give
    // back exactly 1.5.
    EXPECT_EQ(a.DelayForFastCPU.value(), 1.5L);
    EXPECT_EQ(std::vector<int>({a.FreqOfTone, a.DurationOfDots, a.DurationOfDashes, a.PauseAfterDotsDashes,
                                a.PauseBetweenCharacters, a.PauseBetweenWords}),
              std::vector<int>({700, 60, 180, 60, 300, 700}));

    const OptionsWindows& win = w.windows;
    EXPECT_EQ(win.memoColor(Memo::Main), 12632256);
    // A font name longer than 20 characters is cut, so a longer name comes back as its first 20
    // characters.
    EXPECT_EQ(win.memoFontName(Memo::Main), "Courier New Bold Ita") << "a name is read to 20 characters";
    EXPECT_EQ(win.memoFontSize(Memo::Main), 11);
    EXPECT_EQ(win.memoFontStyle(Memo::Main), (FontStyle{true, false}));
    EXPECT_EQ(win.memoScrollBars(Memo::Main), ScrollBars::Both);
    EXPECT_FALSE(win.memoWordWrap(Memo::Main));
    EXPECT_TRUE(win.mainMenuOff());
    EXPECT_TRUE(win.keyboardCopyChecked());
    EXPECT_TRUE(w.run.KeyboardCopyOn);
    EXPECT_EQ(win.place(Place::MainLeft), 100);
    EXPECT_EQ(win.place(Place::CopyClientWidth), 600);
    EXPECT_FALSE(win.enableButtonsChecked());
    EXPECT_EQ(win.memoColor(Memo::KeyboardCopy), -6);
    EXPECT_EQ(win.memoFontName(Memo::KeyboardCopy), "Terminal");
    EXPECT_EQ(win.memoFontColor(Memo::KeyboardCopy), 128);
    EXPECT_EQ(win.memoFontStyle(Memo::KeyboardCopy), (FontStyle{false, true}));
    EXPECT_EQ(win.memoScrollBars(Memo::KeyboardCopy), ScrollBars::Vertical);
    EXPECT_TRUE(win.memoWordWrap(Memo::KeyboardCopy));

    // The selection lines go through the boxes, each clicked once, in the file's order.
    EXPECT_EQ(w.boxes.clicks, (std::vector<std::string>{"barred 0", "barred 17", "barred 27", "custom 0", "custom 4",
                                                        "custom 10", "custom 26", "custom 38", "custom 53"}));
    // Ticking the boxes while loading is expected to leave the selection in barred mode, with both
    // generation items checked.
    EXPECT_EQ(s.BarredSelected, 1);
    EXPECT_EQ(s.CharacterMode, records::kBarredMode);
    EXPECT_TRUE(w.items.itemChecked(CodeGenerationItem::BarredCharacters));
    EXPECT_TRUE(w.items.itemChecked(CodeGenerationItem::CustomSelection));
    EXPECT_EQ(s.CustomSelected, 1);
    EXPECT_EQ(s.CustomProsignsOnly, 0);
}

TEST(OptionsFile, LoadsTheOlderLayoutsWrittenByHand)
{
    // Without the character-speed lines: line 10 holds the delay factor and every later line stands two higher.
    World older;
    // Timing flags are preset to true so the test can see the older layout clear them.
    older.timing.Live.CustomTiming = true;
    older.timing.DurationsEdited = true;
    EXPECT_EQ(older.load(golden("older-layout.def")), std::nullopt);
    // An older file has no character-speed line, so its character speed is taken from its code
    // speed, 15.
    EXPECT_EQ(older.timing.Live.CharSpeed, 15);
    EXPECT_EQ(older.timing.Live.DelayForFastCPU.value(), 1.0L);
    EXPECT_FALSE(older.timing.Live.CustomTiming);
    EXPECT_FALSE(older.timing.DurationsEdited);
    EXPECT_EQ(older.timing.Live.FreqOfTone, 650);
    EXPECT_EQ(older.timing.Live.PauseBetweenWords, 700);
    EXPECT_EQ(older.windows.memoFontName(Memo::KeyboardCopy), "Terminal");
    // The box lines still produce the same nine clicks, even though they sit two lines earlier in
    // this layout.
    EXPECT_EQ(older.boxes.clicks.size(), 9u);

    // Ending after the menu-off line: complete; the rest keeps its values.
    World shorter;
    shorter.run.KeyboardCopyOn = true;
    EXPECT_EQ(shorter.load(golden("ends-after-line-26.def")), std::nullopt);
    EXPECT_TRUE(shorter.endedEarly);
    EXPECT_EQ(shorter.timing.Live.CodeSpeed, 15);
    EXPECT_FALSE(shorter.windows.mainMenuOff());
    EXPECT_TRUE(shorter.run.KeyboardCopyOn);
    // 0 and "Courier" are the start-up values, left in place because their lines are missing.
    EXPECT_EQ(shorter.windows.place(Place::MainLeft), 0);
    EXPECT_EQ(shorter.windows.memoFontName(Memo::KeyboardCopy), "Courier");
    EXPECT_TRUE(shorter.boxes.clicks.empty());
}

TEST(OptionsFile, ADamagedLineStopsTheReadingThere)
{
    struct Case {
        int line;  // replaced by `text`; 0: the file is cut after `cutAfter` lines
        const char* text;
        int cutAfter;
        OptionsDamage expected;
    };
    using Kind = OptionsDamage::Kind;
    const Case cases[] = {
        {9, "fast", 0, {Kind::NotANumber, 9}},
        {12, "1,5", 0, {Kind::NotANumber, 12}},
        {13, "7OO", 0, {Kind::NotANumber, 13}},
        {19, "silver", 0, {Kind::NotANumber, 19}},
        {28, "", 0, {Kind::NotANumber, 28}},
        {0, nullptr, 5, {Kind::EndsEarly, 6}},
        {0, nullptr, 100, {Kind::EndsEarly, 101}},
        // Numbers the Code Attributes dialog refuses: one would make an element last for weeks.
        {9, "0", 0, {Kind::OutOfRange, 9, records::kHeldCodeSpeedRange.rule}},
        {9, "114", 0, {Kind::OutOfRange, 9, records::kHeldCodeSpeedRange.rule}},
        {10, "9", 0, {Kind::OutOfRange, 10, records::kCharSpeedRange.rule}},
        {10, "51", 0, {Kind::OutOfRange, 10, records::kCharSpeedRange.rule}},
        {12, "1e308", 0, {Kind::OutOfRange, 12, records::kDelayRange.rule}},
        {12, "0.99", 0, {Kind::OutOfRange, 12, records::kDelayRange.rule}},
        {12, "10.001", 0, {Kind::OutOfRange, 12, records::kDelayRange.rule}},
        {12, "-1.5", 0, {Kind::OutOfRange, 12, records::kDelayRange.rule}},
        {13, "99", 0, {Kind::OutOfRange, 13, records::kToneRange.rule}},
        {13, "1001", 0, {Kind::OutOfRange, 13, records::kToneRange.rule}},
        {14, "9", 0, {Kind::OutOfRange, 14, records::kDotsRange.rule}},
        {14, "501", 0, {Kind::OutOfRange, 14, records::kDotsRange.rule}},
        {15, "29", 0, {Kind::OutOfRange, 15, records::kDashesRange.rule}},
        {15, "1501", 0, {Kind::OutOfRange, 15, records::kDashesRange.rule}},
        {16, "-60", 0, {Kind::OutOfRange, 16, records::kPauseAfterRange.rule}},
        {16, "501", 0, {Kind::OutOfRange, 16, records::kPauseAfterRange.rule}},
        {17, "19", 0, {Kind::OutOfRange, 17, records::kPauseCharactersRange.rule}},
        {17, "4001", 0, {Kind::OutOfRange, 17, records::kPauseCharactersRange.rule}},
        {18, "59", 0, {Kind::OutOfRange, 18, records::kPauseWordsRange.rule}},
        {18, "99999", 0, {Kind::OutOfRange, 18, records::kPauseWordsRange.rule}},  // beyond a 16-bit duration too
    };
    for (const Case& c : cases) {
        // Labels each case's failures with the replaced line or the cut point, since all the cases
        // run in one test.
        SCOPED_TRACE(c.line != 0 ? "line " + std::to_string(c.line) : "cut after " + std::to_string(c.cutAfter));
        QStringList lines = golden("full.def");
        if (c.line != 0)
            lines[c.line - 1] = QString::fromLatin1(c.text);
        else
            lines = lines.mid(0, c.cutAfter);
        World w;
        // A copy of the start-up timing, used to show which timing fields were never reached.
        const records::CodeAttributes startUp = w.timing.Live;
        const auto damage = w.load(lines);
        ASSERT_TRUE(damage.has_value());
        EXPECT_EQ(damage->kind, c.expected.kind);
        EXPECT_EQ(damage->line, c.expected.line);
        // The rule is a C string. Cases that give no rule leave it null, and EXPECT_STREQ treats
        // two null pointers as equal.
        EXPECT_STREQ(damage->rule, c.expected.rule);
        const int stop = c.expected.line;
        // What came before the bad line is in force; what comes after it is not.
        EXPECT_EQ(w.selection.Prosigns, 0);
        EXPECT_EQ(w.selection.PunctuationLevel, stop > 7 ? 'C' : 'A');
        EXPECT_EQ(w.timing.Live.CodeSpeed, stop > 9 ? 15 : startUp.CodeSpeed);
        EXPECT_EQ(w.timing.Live.FreqOfTone, stop > 13 ? 700 : startUp.FreqOfTone);
        EXPECT_EQ(w.windows.mainMenuOff(), stop > 26);
        EXPECT_EQ(w.windows.place(Place::MainLeft), stop > 28 ? 100 : 0);
        EXPECT_EQ(w.boxes.clicks.size(), stop > 100 ? 7u : 0u);  // the three barred boxes, four custom ones
    }
}

// The edges of every range read as they stand, and so does what the program itself may have saved: the code
// speed that hand-set durations amount to, and an older file's character speed, which is its code speed.
TEST(OptionsFile, ReadsEveryValueTheDialogAllows)
{
    struct Case {
        std::vector<std::pair<int, const char*>> lines;  // replaced in the full layout
        const char* olderLayoutDelay;                    // or line 10 of the older layout
    };
    // The cases, in order: the lowest edges, the highest edges, code speeds 1 and 113 with custom
    // timing TRUE, a character speed of 5 equal to the code speed (below the 10 that the dialog's
    // character range starts at), and an older file whose speed is 5 and whose delay is 10.
    const Case cases[] = {
        {{{9, "3"}, {10, "10"}, {12, "1"}, {13, "100"}, {14, "10"}, {15, "30"}, {16, "10"}, {17, "20"}, {18, "60"}},
         nullptr},
        {{{9, "50"},
          {10, "50"},
          {12, "10.0"},
          {13, "1000"},
          {14, "500"},
          {15, "1500"},
          {16, "500"},
          {17, "4000"},
          {18, "6000"}},
         nullptr},
        {{{9, "1"}, {11, "TRUE"}}, nullptr},
        {{{9, "113"}, {11, "TRUE"}}, nullptr},
        {{{9, "5"}, {10, "5"}}, nullptr},
        {{{9, "5"}}, " 1.00000000000000E+0001"},
    };
    for (const Case& c : cases) {
        QStringList lines = golden(c.olderLayoutDelay ? "older-layout.def" : "full.def");
        std::string trace;
        for (const auto& [line, text] : c.lines) {
            lines[line - 1] = QString::fromLatin1(text);
            trace += std::to_string(line) + ": " + text + "  ";
        }
        if (c.olderLayoutDelay)
            lines[9] = QString::fromLatin1(c.olderLayoutDelay);
        SCOPED_TRACE(trace);
        World w;
        EXPECT_EQ(w.load(lines), std::nullopt);
        EXPECT_EQ(w.timing.Live.CodeSpeed, lines[8].toInt());
        // The lambda reloads the world's own saved bytes and saves them a second time. Equal bytes
        // show that a saved file reads again and that saving it is stable.
        EXPECT_EQ(SaveOptionsFile(w.targets()), [&] {
            World again;
            EXPECT_EQ(again.load(linesOf(SaveOptionsFile(w.targets()))), std::nullopt) << "saved, it reads again";
            return SaveOptionsFile(again.targets());
        }());
    }
}

TEST(OptionsValues, WriteAndReadEachKind)
{
    // Reals: 15 significant digits of the 40-bit value, in 23 characters.
    EXPECT_EQ(RealText(1.0L), " 1.00000000000000E+0000");
    EXPECT_EQ(RealText(10.0L), " 1.00000000000000E+0001");
    EXPECT_EQ(RealText(records::DelayFactor::fromValue(1.3L).value()), " 1.29999999999927E+0000");
    EXPECT_EQ(RealText(-0.25L), "-2.50000000000000E-0001");
    // Surrounding blanks, a sign, a point with digits on only one side, and a lower-case e are all
    // accepted.
    for (const char* text : {" 1.00000000000000E+0000", "1", "1.", "+1.0e0", " 10E-1 ", ".1e1"})
        EXPECT_EQ(ReadReal(QString::fromLatin1(text)), 1.0L) << text;
    // Refused: empty text, a comma, an exponent with no digits, a value that overflows, and a
    // blank inside the number.
    for (const char* text : {"", "one", "1,0", "1e", "1e99999", "1 2"})
        EXPECT_EQ(ReadReal(QString::fromLatin1(text)), std::nullopt) << text;

    // Whole numbers: blanks, a sign, decimal or "$" hexadecimal digits; within the line's range.
    const std::pair<const char*, std::optional<int>> numbers[] = {{"12", 12},
                                                                  {"  -5", -5},
                                                                  {"+7", 7},
                                                                  {"$1F", 31},
                                                                  {"-$10", -16},
                                                                  {"12 ", 12},
                                                                  {"12a", std::nullopt},
                                                                  {"", std::nullopt},
                                                                  {"-", std::nullopt},
                                                                  {"$", std::nullopt},
                                                                  {"1.0", std::nullopt},
                                                                  {"32768", std::nullopt},
                                                                  {"-32768", -32768},
                                                                  {"\xD9\xA3", std::nullopt}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(ReadWholeNumber(QString::fromUtf8(text), -32768, 32767), value) << text;

    // Style words: underline or strike-out write "Regular", which reads as no style; unknown words are none.
    EXPECT_STREQ(StyleWord({true, true}), "Bold+Italic");
    // The third and fourth style flags, underline and strike-out, have no word of their own, so
    // the text is "Regular" even when bold is set.
    EXPECT_STREQ(StyleWord({true, false, true}), "Regular");
    EXPECT_STREQ(StyleWord({false, true, false, true}), "Regular");
    EXPECT_EQ(ReadStyleWord("Regular"), FontStyle{});
    // Style words are matched with their case, so "bold" is unknown and gives an empty optional.
    // An unknown scroll word, by contrast, reads as no scroll bars.
    EXPECT_EQ(ReadStyleWord("bold"), std::nullopt);
    // Scroll words: a horizontal bar alone is written as none.
    EXPECT_STREQ(ScrollWord(ScrollBars::Horizontal), "NoScrollbars");
    EXPECT_EQ(ReadScrollWord("VerticalScrollbar"), ScrollBars::Vertical);
    EXPECT_EQ(ReadScrollWord("verticalscrollbar"), ScrollBars::None);
}

TEST(OptionsFile, ABoldUnderlinedFontComesBackWithoutStyle)
{
    World saved;
    saved.windows.setMemoFontStyle(Memo::Main, {true, false, true});
    const QStringList lines = linesOf(SaveOptionsFile(saved.targets()));
    EXPECT_EQ(lines[22], "Regular");
    World loaded;
    // A different style is preset before loading, so the check shows that reading "Regular"
    // replaces it with no style at all.
    loaded.windows.setMemoFontStyle(Memo::Main, {false, true, false, true});
    EXPECT_EQ(loaded.load(lines), std::nullopt);
    EXPECT_EQ(loaded.windows.memoFontStyle(Memo::Main), FontStyle{});
}

}  // namespace
}  // namespace tavo::documents
