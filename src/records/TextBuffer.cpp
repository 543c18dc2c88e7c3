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

void EmptyTextBuffer(TextBuffer& buffer)
{
    buffer.Lines.assign(kMaxBufferLines, std::string{});
    buffer.Texts.assign(kMaxBufferLines, QString{});
    buffer.Continued.assign(kMaxBufferLines, false);
}

void SetBufferLine(TextBuffer& buffer, int index, const QString& text, bool continued)
{
    QString kept = LeftCharacters(text, kMaxBufferLineLength);
    buffer.Lines[slot(index)] = ToCodes(kept);
    buffer.Texts[slot(index)] = std::move(kept);
    buffer.Continued[slot(index)] = continued;
}

QString BufferLineText(const TextBuffer& buffer, int index)
{
    const QString& kept = buffer.Texts[slot(index)];
    const std::string& codes = buffer.Lines[slot(index)];
    if (ToCodes(kept) == codes)
        return kept;
    return FromCodes(codes);
}

int CopyMemoToTextBuffer(int memoLineCount, const std::function<MemoLine(int)>& memoLine, TextBuffer& buffer)
{
    const int n = std::clamp(memoLineCount, 0, kMaxBufferLines);
    for (int i = 0; i < n; ++i) {
        const MemoLine line = memoLine(i);
        SetBufferLine(buffer, i, line.text, line.continued);
    }
    return n;
}

int CopyMemoToTextBuffer(const std::vector<std::string>& memoLines, TextBuffer& buffer)
{
    return CopyMemoToTextBuffer(static_cast<int>(memoLines.size()),
                                [&](int i) { return MemoLine{FromCodes(memoLines[slot(i)])}; }, buffer);
}

void FillMemoFromTextBuffer(const TextBuffer& buffer, int k, const std::function<void(const QString&)>& addMemoLine)
{
    const int last = std::clamp(k, 0, kMaxBufferLines);
    QString line;
    for (int i = 0; i < last; ++i) {
        line += BufferLineText(buffer, i);
        if (!buffer.Continued[slot(i)] || i + 1 == last) {
            addMemoLine(line);
            line.clear();
        }
    }
}

}  // namespace tavo::documents
