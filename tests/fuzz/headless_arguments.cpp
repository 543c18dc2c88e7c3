// The arguments of the commands without a window: any words (separated by NUL bytes).
// Checks: a request that is accepted has something to do and everything it needs; one that is refused says
// why; the seed reads back as it is written; the band's values lie within their ranges.
#include "FuzzInput.h"

#include "conditions/ConditionsSettings.h"
#include "documents/HeadlessArguments.h"

#include <string>

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const documents::Parameters words = fuzz::wordsOf(fuzz::bytesOf(data, size));
    const documents::HeadlessParse parse = documents::ParseHeadless(words);
    const documents::HeadlessRequest& r = parse.request;
    if (!parse.error.empty() || r.help)
        return 0;
    TAVO_FUZZ_CHECK(documents::IsHeadless(words));
    TAVO_FUZZ_CHECK(!r.json || r.scoreSent);
    if (r.scoreSent) {
        // Scoring stands alone, with both its files named.
        TAVO_FUZZ_CHECK(!r.scoreSent->empty() && !r.scoreCopy.empty());
        TAVO_FUZZ_CHECK(!r.renderOut && !r.generateOut && !r.seed && r.text.empty());
        return 0;
    }
    TAVO_FUZZ_CHECK(r.renderOut || r.generateOut);
    TAVO_FUZZ_CHECK(!r.seed || r.generateOut || r.renderOut);
    // The band goes with a render only, and every value it takes lies within the window's ranges.
    TAVO_FUZZ_CHECK((r.conditionChanges.empty() && !r.savedConditions) || r.renderOut);
    conditions::BandConditions band;
    for (const auto& change : r.conditionChanges)
        change(band);
    for (const conditions::NumberSetting& setting : conditions::NumberSettings()) {
        const double value = setting.get(band);
        TAVO_FUZZ_CHECK(value >= setting.minimum && value <= setting.maximum);
    }
    TAVO_FUZZ_CHECK(r.sampleRate >= documents::kMinSampleRate && r.sampleRate <= documents::kMaxSampleRate);
    TAVO_FUZZ_CHECK(!r.renderOut || !r.text.empty());
    TAVO_FUZZ_CHECK(r.renderOut || r.text.empty());
    if (r.renderOut)
        TAVO_FUZZ_CHECK(!r.renderOut->empty());
    if (r.seed) {
        TAVO_FUZZ_CHECK(documents::ReadSeed(std::to_string(*r.seed)) == r.seed);
    }
    return 0;
}
