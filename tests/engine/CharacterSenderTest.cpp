/*
 * Tests the character sender, which sounds characters through the code engine in standard and
 * barred modes, using a fake clock, event pump and tone recorder. Each Rig builds its own engine
 * and sender over fresh attributes, run state and selection. Its sounded() method turns the
 * recorded marks and the silences between them back into a string of dots, dashes and word-gap
 * underscores, so expectations read as patterns. The tests cover every table row, letters in both
 * cases and modes, the barred R, S and V variants chosen by ticked boxes, spaces and the pending
 * word gap, and cancelling before and during a character.
 */
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tavo::engine {

using records::CodeAttributes;

namespace {

// Members are declared in the order they depend on each other: the engine needs the fakes and
// live, and the sender needs the engine, run and selection.
struct Rig {
    test::FakeWorld world;
    CodeAttributes live;
    records::RunState run;
    records::CharacterSelection selection;
    CodeEngine engine{world.clock, world.pump, world.tone, live};
    CharacterSender sender{engine, run, selection};

    void send(bool barred, std::string_view text)
    {
        for (char ch : text) {
            // The cast to uint8_t makes bytes above 127 reach the sender as codes 128 to 255
            // rather than negative values.
            const auto c = static_cast<std::uint8_t>(ch);
            barred ? sender.SendBarredCharacter(c) : sender.SendStandardCharacter(c);
        }
    }

    // What was sounded: '.' and '-' for the marks, '_' for every word gap in the silences. Each element
    // carries its own pause, so any further silence is made of word gaps.
    std::string sounded() const
    {
        std::string out;
        double t = 0.0;  // [ms] end of the last element
        const auto gaps = [&](double silenceMs) {
            // The number of gaps is the silence divided by PauseBetweenWords, rounded; a silence
            // of two word pauses gives "__", and one under half a pause gives none.
            out.append(static_cast<std::size_t>(std::lround(silenceMs / live.PauseBetweenWords)), '_');
        };
        for (const auto& m : world.tone.marks()) {
            gaps(m.startMs - t);
            // Any mark longer than 150 ms reads as a dash, and any shorter one as a dot.
            out += m.lengthMs > 150 ? '-' : '.';
            // Each mark's own trailing pause is counted as part of it, so only silence beyond that
            // pause is read as word gaps.
            t = m.startMs + m.lengthMs + live.PauseAfterDotsDashes;
        }
        // The clock reads in seconds, so it is converted to ms; the silence after the last mark
        // counts too, which is how a trailing space shows as '_'.
        gaps(world.clock.now() * 1000.0 - t);
        return out;
    }
};

std::string oneCharacter(bool barred, std::uint8_t c)
{
    // A fresh Rig for each character, so no pending word gap or elapsed time carries over between
    // rows.
    Rig rig;
    barred ? rig.sender.SendBarredCharacter(c) : rig.sender.SendStandardCharacter(c);
    return rig.sounded();
}

// Every row of the code table, as each sender sounds it ("" = nothing).
TEST(CharacterSender, SoundsEveryCharacterOfTheTable)
{
    struct Row {
        std::uint8_t code;
        const char* standard;
        const char* barred;
    };
    const Row rows[] = {
        {20, ".-.-..", ".-.-.."},
        {182, ".-.-..", ".-.-.."},
        {'"', ".-..-.", ".-..-."},
        {'$', "...-..-", "...-..-"},
        {'\'', ".----.", ".----."},
        {'(', "-.--.", "-.--."},
        {')', "-.--.-", "-.--.-"},
        {'+', ".-.-.", ".-.-."},
        {',', "--..--", "--..--"},
        {'-', "-....-", "-....-"},
        {'.', ".-.-.-", ".-.-.-"},
        {'/', "-..-.", "-..-."},
        {'0', "-----", "-----"},
        {'1', ".----", ".----"},
        {'2', "..---", "..---"},
        {'3', "...--", "...--"},
        {'4', "....-", "....-"},
        {'5', ".....", "....."},
        {'6', "-....", "-...."},
        {'7', "--...", "--..."},
        {'8', "---..", "---.."},
        {'9', "----.", "----."},
        {':', "---...", "---..."},
        {';', "-.-.-.", "-.-.-."},
        {'=', "-...-", "-...-"},
        {'?', "..--..", "..--.."},
        {'_', "..--.-", "..--.-"},
        // Accented letters: standard mode only.
        {192, ".--.-", ""},
        {193, ".--.-", ""},
        {194, ".--.-", ""},
        {197, ".--.-", ""},
        {224, ".--.-", ""},
        {225, ".--.-", ""},
        {226, ".--.-", ""},
        {229, ".--.-", ""},
        {196, ".-.-", ""},
        {228, ".-.-", ""},
        {199, "-.-..", ""},
        {231, "-.-..", ""},
        {200, "..-..", ""},
        {201, "..-..", ""},
        {232, "..-..", ""},
        {233, "..-..", ""},
        {209, "--.--", ""},
        {241, "--.--", ""},
        {211, "---.", ""},
        {214, "---.", ""},
        {243, "---.", ""},
        {246, "---.", ""},
        {219, "..--", ""},
        {251, "..--", ""},
        // Unrecognized in both modes.
        {'!', "", ""},
        {'#', "", ""},
        {'%', "", ""},
        {'&', "", ""},
        {'*', "", ""},
        {'<', "", ""},
        {'>', "", ""},
        {'[', "", ""},
        {'\\', "", ""},
        {']', "", ""},
        {'^', "", ""},
        {'{', "", ""},
        {'|', "", ""},
        {'}', "", ""},
        {'~', "", ""},
        {'@', "", ""},
        {'`', "", ""},
        {0, "", ""},
        {1, "", ""},
        {11, "", ""},
        {13, "", ""},
        {19, "", ""},
        {21, "", ""},
        {127, "", ""},
        {128, "", ""},
        {160, "", ""},
        {181, "", ""},
        {183, "", ""},
        {191, "", ""},
        {195, "", ""},
        {220, "", ""},
        {252, "", ""},
        {255, "", ""},
    };
    for (const Row& r : rows) {
        // Traced as an int, so a failing row shows its numeric code rather than a raw byte.
        SCOPED_TRACE(static_cast<int>(r.code));
        EXPECT_EQ(oneCharacter(false, r.code), r.standard);
        EXPECT_EQ(oneCharacter(true, r.code), r.barred);
        EXPECT_EQ(StandardPattern(r.code).value_or(""), r.standard);
    }
}

// Letters: both cases alike in standard mode; in barred mode the lower case is the letter and the upper case
// its barred form (R, S and V have none while no variant box is ticked).
TEST(CharacterSender, SoundsEveryLetterInBothModes)
{
    struct Row {
        char letter;
        const char* standard;
        const char* barred;
    };
    // In barred mode, upper-case I, R, S, T and V sound nothing here.
    const Row rows[] = {
        {'A', ".-", ".-.-"},    {'B', "-...", "-...-"}, {'C', "-.-.", "-.-.."}, {'D', "-..", ".--.."},
        {'E', ".", "..-.."},    {'F', "..-.", "..-.-"}, {'G', "--.", "--.-."},  {'H', "....", "----"},
        {'I', "..", ""},        {'J', ".---", "-.---"}, {'K', "-.-", "-.-.-"},  {'L', ".-..", ".-..-"},
        {'M', "--", "..--."},   {'N', "-.", "--.--"},   {'O', "---", "---."},   {'P', ".--.", ".--.-"},
        {'Q', "--.-", "---.-"}, {'R', ".-.", ""},       {'S', "...", ""},       {'T', "-", ""},
        {'U', "..-", "..--"},   {'V', "...-", ""},      {'W', ".--", ".---."},  {'X', "-..-", "-..--"},
        {'Y', "-.--", "-.--."}, {'Z', "--..", "--..-"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.letter);
        const auto upper = static_cast<std::uint8_t>(r.letter);
        // The lower-case letter, found by ASCII offset from the upper-case one.
        const auto lower = static_cast<std::uint8_t>(r.letter - 'A' + 'a');
        EXPECT_EQ(oneCharacter(false, upper), r.standard);
        EXPECT_EQ(oneCharacter(false, lower), r.standard);
        // In barred mode, a lower-case letter sounds its standard pattern.
        EXPECT_EQ(oneCharacter(true, lower), r.standard);
        EXPECT_EQ(oneCharacter(true, upper), r.barred);
    }
}

TEST(CharacterSender, BarredRSAndVFollowTheFirstTickedVariant)
{
    using namespace records;
    struct Row {
        char letter;
        std::initializer_list<BarredBox> ticked;
        const char* sounded;
    };
    // When several variant boxes are ticked, the first in box order wins, for example R1 over R2
    // and S2 over S3. Boxes for other letters leave R silent, a lower-case r ignores the boxes,
    // and E is unaffected by any of them.
    const Row rows[] = {
        {'R', {BoxR1}, ".-.-."},         {'R', {BoxR2}, ".-...-"},
        {'R', {BoxR1, BoxR2}, ".-.-."},  {'S', {BoxS1}, ".-..."},
        {'S', {BoxS2}, "...---"},        {'S', {BoxS3}, ".-.--"},
        {'S', {BoxS2, BoxS3}, "...---"}, {'S', {BoxS1, BoxS3}, ".-..."},
        {'V', {BoxV1}, "...-."},         {'V', {BoxV2}, "...-..."},
        {'V', {BoxV1, BoxV2}, "...-."},  {'R', {BoxS1, BoxV2}, ""},
        {'r', {BoxR2}, ".-."},           {'E', {BoxR1, BoxS1, BoxV1}, "..-.."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.letter << " with " << r.ticked.size() << " ticked");
        Rig rig;
        for (BarredBox box : r.ticked)
            rig.selection.BarredBoxes[static_cast<std::size_t>(box)] = 1;
        rig.sender.SendBarredCharacter(static_cast<std::uint8_t>(r.letter));
        EXPECT_EQ(rig.sounded(), r.sounded);
        // BarredPattern must give the same pattern without sounding anything.
        EXPECT_EQ(BarredPattern(static_cast<std::uint8_t>(r.letter), rig.selection).value_or(""), r.sounded);
    }
}

TEST(CharacterSender, SpacesAndWordGapPending)
{
    struct Case {
        const char* name;
        bool barred;
        bool noPause;
        bool pendingBefore;
        const char* text;
        const char* sounded;
        bool pendingAfter;
    };
    // With NoPauseForUnrecognized clear, each space sounds a gap and the pending flag is left
    // alone. With it set, a space sounds a gap only while WordGapPending is true and then clears
    // it, and each character sent, recognized or not, sets it again. For example, "A   B" gives
    // one gap after A.
    const Case cases[] = {
        {"every space is a gap", false, false, false, "A   B", ".-___-...", false},
        {"flag untouched while clear", false, false, true, "e ", "._", true},
        {"a run of spaces is one gap", false, true, false, "A   B", ".-_-...", true},
        {"same in barred mode", true, true, false, "a   b", ".-_-...", true},
        {"leading space after a gap", false, true, false, " e", ".", true},
        {"leading space after earlier text", false, true, true, " e", "_.", true},
        {"trailing space", false, true, false, "e ", "._", false},
        {"unrecognized re-arms", false, true, false, "!  ", "_", false},
        {"only spaces", true, true, false, "   ", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.selection.NoPauseForUnrecognized = c.noPause ? 1 : 0;
        rig.sender.WordGapPending = c.pendingBefore;
        rig.send(c.barred, c.text);
        EXPECT_EQ(rig.sounded(), c.sounded);
        EXPECT_EQ(rig.sender.WordGapPending, c.pendingAfter);
    }
}

TEST(CharacterSender, CancelledSoundsNothingAndChangesNothing)
{
    for (bool barred : {false, true}) {
        SCOPED_TRACE(barred);
        Rig rig;
        rig.run.Cancelled = true;
        rig.selection.NoPauseForUnrecognized = 1;
        // A mix of letters, a digit, spaces and a byte above 127; none of them may sound, move the
        // clock or set the pending flag.
        rig.send(barred, "Ae 5 \xB6");
        EXPECT_TRUE(rig.world.tone.edges.empty());
        EXPECT_EQ(rig.world.clock.now(), 0.0);
        EXPECT_FALSE(rig.sender.WordGapPending);
    }
}

// Cancel is tested once per character, on entry: the character in progress is finished.
TEST(CharacterSender, CancelDuringACharacterLetsItFinish)
{
    Rig rig;
    // Cancelled is checked only as each character begins, so A finishes and B never starts.
    rig.world.pump.atMs(200, [&] { rig.run.Cancelled = true; });  // inside A's dash
    rig.send(false, "AB");
    EXPECT_EQ(rig.sounded(), ".-");
}

// A key typed during a word gap sounds inside it and re-arms the next gap.
TEST(CharacterSender, CharacterSentInsideAWordGapReArmsTheNextOne)
{
    Rig rig;
    rig.selection.NoPauseForUnrecognized = 1;
    rig.sender.WordGapPending = true;
    // The pump delivers 'e' 100 ms into the gap that the space sounds; sending it sets
    // WordGapPending again, so the flag is still set after the space, and the next space uses it
    // up.
    rig.world.pump.atMs(100, [&] { rig.sender.SendStandardCharacter('e'); });
    rig.send(false, " ");
    EXPECT_TRUE(rig.sender.WordGapPending);
    rig.send(false, " ");
    EXPECT_FALSE(rig.sender.WordGapPending);
}

}  // namespace
}  // namespace tavo::engine
