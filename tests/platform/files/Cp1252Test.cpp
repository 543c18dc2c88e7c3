/*
 * Tests conversion between Windows-1252 and Unicode. Every byte goes through QString and back
 * unchanged, chosen codes map both ways, and characters outside the code page yield nullopt or the
 * given replacement.
 */
#include "platform/files/Cp1252.h"

#include <gtest/gtest.h>

namespace tavo::platform {
namespace {

TEST(Cp1252, EveryCodeSurvivesARoundTripThroughQt)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    EXPECT_EQ(fromQString(toQString(all)), all);
}

TEST(Cp1252, MapsTheCodesThatDifferFromLatin1)
{
    struct Case {
        std::uint8_t code;
        char32_t unicode;
    };
    // 0x80, 0x93 and 0x9F lie where the two code pages differ, and the other three codes match.
    for (auto [code, unicode] : {Case{0x80, U'\u20AC'}, Case{0x93, U'\u201C'}, Case{0x9F, U'\u0178'},
                                 Case{0xB6, U'\u00B6'}, Case{0xB7, U'\u00B7'}, Case{0xE9, U'\u00E9'}}) {
        EXPECT_EQ(cp1252ToUnicode(code), unicode) << int(code);
        EXPECT_EQ(unicodeToCp1252(unicode), code) << int(code);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeTheReplacement)
{
    EXPECT_EQ(unicodeToCp1252(U'\u4E2D'), std::nullopt);
    EXPECT_EQ(fromQString(QString::fromUtf8("a\u4E2Db"), '?'), "a?b");
}

}  // namespace
}  // namespace tavo::platform
