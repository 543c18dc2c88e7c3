#include "records/TextBuffer.h"

#include "records/UnicodeText.h"

#include <algorithm>

namespace tavo::documents {

namespace {

std::size_t slot(int index)
{
    return static_cast<std::size_t>(index);
}

}  // namespace

void SetBufferLine(TextBuffer& buffer, int index, const QString& text)
{
    QString kept = LeftCharacters(text, kMaxBufferLineLength);
    buffer.Lines[slot(index)] = ToCodes(kept);
    buffer.Texts[slot(index)] = std::move(kept);
}

QString BufferLineText(const TextBuffer& buffer, int index)
{
    const QString& kept = buffer.Texts[slot(index)];
    const std::string& codes = buffer.Lines[slot(index)];
    if (ToCodes(kept) == codes)
        return kept;
    return FromCodes(codes);
}

int CopyMemoToTextBuffer(int memoLineCount, const std::function<QString(int)>& memoLine, TextBuffer& buffer)
{
    const int n = std::clamp(memoLineCount, 0, kMaxBufferLines);
    for (int i = 0; i < n; ++i)
        SetBufferLine(buffer, i, memoLine(i));
    return n;
}

int CopyMemoToTextBuffer(const std::vector<std::string>& memoLines, TextBuffer& buffer)
{
    return CopyMemoToTextBuffer(static_cast<int>(memoLines.size()),
                                [&](int i) { return FromCodes(memoLines[slot(i)]); }, buffer);
}

void FillMemoFromTextBuffer(const TextBuffer& buffer, int k, const std::function<void(const QString&)>& addMemoLine)
{
    const int last = std::clamp(k, 0, kMaxBufferLines);
    for (int i = 0; i < last; ++i)
        addMemoLine(BufferLineText(buffer, i));
}

}  // namespace tavo::documents
