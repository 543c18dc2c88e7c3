/*
 * Tests how Update_Code_Attributes turns a code speed and a character speed into five durations,
 * and how ComputeCustomCodeSpeed turns durations back into a speed. It also tests how
 * TestForValidRanges reports one out-of-range field at a time, and how DelayFactor stores and
 * scales its factor. extendedDerivation restates the derivation in long double: a unit of
 * 1025/speed ms for each speed, plus 13 % of fifty units' difference added to the character and
 * word pauses. The last tests sweep every speed from 2 to 32767 and a large range of model words,
 * and fold the results into a digest that holds every machine to the same integers.
 */
#include "records/CodeAttributes.h"
#include "support/FakeBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace tavo::records {
namespace {

// The five derived durations in milliseconds, in the order the expected tables list them.
struct Durations {
    int dots, dashes, pauseAfter, betweenCharacters, betweenWords;
};

void expectDurations(const CodeAttributes& a, const Durations& d)
{
    EXPECT_EQ(a.DurationOfDots, d.dots);
    EXPECT_EQ(a.DurationOfDashes, d.dashes);
    EXPECT_EQ(a.PauseAfterDotsDashes, d.pauseAfter);
    EXPECT_EQ(a.PauseBetweenCharacters, d.betweenCharacters);
    EXPECT_EQ(a.PauseBetweenWords, d.betweenWords);
}

TEST(CodeAttributes, StartUpValuesAreWhatTheDefaultSpeedsDerive)
{
    const CodeAttributes defaults;
    EXPECT_EQ(defaults.CodeSpeed, 3);
    EXPECT_EQ(defaults.CharSpeed, 13);
    EXPECT_FALSE(defaults.CustomTiming);
    EXPECT_EQ(defaults.DelayForFastCPU.value(), 1.0L);
    EXPECT_EQ(defaults.FreqOfTone, 600);

    // DurationOfDots is zeroed so the comparison with the defaults shows that the update wrote it;
    // edited starts true so its clearing on success can be seen.
    CodeAttributes derived;
    derived.DurationOfDots = 0;
    bool edited = true;
    ASSERT_TRUE(Update_Code_Attributes(3, 13, derived, edited));
    EXPECT_EQ(derived, defaults);
    EXPECT_FALSE(edited);
}

// Several pairs sit on or next to a half after the 13 % product; only 64-bit-significand arithmetic with
// ties to even gives these figures.
TEST(CodeAttributes, SpeedsDeriveDurations)
{
    struct Case {
        int code, chr;
        Durations expected;
    };
    // For 3/13 the units are 342 and 79, so the difference is 50·342 − 50·79 = 13150, and the
    // table fixes its 13 % at 2735 − 3·342 = 1709; then 7·342 + 1709 = 4103. For 20/10 the units
    // are 51 and 102 (102.5 going to even), the extra comes to −332, and the pause between
    // characters is 3·51 − 332 = −179.
    const Case cases[] = {
        {3, 13, {79, 237, 79, 2735, 4103}},  {4, 11, {93, 279, 93, 1828, 2852}},   {15, 20, {51, 153, 51, 314, 586}},
        {10, 20, {51, 153, 51, 638, 1046}},  {10, 10, {102, 306, 102, 306, 714}},  {50, 50, {20, 60, 20, 60, 140}},
        {13, 13, {79, 237, 79, 237, 553}},   {2, 2, {512, 1536, 512, 1536, 3584}}, {2, 50, {20, 60, 20, 4734, 6782}},
        {20, 10, {102, 306, 102, -179, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << "/" << c.chr);
        CodeAttributes a;
        a.FreqOfTone = 777;
        bool edited = true;
        EXPECT_TRUE(Update_Code_Attributes(c.code, c.chr, a, edited));
        expectDurations(a, c.expected);
        EXPECT_FALSE(edited);
        EXPECT_EQ(a.FreqOfTone, 777);  // only the durations are derived
    }
}

TEST(CodeAttributes, SpeedBelowTwoIsRefusedAndChangesNothing)
{
    // Each speed is refused on its own. Under 2, false comes back before anything is written, and
    // edited keeps its value.
    const int speeds[][2] = {{1, 13}, {0, 13}, {-4, 13}, {3, 1}, {3, 0}};
    for (const auto& s : speeds) {
        SCOPED_TRACE(testing::Message() << s[0] << "/" << s[1]);
        CodeAttributes a;
        a.DurationOfDots = 100;
        const CodeAttributes before = a;
        bool edited = true;
        EXPECT_FALSE(Update_Code_Attributes(s[0], s[1], a, edited));
        EXPECT_EQ(a, before);
        EXPECT_TRUE(edited);
    }
}

TEST(CodeAttributes, CustomCodeSpeedFromDurations)
{
    struct Case {
        Durations d;
        int speed;
    };
    // Durations that do not come from the dialog's speeds still map to a speed, here 113. All-zero
    // durations give 0, and a lone 1 ms saturates at INT16_MAX rather than wrapping.
    const Case cases[] = {
        {{79, 237, 79, 2735, 4103}, 3},    {{50, 150, 50, 150, 350}, 20},   {{10, 30, 10, 20, 60}, 113},
        {{500, 1500, 500, 4000, 6000}, 1}, {{102, 306, 102, 306, 714}, 10}, {{0, 0, 0, 0, 0}, 0},
        {{0, 0, 0, 0, 1}, INT16_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(ComputeCustomCodeSpeed(c.d.dots, c.d.dashes, c.d.pauseAfter, c.d.betweenCharacters, c.d.betweenWords),
                  c.speed);
    }
}

TEST(CodeAttributes, RangeChecksReportOnlyTheFirstFailure)
{
    const char* kCode = "The Code Speed must be between 3 and 50.";
    const char* kChar = "The Character Speed must be between 10 and 50.";
    const char* kCharBelowCode = "The Character Speed must be greater than or equal to the Code Speed.";
    const char* kDelay = "The Delay for Fast CPU must be between 1.0 and 10.0.";
    const char* kFreq = "The Frequency of Tone must be between 100 and 1000.";
    const char* kDots = "The Duration of Dots must be between 10 and 500.";
    const char* kDashes = "The Duration of Dashes must be between 30 and 1500.";
    const char* kAfter = "The Pause after Dots/Dashes must be between 10 and 500.";
    const char* kBetweenChars = "The Pause between Characters must be between 20 and 4000.";
    const char* kBetweenWords = "The Pause between Words must be between 60 and 6000.";
    using Edit = std::function<void(CodeAttributes&)>;
    struct Case {
        const char* name;
        Edit edit;
        const char* message;  // nullptr: every check passes
    };
    // TestForValidRanges returns true when some field fails and shows exactly one error box, with
    // help topic 0. The last two cases show that the code speed is checked before the frequency,
    // and the frequency before the dots. "code 51" with character speed 50 shows that the code
    // range comes before the character-below-code rule. A code speed of 2 fails here although
    // Update_Code_Attributes accepts it.
    const Case cases[] = {
        {"defaults", [](CodeAttributes&) {}, nullptr},
        {"code 0", [](CodeAttributes& a) { a.CodeSpeed = 0; }, kCode},
        {"code 2", [](CodeAttributes& a) { a.CodeSpeed = 2; }, kCode},
        {"code 51",
         [](CodeAttributes& a) {
             a.CodeSpeed = 51;
             a.CharSpeed = 50;
         },
         kCode},
        {"char 9", [](CodeAttributes& a) { a.CharSpeed = 9; }, kChar},
        {"char 51", [](CodeAttributes& a) { a.CharSpeed = 51; }, kChar},
        {"char below code", [](CodeAttributes& a) { a.CodeSpeed = 20; }, kCharBelowCode},
        {"bounds inclusive",
         [](CodeAttributes& a) {
             a.CodeSpeed = 50;
             a.CharSpeed = 50;
             a.DelayForFastCPU = DelayFactor::fromValue(10.0L);
             a.FreqOfTone = 1000;
             a.DurationOfDots = 500;
             a.DurationOfDashes = 1500;
             a.PauseAfterDotsDashes = 500;
             a.PauseBetweenCharacters = 4000;
             a.PauseBetweenWords = 6000;
         },
         nullptr},
        {"lower bounds inclusive",
         [](CodeAttributes& a) {
             a.CharSpeed = 10;
             a.FreqOfTone = 100;
             a.DurationOfDots = 10;
             a.DurationOfDashes = 30;
             a.PauseAfterDotsDashes = 10;
             a.PauseBetweenCharacters = 20;
             a.PauseBetweenWords = 60;
         },
         nullptr},
        {"delay 0.95", [](CodeAttributes& a) { a.DelayForFastCPU = DelayFactor::fromValue(0.95L); }, kDelay},
        {"delay 10.05", [](CodeAttributes& a) { a.DelayForFastCPU = DelayFactor::fromValue(10.05L); }, kDelay},
        {"delay NaN",
         [](CodeAttributes& a) {
             // A NaN factor is reported as out of range, just as 0.95 and 10.05 are.
             a.DelayForFastCPU = DelayFactor::fromValue(std::numeric_limits<long double>::quiet_NaN());
         },
         kDelay},
        {"freq 99", [](CodeAttributes& a) { a.FreqOfTone = 99; }, kFreq},
        {"freq 1001", [](CodeAttributes& a) { a.FreqOfTone = 1001; }, kFreq},
        {"dots 9", [](CodeAttributes& a) { a.DurationOfDots = 9; }, kDots},
        {"dots 501", [](CodeAttributes& a) { a.DurationOfDots = 501; }, kDots},
        {"dashes 29", [](CodeAttributes& a) { a.DurationOfDashes = 29; }, kDashes},
        {"dashes 1501", [](CodeAttributes& a) { a.DurationOfDashes = 1501; }, kDashes},
        {"after 9", [](CodeAttributes& a) { a.PauseAfterDotsDashes = 9; }, kAfter},
        {"after 501", [](CodeAttributes& a) { a.PauseAfterDotsDashes = 501; }, kAfter},
        {"between chars 19", [](CodeAttributes& a) { a.PauseBetweenCharacters = 19; }, kBetweenChars},
        {"between chars 4001", [](CodeAttributes& a) { a.PauseBetweenCharacters = 4001; }, kBetweenChars},
        {"between words 59", [](CodeAttributes& a) { a.PauseBetweenWords = 59; }, kBetweenWords},
        {"between words -1", [](CodeAttributes& a) { a.PauseBetweenWords = -1; }, kBetweenWords},
        {"between words 6001", [](CodeAttributes& a) { a.PauseBetweenWords = 6001; }, kBetweenWords},
        {"code and freq wrong",
         [](CodeAttributes& a) {
             a.CodeSpeed = 0;
             a.FreqOfTone = 0;
         },
         kCode},
        {"freq and dots wrong",
         [](CodeAttributes& a) {
             a.FreqOfTone = 0;
             a.DurationOfDots = 0;
         },
         kFreq},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeAttributes a;
        c.edit(a);
        // Fresh boxes for each case, so shown holds only that case's messages.
        test::FakeBoxes boxes;
        EXPECT_EQ(TestForValidRanges(a, boxes), c.message != nullptr);
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].kind, "error");
            EXPECT_EQ(boxes.shown[0].text, c.message);
            EXPECT_EQ(boxes.shown[0].helpTopic, 0);
        }
    }
}

TEST(DelayFactor, KeepsFortyBitSignificandRoundingTiesAwayFromZero)
{
    const long double ulp = std::ldexp(1.0L, -39);  // one unit in the last place of 1.x at 40 bits
    struct Case {
        long double in, out;
    };
    const Case cases[] = {
        {1.0L, 1.0L},
        {1.0L + ulp / 2, 1.0L + ulp},    // tie: away from zero
        {-1.0L - ulp / 2, -1.0L - ulp},  // tie: away from zero
        {1.0L + ulp / 4, 1.0L},
        {1.0L + ulp * 3 / 4, 1.0L + ulp},
        {3.0L + ulp * 5 / 2, 3.0L + ulp * 2},  // 3.x has an ulp twice as large: 1.25 of it
        {0.0L, 0.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.in - 1.0L));
        EXPECT_EQ(roundTo40Bits(c.in), c.out);
        // fromValue rounds exactly as roundTo40Bits does, so value() returns the 40-bit figure and
        // never the input.
        EXPECT_EQ(DelayFactor::fromValue(c.in).value(), c.out);
    }
    // 0.1 is not representable: the factor holds it at 40 bits, not at 64.
    EXPECT_NE(DelayFactor::fromValue(0.1L).value(), 0.1L);
    EXPECT_NEAR(static_cast<double>(DelayFactor::fromValue(0.1L).value()), 0.1, 1e-12);
}

TEST(DelayFactor, ScalesDurationsRoundingTiesToEven)
{
    struct Case {
        long double factor;
        std::int32_t ms, scaled;
    };
    // Ties go to even: 1.5·79 = 118.5 gives 118, 1.5·81 = 121.5 gives 122, 2.5·1 gives 2, and
    // 1.5·−5 = −7.5 gives −8. Products beyond the int32 range saturate at its ends.
    const Case cases[] = {
        {1.0L, 79, 79},
        {1.5L, 79, 118},
        {1.5L, 81, 122},
        {2.5L, 1, 2},
        {1.5L, -5, -8},
        {10.0L, 4103, 41030},
        {1.0L, 0, 0},
        {1e30L, 79, std::numeric_limits<std::int32_t>::max()},
        {-1e30L, 79, std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<double>(c.factor) << " x " << c.ms);
        EXPECT_EQ(DelayFactor::fromValue(c.factor).scale(c.ms), c.scaled);
    }
}

// The derivations as x86's 80-bit reals compute them, the form in which they were first defined; only where
// `long double` has that 64-bit significand.
constexpr bool kExtendedReals = std::numeric_limits<long double>::digits == 64;

// Units come from nearbyint under the default to-nearest-even mode. Their fifty-fold difference is
// narrowed to 16 bits, and then 13 % of it is rounded and added to the two longer pauses only.
Durations extendedDerivation(int code, int chr)
{
    const auto unit = [](int speed) { return static_cast<int>(std::nearbyint(1025.0L / speed)); };
    const int uS = unit(code), uC = unit(chr);
    const auto diff = static_cast<std::int16_t>(50 * uS - 50 * uC);
    const auto extra = static_cast<int>(std::nearbyint(static_cast<long double>(diff) * 0.13L));
    return {uC, 3 * uC, uC, 3 * uS + extra, 7 * uS + extra};
}

// The reference speed for a combined duration n: 60 divided by n·1.18/1000, that divisor rounded
// to 40 bits, and the quotient rounded to an integer.
int extendedCustomSpeed(long long n)
{
    return static_cast<int>(std::nearbyint(60.0L / roundTo40Bits(static_cast<long double>(n) * 1.18L / 1000.0L)));
}

// Every speed pair and every model word, on every machine: the integer derivations agree with the 80-bit
// reals wherever this machine has them, and everywhere with a digest of what those gave on x86-64. The
// durations depend on the speeds only through their units, so every speed's unit is checked, and then every
// pair of units (one speed standing for each).
TEST(CodeAttributes, DerivesTheSameDurationsOnEveryMachine)
{
    std::uint64_t digest = 14695981039346656037u;  // FNV-1a
    const auto mix = [&digest](long long v) { digest = (digest ^ static_cast<std::uint64_t>(v)) * 1099511628211u; };
    int mismatches = 0;
    std::vector<int> oneSpeedPerUnit;
    int lastUnit = -1;
    for (int speed = 2; speed <= 32767; ++speed) {
        CodeAttributes a;
        bool edited = true;
        // Equal speeds give a zero difference, so only the unit varies, and DurationOfDots alone
        // is compared.
        Update_Code_Attributes(speed, speed, a, edited);
        mix(a.DurationOfDots);
        if (kExtendedReals)
            mismatches += a.DurationOfDots != extendedDerivation(speed, speed).dots;
        if (a.DurationOfDots != lastUnit)  // units only fall as the speed rises
            oneSpeedPerUnit.push_back(speed);
        lastUnit = a.DurationOfDots;
    }
    // Every pair of representative speeds is run. Dots and dashes follow the character unit alone,
    // so only the two pauses are compared with the reference.
    for (const int code : oneSpeedPerUnit) {
        for (const int chr : oneSpeedPerUnit) {
            CodeAttributes a;
            bool edited = true;
            Update_Code_Attributes(code, chr, a, edited);
            for (const std::int16_t v : {a.DurationOfDots, a.DurationOfDashes, a.PauseAfterDotsDashes,
                                         a.PauseBetweenCharacters, a.PauseBetweenWords})
                mix(v);
            if (kExtendedReals) {
                const Durations x = extendedDerivation(code, chr);
                // The fields are 16-bit, as the std::int16_t loop above reads them, so the
                // reference pauses are narrowed the same way before the comparison.
                mismatches += a.PauseBetweenCharacters != static_cast<std::int16_t>(x.betweenCharacters) ||
                              a.PauseBetweenWords != static_cast<std::int16_t>(x.betweenWords);
            }
        }
    }
    EXPECT_EQ(oneSpeedPerUnit.size(), 63u);  // from 512 ms at 2 wpm down to 0 ms
    // Every model word the dialog's ranges allow (450 to 37500 ms) and beyond, to what 16-bit durations give.
    for (int n = 1; n <= 28 * 32767; ++n) {
        // With the other durations zero, n alone is what the speed is computed from, and that is
        // what extendedCustomSpeed(n) takes.
        const int speed = ComputeCustomCodeSpeed(0, 0, 0, 0, n);
        mix(speed);
        if (kExtendedReals)
            mismatches += speed != std::min(extendedCustomSpeed(n), 32767);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(digest, 1331425049699740749u);
}

TEST(DelayFactor, ScalesExactlyOnEveryMachine)
{
    if (!kExtendedReals)
        GTEST_SKIP() << "the 80-bit reference needs x86's long double";
    int mismatches = 0;
    for (const long double factor : {1.0L, 1.5L, 2.5L, 1.1L, 3.3L, 9.99L, 7.123456789L, 1.0L / 3})
        for (std::int32_t ms = -40000; ms <= 40000; ++ms) {
            const DelayFactor d = DelayFactor::fromValue(factor);
            // The reference multiplies the stored 40-bit value by ms in long double and rounds to
            // nearest even; scale must match it for every ms from −40000 to 40000.
            mismatches += d.scale(ms) != static_cast<std::int32_t>(std::nearbyint(d.value() * ms));
        }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace tavo::records
