// What the other stations on the band can send, and that they sound it by the program's one code table.
#include "conditions/StationTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tavo::conditions {
namespace {

TEST(StationTexts, PatternsAreTheCodeTablesForTheCharactersTheStationsSend)
{
    struct Row {
        char c;
        std::string_view pattern;
    };
    // Written out from the international code, not read from the program's table.
    const Row rows[] = {
        {'A', ".-"},
        {'K', "-.-"},
        {'Q', "--.-"},
        {'Z', "--.."},
        {'0', "-----"},
        {'5', "....."},
        {'9', "----."},
        {'/', "-..-."},
        {'?', "..--.."},
        {'.', ".-.-.-"},
        {',', "--..--"},
        {'=', "-...-"},
        // Not sent by the stations: lower case (their texts are upper case), other punctuation, a space, nothing.
        {'a', ""},
        {'+', ""},
        {'-', ""},
        {' ', ""},
        {'\0', ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(StationTexts::Pattern(row.c), row.pattern) << "'" << row.c << "'";
}

TEST(StationTexts, EveryMessageSoundsWhole)
{
    Random random(11, 3);
    const StationTexts texts({"ABC", "a-b", "OK?"});
    for (const auto kind :
         {InterferingStation::Text::CqCalls, InterferingStation::Text::Callsigns, InterferingStation::Text::Words}) {
        for (int i = 0; i < 200; ++i) {
            char out[StationTexts::kMaxMessage];
            const std::string message(out, texts.compose(kind, random, out));
            ASSERT_FALSE(message.empty());
            for (const char c : message)
                EXPECT_TRUE(c == ' ' || !StationTexts::Pattern(c).empty()) << message;
        }
    }
}

}  // namespace
}  // namespace tavo::conditions
