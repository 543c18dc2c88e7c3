// The copy history file: any bytes, read as the program reads its history.
// Checks: a history that is read is written within the size bound, reads back as the same history (compacted
// only when it held more than the program keeps), and writes the same bytes again; summaries stay in month
// order without overlapping and every count adds up, so nothing read can make the program write a file it
// would then set aside as damaged.
#include "FuzzInput.h"

#include "sessions/CopyHistory.h"

using namespace tavo;

namespace {

bool ordered(const sessions::HistoryData& data)
{
    for (std::size_t i = 0; i < data.summaries.size(); ++i) {
        const auto& s = data.summaries[i];
        if (s.fromMonth > s.toMonth || s.copies < 1 || (i > 0 && data.summaries[i - 1].toMonth >= s.fromMonth))
            return false;
        if (s.totals.sent != s.totals.correct + s.totals.missed + s.totals.wrong)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::bytesOf(data, size);
    const sessions::ParsedHistory read =
        sessions::ParseCopyHistory(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (read.kind != sessions::ParsedHistory::Kind::History)
        return 0;
    TAVO_FUZZ_CHECK(ordered(read.data));

    sessions::HistoryData written = read.data;
    const QByteArray saved = sessions::CopyHistoryBytes(written);
    TAVO_FUZZ_CHECK(static_cast<std::size_t>(saved.size()) <= sessions::kMaxHistoryBytes);
    const bool withinBounds = read.data.entries.size() <= static_cast<std::size_t>(sessions::kKeptEntries) &&
                              read.data.summaries.size() <= static_cast<std::size_t>(sessions::kKeptSummaries);
    TAVO_FUZZ_CHECK(!withinBounds || written == read.data);

    const sessions::ParsedHistory back = sessions::ParseCopyHistory(saved);
    TAVO_FUZZ_CHECK(back.kind == sessions::ParsedHistory::Kind::History);
    TAVO_FUZZ_CHECK(back.data == written);
    TAVO_FUZZ_CHECK(ordered(back.data));
    sessions::HistoryData again = back.data;
    TAVO_FUZZ_CHECK(sessions::CopyHistoryBytes(again) == saved);
    return 0;
}
