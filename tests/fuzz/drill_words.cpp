// A drill's word list: any bytes, read as the Speed Drill reads words.txt and abbreviations.txt.
// Checks: every word kept is one the drill can sound (no space, at most the longest length, each character one
// the code table holds); a list without words always says why; reading is the same every time.
#include "FuzzInput.h"

#include "course/DrillWords.h"
#include "engine/CharacterSender.h"

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const course::DrillWordList list = course::ParseDrillWords(bytes, "fuzz.txt");
    for (const std::string& word : list.words) {
        TAVO_FUZZ_CHECK(!word.empty() && word.size() <= course::kMaxWordLength);
        for (char c : word)
            TAVO_FUZZ_CHECK(c != ' ' && engine::StandardPattern(static_cast<std::uint8_t>(c)).has_value());
    }
    TAVO_FUZZ_CHECK(!list.words.empty() || !list.message.empty());
    const course::DrillWordList again = course::ParseDrillWords(bytes, "fuzz.txt");
    TAVO_FUZZ_CHECK(again.words == list.words && again.message == list.message);
    return 0;
}
