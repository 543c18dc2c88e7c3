/*
 * Checks that AnalyseFist turns decoded keying into a report of the unit length, speeds,
 * per-element means, spreads and histograms, timing ratios and written advice. FistOf keys
 * practice text with a SyntheticSender, feeds each edge to a Decoder, and passes the decoder's
 * elements to AnalyseFist. Some tests cover clean keying and one fault at a time. Others cover
 * known timing errors, an unsteady speed, jitter, and input too short or with an outlier.
 */
#include "sending/FistAnalysis.h"

#include "sending/Decoder.h"
#include "sending/SyntheticKeying.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::sending {
namespace {

using test::KeyingStyle;
using test::PracticeText;
using test::SyntheticSender;

// Turns an element kind into its index in the report's per-element array.
std::size_t Kind(ElementKind kind) { return static_cast<std::size_t>(kind); }

// The fist of keying in `style`, read by the decoder as the window reads it.
FistReport FistOf(const KeyingStyle& style, std::size_t words = 40, std::uint32_t seed = 5)
{
    SyntheticSender sender(seed);
    sender.send(PracticeText(seed, words), style);
    Decoder decoder;
    for (const KeyingEdge& e : sender.edges) {
        // Deadlines due at or before the edge are run first, so the decoder settles pending
        // timings in time order before it sees the edge.
        while (decoder.nextDeadline() && *decoder.nextDeadline() <= e.timeMs)
            decoder.advanceTo(*decoder.nextDeadline());
        decoder.edge(e);
    }
    // A minute past the last edge lets every deadline still pending pass, so the final element is
    // handed out.
    decoder.advanceTo(sender.nowMs() + 60000.0);
    return AnalyseFist(decoder.elements());
}

std::string AllAdvice(const FistReport& report)
{
    std::string all;
    for (const std::string& a : report.advice)
        all += a + "\n";
    return all;
}

TEST(FistAnalysis, CleanKeyingMeasuresIdealAtItsOwnSpeed)
{
    KeyingStyle style;
    style.wpm = 20.0;
    const FistReport r = FistOf(style);
    // At 20 wpm the dit unit is 1200 / 20 = 60 ms.
    EXPECT_NEAR(r.unitMs, 60.0, 1e-6);
    EXPECT_NEAR(r.parisWpm, 20.0, 1e-6);
    EXPECT_NEAR(r.speedWpm, 1025.0 / 60.0, 1e-6);  // the program's own measure
    for (std::size_t k = 0; k < kElementKinds; ++k) {
        EXPECT_GT(r.elements[k].count, 0) << k;
        EXPECT_NEAR(r.elements[k].meanUnits, r.elements[k].idealUnits, 1e-6) << k;
        EXPECT_NEAR(r.elements[k].spreadUnits, 0.0, 1e-6) << k;
    }
    EXPECT_NEAR(r.dahDitRatio, 3.0, 1e-6);
    EXPECT_NEAR(r.elementSpaceRatio, 1.0, 1e-6);
    EXPECT_NEAR(r.characterSpaceRatio, 3.0, 1e-6);
    EXPECT_NEAR(r.wordSpaceRatio, 7.0, 1e-6);
    EXPECT_NEAR(r.speedVariation, 0.0, 1e-6);
    // Every dit in the bin from 1 to 1.25 dit lengths, every dah from 3 to 3.25.
    const ElementFigures& dits = r.elements[Kind(ElementKind::Dit)];
    // Bins are a quarter dit length wide, so a dit of exactly 1 unit falls in bin 4 and a dah of 3
    // units in bin 12.
    EXPECT_EQ(dits.histogram[4], dits.count);
    const ElementFigures& dahs = r.elements[Kind(ElementKind::Dah)];
    EXPECT_EQ(dahs.histogram[12], dahs.count);
    EXPECT_EQ(AllAdvice(r), "Your timing is even and close to the ideal.\n");
}

struct FaultCase {
    const char* name;
    KeyingStyle style;
    // Compared against only the first piece of advice, so later advice may vary.
    const char* advice;  // the first sentence of the advice
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Every fault case starts from clean 18 wpm keying and changes one length.
KeyingStyle With(void (*change)(KeyingStyle&))
{
    KeyingStyle s;
    s.wpm = 18.0;
    change(s);
    return s;
}

class FistFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FistFaults, NamesTheFaultInWords)
{
    const FaultCase& c = GetParam();
    const FistReport r = FistOf(c.style);
    // Asserted first so that front() is never taken from an empty list.
    ASSERT_FALSE(r.advice.empty());
    EXPECT_EQ(r.advice.front(), c.advice) << AllAdvice(r);
}

INSTANTIATE_TEST_SUITE_P(
    Fists, FistFaults,
    ::testing::Values(FaultCase{"ShortCharacterSpaces", With([](KeyingStyle& s) { s.characterSpaceUnits = 2.1; }),
                                "Your character spaces are short: 2.1 dit lengths instead of 3."},
                      FaultCase{"LongWordSpaces", With([](KeyingStyle& s) { s.wordSpaceUnits = 10.0; }),
                                "Your word spaces are long: 10.0 dit lengths instead of 7."},
                      // Heavy dahs are measured against the dits and spaces, which stay right.
                      FaultCase{"HeavyDahs", With([](KeyingStyle& s) { s.dahUnits = 4.2; }),
                                "Your dahs are long: 4.2 dit lengths instead of 3."},
                      FaultCase{"ClippedElementSpaces", With([](KeyingStyle& s) { s.elementSpaceUnits = 0.6; }),
                                "Your spaces between elements are short: 0.6 dit lengths instead of 1."}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

TEST(FistAnalysis, RatiosOfAFistWithKnownErrors)
{
    KeyingStyle style;
    style.wpm = 18.0;
    // Dits stay at their ideal length, so the dah/dit and element-space ratios match the lengths
    // set here exactly.
    style.dahUnits = 4.0;
    style.elementSpaceUnits = 1.5;
    style.characterSpaceUnits = 2.5;
    const FistReport r = FistOf(style);
    EXPECT_NEAR(r.dahDitRatio, 4.0, 1e-6);
    EXPECT_NEAR(r.elementSpaceRatio, 1.5, 1e-6);
    // Whatever the unit, the figures stay in proportion to one another.
    EXPECT_NEAR(r.characterSpaceRatio / r.elements[Kind(ElementKind::Dit)].meanUnits, 2.5, 1e-6);
    // The word space is left at its default, so divided by the dit mean it comes out at 7.
    EXPECT_NEAR(r.wordSpaceRatio / r.elements[Kind(ElementKind::Dit)].meanUnits, 7.0, 1e-6);
}

TEST(FistAnalysis, AnUnsteadySpeedIsMeasuredAndMentioned)
{
    SyntheticSender sender(3);
    // Ten four-word runs alternate between 14 and 22 wpm, each with its own text seed and a
    // trailing space between runs.
    for (int i = 0; i < 10; ++i) {
        KeyingStyle style;
        style.wpm = i % 2 == 0 ? 14.0 : 22.0;
        sender.send(PracticeText(40 + static_cast<std::uint32_t>(i), 4) + " ", style);
    }
    Decoder decoder;
    // The same driving as in FistOf, done inline because this keying spans several styles.
    for (const KeyingEdge& e : sender.edges) {
        while (decoder.nextDeadline() && *decoder.nextDeadline() <= e.timeMs)
            decoder.advanceTo(*decoder.nextDeadline());
        decoder.edge(e);
    }
    decoder.advanceTo(sender.nowMs() + 60000.0);
    const FistReport r = AnalyseFist(decoder.elements());
    EXPECT_GT(r.speedVariation, 15.0);
    EXPECT_NE(AllAdvice(r).find("Your speed varies by "), std::string::npos) << AllAdvice(r);
}

TEST(FistAnalysis, JitterSpreadsTheHistograms)
{
    KeyingStyle style;
    style.wpm = 15.0;
    style.jitter = 0.1;
    const FistReport r = FistOf(style, 60);
    const ElementFigures& dits = r.elements[Kind(ElementKind::Dit)];
    // A jitter of 0.1 should give a dit spread near 0.1 dit lengths, within 0.03.
    EXPECT_NEAR(dits.spreadUnits, 0.1, 0.03);
    int binned = 0;
    for (int n : dits.histogram)
        binned += n;
    // Every measured dit lands in some bin, so the bin counts add up to the dit count.
    EXPECT_EQ(binned, dits.count);
    EXPECT_GT(dits.histogram[3] + dits.histogram[5], 0);  // some below 1, some above 1.25
}

TEST(FistAnalysis, TooLittleKeyingAndOutliersAreNotJudged)
{
    // With no elements at all, the advice is only a request for more keying.
    EXPECT_EQ(AllAdvice(AnalyseFist({})), "Send a few characters to have your fist measured.\n");
    KeyingStyle style;
    // One short word from seed 1 gives fewer than kMinCharacters characters, so only the request
    // for at least 5 characters is given.
    const FistReport few = FistOf(style, 1, 1);  // one short word
    ASSERT_LT(few.characters, kMinCharacters);
    EXPECT_EQ(AllAdvice(few), "Send at least 5 characters to have your fist measured.\n");

    // A key held for a minute among clean keying changes none of the figures.
    std::vector<KeyedElement> elements = {{ElementKind::Dit, 0, 60, 60},
                                          {ElementKind::ElementSpace, 60, 60, 60},
                                          {ElementKind::Dah, 120, 180, 60},
                                          {ElementKind::CharacterSpace, 300, 180, 60},
                                          {ElementKind::Dah, 480, 60000, 60, true}};
    // A unit of 60 ms and a dah count of 1 show that the minute-long dah is kept out of the
    // figures.
    const FistReport r = AnalyseFist(elements);
    EXPECT_NEAR(r.unitMs, 60.0, 1e-9);
    EXPECT_EQ(r.elements[Kind(ElementKind::Dah)].count, 1);
}

}  // namespace
}  // namespace tavo::sending
