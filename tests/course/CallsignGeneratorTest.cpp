/*
 * Checks that CallsignGenerator's output matches the heard callsign form over 4000 seeds, that
 * every suffix length and /P, /M ending occurs, and that prefix kinds keep rough shares; equal
 * seeds must also repeat the same calls, while a different seed must not.
 */
#include "course/CallsignGenerator.h"

#include "engine/CharacterSender.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace tavo::course {
namespace {

// A callsign as it is heard: a prefix of a letter and a letter or digit, or of a digit and a letter; a digit;
// one to three letters; now and then /P or /M.
const QRegularExpression kCallsign(QStringLiteral("^([A-Z][A-Z0-9]?|[0-9][A-Z])[0-9][A-Z]{1,3}(/[PM])?$"));

TEST(CallsignGenerator, EveryCallsignOfThousandsOfSeedsHasTheRealFormat)
{
    std::set<std::size_t> suffixLengths;
    std::set<std::string> endings;
    int digitPrefixes = 0;
    int twoCharacterPrefixes = 0;
    int calls = 0;
    for (std::uint32_t seed = 0; seed < 4000; ++seed) {
        // The unsigned product wraps modulo 2^32, so neighbouring loop seeds become widely
        // separated generator seeds.
        CallsignGenerator generator(seed * 2654435761u);
        for (int i = 0; i < 5; ++i, ++calls) {
            const std::string call = generator.next();
            const auto match = kCallsign.match(QString::fromLatin1(call));
            ASSERT_TRUE(match.hasMatch()) << call << " (seed " << seed << ")";
            for (char c : call)
                ASSERT_TRUE(engine::StandardPattern(static_cast<std::uint8_t>(c))) << call;
            const QString prefix = match.captured(1);
            twoCharacterPrefixes += prefix.size() == 2 ? 1 : 0;
            digitPrefixes += prefix.contains(QRegularExpression(QStringLiteral("[0-9]"))) ? 1 : 0;
            const std::size_t slash = call.find('/');
            const std::string body = call.substr(0, slash);
            const std::size_t lastDigit = body.find_last_of("0123456789");
            // Suffix letters follow the last digit: for S51ABC the body has 6 characters and the
            // last digit sits at index 2, so 6 - 2 - 1 = 3.
            suffixLengths.insert(body.size() - lastDigit - 1);
            endings.insert(slash == std::string::npos ? "" : call.substr(slash));
        }
    }
    EXPECT_EQ(suffixLengths, (std::set<std::size_t>{1, 2, 3}));
    EXPECT_EQ(endings, (std::set<std::string>{"", "/P", "/M"}));
    // With 4000 seeds of 5 calls each, calls is 20000, so both quarter bounds are 5000.
    EXPECT_GT(twoCharacterPrefixes, calls / 4) << "prefixes of two characters are common";
    EXPECT_GT(digitPrefixes, 0) << "prefixes such as 9A and S5 hold a digit";
    EXPECT_LT(digitPrefixes, calls / 4);
}

TEST(CallsignGenerator, TheSameSeedGivesTheSameCallsigns)
{
    CallsignGenerator a(42);
    CallsignGenerator b(42);
    CallsignGenerator c(43);
    std::string fromA;
    std::string fromB;
    std::string fromC;
    for (int i = 0; i < 20; ++i) {
        // Spaces keep call boundaries, so two runs cannot match by splitting the same letters
        // differently.
        fromA += a.next() + ' ';
        fromB += b.next() + ' ';
        fromC += c.next() + ' ';
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
}

}  // namespace
}  // namespace tavo::course
