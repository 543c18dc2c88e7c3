#include "records/CodeAttributes.h"

#include "platform/desktop/MessageBoxes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace tavo::records {

namespace {

// The derivations were defined on x86's 80-bit reals: a 64-bit significand, constants such as 0.13 held to the
// nearest such value, products rounded to it before the final rounding. Their results are reproduced here
// exactly with integers, so they are the same on every machine whatever its `long double`.

// Round(n / d), nearest with ties to even, for n >= 0 and d > 0.
long long roundedQuotient(long long n, long long d)
{
    long long q = n / d;
    const long long twiceRest = 2 * (n % d);
    if (twiceRest > d || (twiceRest == d && q % 2 != 0))
        ++q;
    return q;
}

// One unit [ms] at `speed` wpm; a word is 50 units. 1025/speed lies on a half exactly or at least 1/(2 speed)
// from one, far beyond the quotient's rounding error (1025/speed x 2^-64): the exact quotient rounds alike.
std::int16_t unitMs(int speed) { return static_cast<std::int16_t>(roundedQuotient(1025, speed)); }

// 13 % of `diff` [ms], as Round(diff x 0.13) with 0.13 and the product in a 64-bit significand.
//
// 0.13 is held as M / 2^66 with M = 9592306918328966840, which is 0.32 / 2^66 below it (13 x 2^66 - 100 M =
// 32). When diff x 13/100 is not a whole number and a half, it lies at least 1/100 from one and the product's
// errors (below 10^-12 here) cannot move its rounding. When it is exactly q + 1/2, the product lies below by
// d = 32 |diff| / (100 x 2^66); rounded to 64 bits it stays below, and rounds down to q, when d exceeds half a
// unit in the last place of q + 1/2, 2^(e-64) with 2^e <= q + 1/2 < 2^(e+1); otherwise it rounds back to
// q + 1/2 exactly (a tie of the 64-bit rounding also goes there: its last significand bit is 0), and the
// final rounding takes the even neighbour. d > 2^(e-64) is 2 |diff| > 25 x 2^e in integers.
int thirteenPercent(int diff)
{
    const long long a = diff < 0 ? -static_cast<long long>(diff) : diff;
    const long long q = a * 13 / 100;
    const long long rest = a * 13 % 100;
    long long rounded = q + (rest > 50 ? 1 : 0);
    if (rest == 50) {
        const auto e = static_cast<int>(std::bit_width(static_cast<unsigned long long>(q))) - 1;  // q >= 6 here
        const bool staysOnTheHalf = 2 * a <= 25 * (1LL << e);
        rounded = staysOnTheHalf && q % 2 != 0 ? q + 1 : q;
    }
    return static_cast<int>(diff < 0 ? -rounded : rounded);
}

}  // namespace

bool Update_Code_Attributes(int codeSpeed, int charSpeed, CodeAttributes& target, bool& durationsEdited)
{
    if (codeSpeed < 2 || charSpeed < 2)
        return false;
    durationsEdited = false;
    const std::int16_t uS = unitMs(codeSpeed);
    const std::int16_t uC = unitMs(charSpeed);
    target.DurationOfDots = uC;
    target.DurationOfDashes = static_cast<std::int16_t>(3 * uC);
    target.PauseAfterDotsDashes = uC;
    // The time a 50-unit word loses at the character speed; 13 % of it lengthens each gap.
    const auto diff = static_cast<std::int16_t>(50 * uS - 50 * uC);
    const int extra = thirteenPercent(diff);
    target.PauseBetweenCharacters = static_cast<std::int16_t>(3 * uS + extra);
    target.PauseBetweenWords = static_cast<std::int16_t>(7 * uS + extra);
    return true;
}

// Round(60 / T) with T = N x 1.18 / 1000 seconds held to 40 bits is Round(3000000 / (59 N)): that quotient is
// never a half (59 does not divide 6000000) and lies at least 1/(118 N) from one, while holding T to 40 bits
// moves it by less than 2^-39 of itself, at most 10^-7 / N.
int ComputeCustomCodeSpeed(int dots, int dashes, int pauseAfter, int pauseBetweenCharacters, int pauseBetweenWords)
{
    const long long n = 10LL * dots + 4LL * dashes + 9LL * pauseAfter + 4LL * pauseBetweenCharacters +
                        pauseBetweenWords;  // [ms] one model word
    if (n <= 0)
        return 0;
    return static_cast<int>(std::min<long long>(roundedQuotient(3000000, 59 * n), INT16_MAX));
}

void DeriveTiming(CodeAttributes& record, bool& durationsEdited)
{
    if (!durationsEdited) {
        Update_Code_Attributes(record.CodeSpeed, record.CharSpeed, record, durationsEdited);
        return;
    }
    record.CodeSpeed = static_cast<std::int16_t>(
        ComputeCustomCodeSpeed(record.DurationOfDots, record.DurationOfDashes, record.PauseAfterDotsDashes,
                               record.PauseBetweenCharacters, record.PauseBetweenWords));
}

bool TestForValidRanges(const CodeAttributes& a, platform::MessageBoxes& boxes)
{
    struct Check {
        bool fails;
        const char* message;
    };
    const long double delay = a.DelayForFastCPU.value();
    const std::array<Check, 10> checks{{
        {!kCodeSpeedRange.holds(a.CodeSpeed), kCodeSpeedRange.rule},
        {!kCharSpeedRange.holds(a.CharSpeed), kCharSpeedRange.rule},
        {a.CharSpeed < a.CodeSpeed, "The Character Speed must be greater than or equal to the Code Speed."},
        {!(delay >= kDelayRange.min && delay <= kDelayRange.max), kDelayRange.rule},  // a NaN fails too
        {!kToneRange.holds(a.FreqOfTone), kToneRange.rule},
        {!kDotsRange.holds(a.DurationOfDots), kDotsRange.rule},
        {!kDashesRange.holds(a.DurationOfDashes), kDashesRange.rule},
        {!kPauseAfterRange.holds(a.PauseAfterDotsDashes), kPauseAfterRange.rule},
        {!kPauseCharactersRange.holds(a.PauseBetweenCharacters), kPauseCharactersRange.rule},
        {!kPauseWordsRange.holds(a.PauseBetweenWords), kPauseWordsRange.rule},
    }};
    for (const Check& check : checks) {
        if (check.fails) {
            boxes.error(check.message);
            return true;
        }
    }
    return false;
}

}  // namespace tavo::records
