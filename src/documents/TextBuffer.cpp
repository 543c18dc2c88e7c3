/*
 * Refills the run's text buffer from the memo, replacing whatever it held: at most 300 lines, each
 * cut to 100 bytes.
 */
#include "documents/TextBuffer.h"

#include <algorithm>

namespace tavo::documents {

void CopyMemoToTextBuffer(const std::vector<std::string>& memoLines, TextBuffer& buffer)
{
    const auto n = std::min<std::size_t>(memoLines.size(), kMaxBufferLines);
    buffer.Lines.assign(memoLines.begin(), memoLines.begin() + static_cast<std::ptrdiff_t>(n));
    for (auto& line : buffer.Lines)
        if (line.size() > kMaxBufferLineLength)
            line.resize(kMaxBufferLineLength);
}

}  // namespace tavo::documents
