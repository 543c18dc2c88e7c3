#include "course/CallsignGenerator.h"

#include <array>
#include <string_view>

namespace tavo::course {
namespace {

// Prefixes in use, from the countries most often heard; the United States' single letters come more than once,
// as they do on the bands.
constexpr std::array<std::string_view, 72> kPrefixes{
    "K",  "K",  "W",  "W",  "N",  "N",  "AA", "AB", "KD", "KE", "WA", "WB", "VE", "VA", "VO", "XE", "G",  "M",
    "2E", "GM", "GW", "GI", "EI", "F",  "ON", "PA", "DL", "DK", "DJ", "DO", "OE", "HB", "I",  "IK", "IZ", "EA",
    "CT", "OZ", "LA", "SM", "OH", "ES", "YL", "LY", "SP", "OK", "OM", "HA", "S5", "9A", "E7", "YU", "LZ", "YO",
    "SV", "TA", "4X", "4Z", "UA", "R",  "UR", "JA", "JH", "HL", "BY", "VU", "VK", "ZL", "ZS", "LU", "PY", "CE"};

// Suffix lengths of one, two and three letters, weighted as they are heard: three letters are the most common.
constexpr std::array<int, 8> kSuffixLengths{1, 2, 2, 2, 3, 3, 3, 3};

}  // namespace

std::string CallsignGenerator::next()
{
    std::string call(kPrefixes[random_.Draw(kPrefixes.size())]);
    call += static_cast<char>('0' + random_.Draw(10));
    const int letters = kSuffixLengths[random_.Draw(kSuffixLengths.size())];
    for (int i = 0; i < letters; ++i)
        call += static_cast<char>('A' + random_.Draw(26));
    if (random_.Draw(kPortableOneIn) == 0)
        call += random_.Draw(2) == 0 ? "/P" : "/M";
    return call;
}

}  // namespace tavo::course
