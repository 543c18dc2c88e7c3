#include "sending/Decoder.h"

#include "sending/SyntheticKeying.h"
#include "sessions/CopyAlignment.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>
#include <ostream>
#include <string>
#include <vector>

namespace tavo::sending {
namespace {

using test::KeyingStyle;
using test::PracticeText;
using test::SyntheticSender;

// Runs the decoder until `limitMs` on the timer it asks for, as the window runs it. A deadline asked for again
// once it has been reached would spin the window's timer: that fails.
void RunTimers(Decoder& decoder, double limitMs)
{
    while (const std::optional<double> due = decoder.nextDeadline()) {
        if (*due > limitMs)
            return;
        decoder.advanceTo(*due);
        const std::optional<double> again = decoder.nextDeadline();
        if (again && *again <= *due) {
            ADD_FAILURE() << "the decoder asks again for " << *again << " ms once at " << *due << " ms";
            return;
        }
    }
}

// Runs the decoder over keying as the window runs it: each edge as it comes, and in the silences the timer
// the decoder asks for.
std::string Decode(Decoder& decoder, const std::vector<KeyingEdge>& edges)
{
    for (const KeyingEdge& e : edges) {
        RunTimers(decoder, e.timeMs);
        decoder.edge(e);
    }
    RunTimers(decoder, edges.empty() ? 0.0 : edges.back().timeMs + 60000.0);
    return decoder.text();
}

std::string Decode(const std::vector<KeyingEdge>& edges)
{
    Decoder decoder;
    return Decode(decoder, edges);
}

struct Accuracy {
    int sent = 0;
    int right = 0;
    int extra = 0;
    double percent() const { return sent + extra == 0 ? 100.0 : 100.0 * right / (sent + extra); }
};

// Characters right by the program's copy aligner: a dropped or extra character costs one, not the rest of
// the text; spacing is not graded here.
Accuracy Score(const std::string& sent, const std::string& decoded)
{
    const auto alignment =
        sessions::AlignCopy(sessions::SentSymbols(sent), sessions::CopySymbols(QString::fromLatin1(decoded)));
    Accuracy a;
    if (!alignment)
        return a;
    for (const sessions::AlignedPair& p : *alignment) {
        const bool sentChar = p.sent && p.sent->symbol != sessions::kGap;
        const bool copiedChar = p.copied && p.copied->symbol != sessions::kGap;
        a.sent += sentChar ? 1 : 0;
        a.extra += !sentChar && copiedChar ? 1 : 0;
        a.right += sentChar && copiedChar && p.sent->symbol == p.copied->symbol ? 1 : 0;
    }
    return a;
}

// Word spaces right: the decoded words against the sent words, position by position in the aligned text.
int Words(const std::string& text)
{
    int words = 0;
    bool in = false;
    for (char c : text) {
        if (c != ' ' && !in)
            ++words;
        in = c != ' ';
    }
    return words;
}

// Jitter: every mark and space is off its ideal length by a normal draw of this standard deviation (20 %
// closes up one character space in sixty to what an element space may be).
struct AccuracyCase {
    double wpm;
    double jitter;
    double least;  // [%] characters right at least
};

void PrintTo(const AccuracyCase& c, std::ostream* os) { *os << c.wpm << " wpm, jitter " << c.jitter; }

class DecoderAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(DecoderAccuracy, ReadsSyntheticKeyingWithoutBeingToldTheSpeed)
{
    const AccuracyCase& c = GetParam();
    // Three texts of 60 words each, with seeds of their own.
    Accuracy total;
    int wordsSent = 0;
    int wordsDecoded = 0;
    for (std::uint32_t seed : {11u, 12u, 13u}) {
        const std::string text = PracticeText(seed, 60);
        SyntheticSender sender(seed * 7u + static_cast<std::uint32_t>(c.wpm));
        KeyingStyle style;
        style.wpm = c.wpm;
        style.jitter = c.jitter;
        sender.send(text, style);
        const std::string decoded = Decode(sender.edges);
        const Accuracy a = Score(text, decoded);
        total.sent += a.sent;
        total.right += a.right;
        total.extra += a.extra;
        wordsSent += Words(text);
        wordsDecoded += Words(decoded);
        if (a.percent() < c.least)
            ADD_FAILURE() << "seed " << seed << "\nsent:    " << text << "\ndecoded: " << decoded;
    }
    std::printf("decoder: %4.0f wpm, jitter %2.0f %%: %6.2f %% of %d characters right, %d words for %d sent\n", c.wpm,
                100.0 * c.jitter, total.percent(), total.sent, wordsDecoded, wordsSent);
    EXPECT_GE(total.percent(), c.least);
}

INSTANTIATE_TEST_SUITE_P(Speeds, DecoderAccuracy,
                         ::testing::Values(AccuracyCase{5, 0.0, 99}, AccuracyCase{15, 0.0, 99},
                                           AccuracyCase{25, 0.0, 99}, AccuracyCase{40, 0.0, 99},
                                           AccuracyCase{5, 0.10, 99}, AccuracyCase{15, 0.10, 99},
                                           AccuracyCase{25, 0.10, 99}, AccuracyCase{40, 0.10, 99},
                                           AccuracyCase{5, 0.15, 95}, AccuracyCase{15, 0.15, 95},
                                           AccuracyCase{25, 0.15, 95}, AccuracyCase{40, 0.15, 95},
                                           AccuracyCase{5, 0.20, 85}, AccuracyCase{15, 0.20, 85},
                                           AccuracyCase{25, 0.20, 85}, AccuracyCase{40, 0.20, 85}));

TEST(Decoder, ReadsPlainKeying)
{
    SyntheticSender sender(1);
    sender.send("PARIS PARIS CQ DE W1AW", {});
    EXPECT_EQ(Decode(sender.edges), "PARIS PARIS CQ DE W1AW ");
}

TEST(Decoder, FollowsChangesOfSpeedWithinAText)
{
    // 15 wpm, then 25, then 10, then 40, then 20, without a pause: 60 words at each.
    SyntheticSender sender(21);
    std::string text;
    std::uint32_t seed = 30;
    for (double wpm : {15.0, 25.0, 10.0, 40.0, 20.0}) {
        const std::string part = PracticeText(seed++, 60) + " ";
        KeyingStyle style;
        style.wpm = wpm;
        style.jitter = 0.05;
        sender.send(part, style);
        text += part;
    }
    Decoder decoder;
    const Accuracy a = Score(text, Decode(decoder, sender.edges));
    std::printf("decoder: speed changes 15-25-10-40-20 wpm: %6.2f %% of %d characters right\n", a.percent(), a.sent);
    // A jump to four times the speed costs a few characters where it happens.
    EXPECT_GE(a.percent(), 98.0);
    EXPECT_NEAR(decoder.speedWpm(), 20.0, 2.0);
}

TEST(Decoder, ReadsFarnsworthSpacingFromTheSendersOwnGaps)
{
    for (const auto& [characterWpm, overallWpm] : {std::pair{18.0, 5.0}, std::pair{20.0, 10.0}, std::pair{15.0, 8.0}}) {
        SyntheticSender sender(5);
        const std::string text = PracticeText(77, 80);
        KeyingStyle style;
        style.wpm = characterWpm;
        style.farnsworthWpm = overallWpm;
        style.jitter = 0.05;
        sender.send(text, style);
        const std::string decoded = Decode(sender.edges);
        const Accuracy a = Score(text, decoded);
        std::printf("decoder: Farnsworth %2.0f/%2.0f wpm: %6.2f %% of %d characters right, %d words for %d sent\n",
                    characterWpm, overallWpm, a.percent(), a.sent, Words(decoded), Words(text));
        EXPECT_GE(a.percent(), 99.0) << decoded;
        // Once a word space has been heard, the long character spaces are no longer taken for word spaces.
        EXPECT_LE(Words(decoded), Words(text) + 5) << decoded;
    }
}

TEST(Decoder, ReadsABugsLongDahs)
{
    for (double dahUnits : {4.0, 5.0}) {
        SyntheticSender sender(9);
        const std::string text = PracticeText(91, 80);
        KeyingStyle style;
        style.wpm = 22.0;
        style.dahUnits = dahUnits;
        style.jitter = 0.08;
        sender.send(text, style);
        const Accuracy a = Score(text, Decode(sender.edges));
        std::printf("decoder: bug, dahs of %.0f dits: %6.2f %% of %d characters right\n", dahUnits, a.percent(),
                    a.sent);
        EXPECT_GE(a.percent(), 99.0);
    }
}

TEST(Decoder, ShowsAnUnknownPatternAsAMarkerWithItsDotsAndDashes)
{
    SyntheticSender sender(2);
    KeyingStyle style;
    sender.send("PARIS ", style);
    // Eight dits, the error signal, which the code table has no character for; then a pattern of none.
    for (int i = 0; i < 8; ++i) {
        sender.mark(80.0, 0.0);
        sender.space(i < 7 ? 80.0 : 560.0, 0.0);
    }
    for (const char c : std::string("..--..--")) {
        sender.mark(c == '-' ? 240.0 : 80.0, 0.0);
        sender.space(80.0, 0.0);
    }
    sender.space(480.0, 0.0);
    sender.send("TEST", style);
    EXPECT_EQ(Decode(sender.edges), "PARIS [........] [..--..--] TEST ");
    EXPECT_FALSE(CharacterForPattern("........"));
    EXPECT_EQ(CharacterForPattern(".-"), std::optional<std::uint8_t>('A'));
    EXPECT_EQ(CharacterForPattern("..--.."), std::optional<std::uint8_t>('?'));
}

TEST(Decoder, ResynchronisesAfterGarbageAndAKeyHeldForMinutes)
{
    SyntheticSender sender(3);
    KeyingStyle style;
    style.wpm = 20.0;
    sender.send("CQ CQ ", style);
    // Garbage: marks and spaces of every length, fixed by the seed.
    std::mt19937 random(4);
    for (int i = 0; i < 40; ++i) {
        sender.mark(5.0 + static_cast<double>(random() % 400), 0.0);
        sender.space(5.0 + static_cast<double>(random() % 300), 0.0);
    }
    sender.space(2000.0, 0.0);
    sender.send("DE W1AW ", style);
    sender.mark(3 * 60 * 1000.0, 0.0);  // a key held for three minutes
    sender.space(2000.0, 0.0);
    sender.send("THE QUICK BROWN FOX", style);
    const std::string decoded = Decode(sender.edges);
    const std::size_t de = decoded.find("DE W1AW ");
    ASSERT_NE(de, std::string::npos) << decoded;
    EXPECT_EQ(decoded.substr(0, 6), "CQ CQ ");
    EXPECT_EQ(decoded.substr(de), "DE W1AW [-] THE QUICK BROWN FOX ");
}

TEST(Decoder, MeasuresTheSendersSpeedAndJudgesEveryElement)
{
    SyntheticSender sender(8);
    KeyingStyle style;
    style.wpm = 24.0;
    sender.send("PARIS PARIS", style);
    Decoder decoder;
    EXPECT_EQ(Decode(decoder, sender.edges), "PARIS PARIS ");
    EXPECT_NEAR(decoder.speedWpm(), 24.0, 0.01);
    EXPECT_NEAR(decoder.unitMs(), 50.0, 0.01);
    // P: .--. then a character space: dit, element space, dah, ..., dit, character space.
    const std::vector<KeyedElement>& e = decoder.elements();
    ASSERT_GE(e.size(), 8u);
    EXPECT_EQ(e[0].kind, ElementKind::Dit);
    EXPECT_EQ(e[1].kind, ElementKind::ElementSpace);
    EXPECT_EQ(e[2].kind, ElementKind::Dah);
    EXPECT_EQ(e[7].kind, ElementKind::CharacterSpace);
    EXPECT_DOUBLE_EQ(e[2].lengthMs, 150.0);
    const auto words =
        std::count_if(e.begin(), e.end(), [](const KeyedElement& k) { return k.kind == ElementKind::WordSpace; });
    EXPECT_EQ(words, 1);
}

TEST(Decoder, ShowsEachCharacterWhenTheSilenceAfterItIsLongEnough)
{
    Decoder decoder;
    std::string shown;
    decoder.setTextListener([&shown](std::string_view added) { shown += added; });
    SyntheticSender sender(6);
    sender.send("HELLO HELLO ", {});  // 15 wpm: a dit of 80 ms
    Decode(decoder, sender.edges);
    ASSERT_EQ(shown, "HELLO HELLO ");
    // The next character is shown once its silence passes the character threshold, not at the next mark.
    const double start = sender.nowMs();
    decoder.edge({true, start});
    decoder.edge({false, start + 240.0});  // T
    ASSERT_TRUE(decoder.nextDeadline());
    EXPECT_GT(*decoder.nextDeadline(), start + 240.0 + 80.0);
    EXPECT_LT(*decoder.nextDeadline(), start + 240.0 + 240.0);
    decoder.advanceTo(*decoder.nextDeadline());
    EXPECT_EQ(shown, "HELLO HELLO T");
    decoder.advanceTo(start + 240.0 + 7 * 80.0);
    EXPECT_EQ(shown, "HELLO HELLO T ");
    EXPECT_FALSE(decoder.nextDeadline());
}

// The echo drill clears the text before each answer: the prompt sounding meanwhile is no space of the
// sender's. It is neither judged as an element nor learnt from, so each answer ends (its word space written)
// as soon after its last mark as the first did.
TEST(Decoder, ThePauseAfterAClearIsNoSpaceOfTheSenders)
{
    Decoder decoder;
    decoder.expect({60.0, 180.0, 60.0, 180.0, 420.0});  // 20 wpm
    double nowMs = 0.0;
    double spaceAtMs = 0.0;
    decoder.setTextListener([&](std::string_view added) {
        if (added == " ")
            spaceAtMs = nowMs;
    });
    const auto runTo = [&](double limitMs) {
        while (const std::optional<double> due = decoder.nextDeadline()) {
            if (*due > limitMs)
                break;
            nowMs = *due;
            decoder.advanceTo(nowMs);
        }
    };
    SyntheticSender sender(8);
    KeyingStyle style;
    style.wpm = 20.0;
    std::optional<double> firstEndMs;
    for (int answer = 0; answer < 4; ++answer) {
        decoder.clearText();
        sender.space(4000.0, 0.0);  // the prompt sounds: 67 dits
        const std::size_t first = sender.edges.size();
        sender.send("PARIS ", style);
        for (std::size_t i = first; i < sender.edges.size(); ++i) {
            runTo(sender.edges[i].timeMs);
            decoder.edge(sender.edges[i]);
        }
        runTo(sender.nowMs() + 3000.0);
        EXPECT_EQ(decoder.text(), "PARIS ") << "answer " << answer;
        ASSERT_FALSE(decoder.elements().empty());
        const ElementKind kind = decoder.elements().front().kind;
        EXPECT_TRUE(kind == ElementKind::Dit || kind == ElementKind::Dah) << "answer " << answer;
        const double endMs = spaceAtMs - sender.edges.back().timeMs;
        if (!firstEndMs)
            firstEndMs = endMs;
        EXPECT_NEAR(endMs, *firstEndMs, 1.0) << "answer " << answer;
    }
}

}  // namespace
}  // namespace tavo::sending
