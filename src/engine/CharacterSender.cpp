/*
 * Maps a character code to its dot-dash pattern and sounds that pattern through the code engine.
 * StandardPattern covers letters of both cases (lower case is folded to upper case), digits,
 * punctuation, the paragraph sign and the accented Windows letters. BarredPattern hands every code
 * up to 182 that is not an upper-case letter to StandardPattern; upper-case letters take their
 * barred form, and R, S and V take the form of the first ticked variant box. CharacterSender::send
 * turns a pattern into SendDot and SendDash calls and a space into a word gap, and does nothing
 * once the run is cancelled. While NoPauseForUnrecognized is set, WordGapPending decides whether a
 * space yields a gap.
 */
#include "engine/CharacterSender.h"

#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"
#include "records/SelectionBoxRules.h"

#include <array>
#include <span>

namespace tavo::engine {

namespace {

using records::BarredBox;

constexpr std::uint8_t kSpace = ' ';
constexpr std::uint8_t kLastBarredModeCode = 182;  // the paragraph sign; above it barred mode sounds nothing

// Codes 0..127: digits, punctuation, the paragraph sign in the OEM set (20) and the upper-case letters.
constexpr std::array<std::string_view, 128> kAsciiPatterns = [] {
    // Filled at compile time by an immediately invoked lambda. An entry left empty means no
    // pattern, which asciiPattern reports as nothing. Lower-case letters have no entries because
    // StandardPattern folds them to upper case first.
    std::array<std::string_view, 128> t{};
    t[20] = ".-.-..";
    t['"'] = ".-..-.";
    t['$'] = "...-..-";
    t['\''] = ".----.";
    t['('] = "-.--.";
    t[')'] = "-.--.-";
    t['+'] = ".-.-.";
    t[','] = "--..--";
    t['-'] = "-....-";
    t['.'] = ".-.-.-";
    t['/'] = "-..-.";
    t['0'] = "-----";
    t['1'] = ".----";
    t['2'] = "..---";
    t['3'] = "...--";
    t['4'] = "....-";
    t['5'] = ".....";
    t['6'] = "-....";
    t['7'] = "--...";
    t['8'] = "---..";
    t['9'] = "----.";
    t[':'] = "---...";
    t[';'] = "-.-.-.";
    t['='] = "-...-";
    t['?'] = "..--..";
    t['_'] = "..--.-";
    constexpr std::array<std::string_view, 26> letters{
        ".-", "-...", "-.-.", "-..",  ".",   "..-.", "--.", "....", "..",   ".---", "-.-",  ".-..", "--",
        "-.", "---",  ".--.", "--.-", ".-.", "...",  "-",   "..-",  "...-", ".--",  "-..-", "-.--", "--.."};
    // The letters list runs from A to Z in order, so index i lands on code 'A' + i; for example, i
    // = 2 fills entry 67 ('C') with "-.-.".
    for (std::size_t i = 0; i < letters.size(); ++i)
        t['A' + i] = letters[i];
    return t;
}();

// The barred form of each upper-case letter; empty for I and T, which have none, and for R, S and V, whose
// form depends on the variant boxes.
constexpr std::array<std::string_view, 26> kBarredLetters{
    ".-.-",  "-...-", "-.-..", ".--..", "..-..", "..-.-", "--.-.", "----", "", "-.---", "-.-.-", ".-..-", "..--.",
    "--.--", "---.",  ".--.-", "---.-", "",      "",      "",      "..--", "", ".---.", "-..--", "-.--.", "--..-"};

// Pairs a box of the Barred Characters dialog with the pattern that box sends. A letter's array
// order sets which ticked box wins in firstTicked.
struct Variant {
    BarredBox box;
    std::string_view pattern;
};
constexpr std::array<Variant, 2> kBarredR{{{records::BoxR1, ".-.-."}, {records::BoxR2, ".-...-"}}};
constexpr std::array<Variant, 3> kBarredS{
    {{records::BoxS1, ".-..."}, {records::BoxS2, "...---"}, {records::BoxS3, ".-.--"}}};
constexpr std::array<Variant, 2> kBarredV{{{records::BoxV1, "...-."}, {records::BoxV2, "...-..."}}};

// Returns the first variant in array order whose box is ticked (non-zero in BarredBoxes). With S2
// and S3 both ticked, S sends S2's "...---". When no box is ticked the result is nothing, so the
// letter is not sounded.
template <std::size_t N>
std::optional<std::string_view> firstTicked(const std::array<Variant, N>& variants,
                                            const records::CharacterSelection& selection)
{
    for (const Variant& v : variants) {
        if (selection.BarredBoxes[static_cast<std::size_t>(v.box)] != 0)
            return v.pattern;
    }
    return std::nullopt;
}

// The accented letters of the Windows character set that standard mode sounds (both cases).
std::optional<std::string_view> accentedPattern(std::uint8_t c)
{
    // Reached only for codes 192 and above. Each case lists an upper-case code together with its
    // lower-case code, which is 32 higher (192 and 224, 209 and 241), so no case folding is
    // needed. Any other code of 192 or more gets nothing.
    switch (c) {
    case 192:
    case 193:
    case 194:
    case 197:
    case 224:
    case 225:
    case 226:
    case 229:  // A grave, acute, circ., ring
        return ".--.-";
    case 196:
    case 228:  // A umlaut
        return ".-.-";
    case 199:
    case 231:  // C cedilla
        return "-.-..";
    case 200:
    case 201:
    case 232:
    case 233:  // E grave, acute
        return "..-..";
    case 209:
    case 241:  // N tilde
        return "--.--";
    case 211:
    case 214:
    case 243:
    case 246:  // O acute, umlaut
        return "---.";
    case 219:
    case 251:  // U circumflex
        return "..--";
    default: return std::nullopt;
    }
}

std::optional<std::string_view> asciiPattern(std::uint8_t c)
{
    // Codes of 128 and above yield nothing before the table is indexed, so the table is never read
    // past its end.
    if (c >= kAsciiPatterns.size() || kAsciiPatterns[c].empty())
        return std::nullopt;
    return kAsciiPatterns[c];
}

bool isUpper(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool isLower(std::uint8_t c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::optional<std::string_view> StandardPattern(std::uint8_t c)
{
    // The Windows paragraph sign lies outside the 0..127 table, so it borrows the entry of the OEM
    // paragraph code.
    if (c == records::kWindowsParagraph)
        return asciiPattern(records::ParagraphCode);
    // For example, 'b' (98) becomes 98 - 97 + 65 = 66 ('B') and gets "-...".
    if (isLower(c))
        return asciiPattern(static_cast<std::uint8_t>(c - 'a' + 'A'));
    if (c >= 192)
        return accentedPattern(c);
    return asciiPattern(c);
}

std::optional<std::string_view> BarredPattern(std::uint8_t c, const records::CharacterSelection& selection)
{
    // Tested before anything else, so the accented letters that standard mode sounds stay silent
    // in barred mode.
    if (c > kLastBarredModeCode)
        return std::nullopt;
    if (!isUpper(c))
        return StandardPattern(c);
    switch (c) {
    case 'R': return firstTicked(kBarredR, selection);
    case 'S': return firstTicked(kBarredS, selection);
    case 'V': return firstTicked(kBarredV, selection);
    default: break;
    }
    const std::string_view pattern = kBarredLetters[static_cast<std::size_t>(c - 'A')];
    return pattern.empty() ? std::nullopt : std::optional<std::string_view>{pattern};
}

std::string_view BarredBoxPattern(BarredBox box)
{
    // The variant tables are searched first. A box found in none of them stands for a single-form
    // letter and is mapped through its letter to kBarredLetters.
    for (const auto& variants :
         {std::span<const Variant>(kBarredR), std::span<const Variant>(kBarredS), std::span<const Variant>(kBarredV)}) {
        for (const Variant& v : variants) {
            if (v.box == box)
                return v.pattern;
        }
    }
    return kBarredLetters[static_cast<std::size_t>(records::BarredBoxLetter(box) - 'A')];
}

CharacterSender::CharacterSender(CodeEngine& engine, const records::RunState& run,
                                 const records::CharacterSelection& selection)
    : engine_(engine), run_(run), selection_(selection)
{
}

void CharacterSender::SendStandardCharacter(std::uint8_t c) { send(c, StandardPattern(c)); }

void CharacterSender::SendBarredCharacter(std::uint8_t c) { send(c, BarredPattern(c, selection_)); }

void CharacterSender::send(std::uint8_t c, std::optional<std::string_view> pattern)
{
    // Checked first, so after a cancel neither a character nor a word gap is sounded.
    if (run_.Cancelled)
        return;
    const bool noPause = selection_.NoPauseForUnrecognized != 0;
    // Without noPause, every space gives a gap, so two spaces in a row give two gaps. With
    // noPause, a run of spaces gives one gap only, and only if a non-space came since the last
    // gap.
    if (c == kSpace) {
        if (!noPause) {
            engine_.WordGap();
        } else if (WordGapPending) {
            // Cleared before the gap, so that a key sounded inside it re-arms the next one.
            WordGapPending = false;
            engine_.WordGap();
        }
        return;
    }
    // Set before the pattern check, so a character that has no pattern still arms the gap for the
    // next space.
    if (noPause)
        WordGapPending = true;
    if (!pattern)
        return;
    // Any element other than '.' is sent as a dash. This method adds no gap after the character.
    for (char element : *pattern) {
        if (element == '.')
            engine_.SendDot();
        else
            engine_.SendDash();
    }
}

}  // namespace tavo::engine
