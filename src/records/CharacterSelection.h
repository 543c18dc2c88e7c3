#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavo::records {

// Prosigns travel through the selection sets and the generator as the control codes 1 to 11.
enum ProsignCode : std::uint8_t {
    ProsignAS = 1,
    ProsignAR,
    ProsignBT,
    ProsignCL,
    ProsignSK,
    ProsignKN,
    ProsignDN,
    ProsignSN,
    ProsignKA,
    ProsignAL,
    ProsignHH
};
inline constexpr std::uint8_t kFirstProsign = ProsignAS;
inline constexpr std::uint8_t kLastProsign = ProsignHH;
// The two letters of prosign code p (1..11), upper case.
std::string_view ProsignLetters(std::uint8_t code);

// The paragraph sign inside sets and generated text (its place in the OEM character set); code 182 is the
// same sign in Windows-1252.
inline constexpr std::uint8_t ParagraphCode = 20;
inline constexpr std::uint8_t kWindowsParagraph = 182;

inline constexpr std::string_view kCompletePunctuation{"\x14\"$'()+,-./:;=?_", 16};
inline constexpr std::string_view kAbbreviatedPunctuation{",./=?"};
inline constexpr std::array<std::uint8_t, 11> kCompleteProsigns{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
inline constexpr std::array<std::uint8_t, 4> kAbbreviatedProsigns{ProsignDN, ProsignAR, ProsignSK, ProsignBT};

// The 28 boxes of the Barred Characters dialog, in their fixed order (no I, no T).
enum BarredBox : int {
    BoxA,
    BoxB,
    BoxC,
    BoxD,
    BoxE,
    BoxF,
    BoxG,
    BoxH,
    BoxJ,
    BoxK,
    BoxL,
    BoxM,
    BoxN,
    BoxO,
    BoxP,
    BoxQ,
    BoxR1,
    BoxR2,
    BoxS1,
    BoxS2,
    BoxS3,
    BoxU,
    BoxV1,
    BoxV2,
    BoxW,
    BoxX,
    BoxY,
    BoxZ,
    kBarredBoxCount
};

using CharSet = std::bitset<256>;

inline constexpr std::string_view kStandardMode = "Standard";
inline constexpr std::string_view kBarredMode = "BarChrUpperCase";

// Which characters practice text may hold and how text is read. Flags hold 0 or 1.
struct CharacterSelection {
    std::uint8_t RandomCharacters = 1;
    std::uint8_t Letters = 1;
    std::uint8_t Numbers = 1;
    std::uint8_t Punctuation = 1;
    char PunctuationLevel = 'A';  // 'C' complete, 'A' abbreviated ('c' and 'a' accepted too)
    std::uint8_t Prosigns = 0;
    std::uint8_t ProsignsComplete = 0;
    std::uint8_t NoPauseForUnrecognized = 0;
    CharSet CustomSet;
    std::uint8_t CustomSelected = 0;
    std::uint8_t CustomOnly = 0;
    std::uint8_t CustomProsignsOnly = 0;
    std::array<std::uint8_t, kBarredBoxCount> BarredBoxes{};
    CharSet BarredSet;
    std::uint8_t BarredSelected = 0;
    std::uint8_t BarredOnly = 0;
    std::string CharacterMode{kStandardMode};  // at most 255 characters

    friend bool operator==(const CharacterSelection&, const CharacterSelection&) = default;
};

// Start-up values (the default member values above); kept as a function because start-up calls it by name.
void ResetCharacterSelection(CharacterSelection& selection);

}  // namespace tavo::records
