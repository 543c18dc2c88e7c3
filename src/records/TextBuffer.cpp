/*
 * Keeps the buffer as three parallel vectors, each line's codes, its text and whether it continues
 * on the next, and copies memo lines in and back out.
 */
#include "records/TextBuffer.h"

#include "records/UnicodeText.h"

#include <algorithm>

namespace tavo::records {

namespace {

std::size_t slot(int index) { return static_cast<std::size_t>(index); }

}  // namespace

void EmptyTextBuffer(TextBuffer& buffer)
{
    // The other functions index these vectors directly, so this sizing must come first; indexes
    // run 0 to kMaxBufferLines - 1.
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
    // The kept text is returned only while it still encodes to the stored codes; if Lines changed
    // apart from Texts, the text is rebuilt from the codes.
    if (ToCodes(kept) == codes)
        return kept;
    return FromCodes(codes);
}

int CopyMemoToTextBuffer(const std::vector<MemoLine>& memoLines, TextBuffer& buffer)
{
    // Extra memo lines are dropped; buffer lines from n on keep their old contents.
    const int n = std::min(static_cast<int>(memoLines.size()), kMaxBufferLines);
    for (int i = 0; i < n; ++i)
        SetBufferLine(buffer, i, memoLines[slot(i)].text, memoLines[slot(i)].continued);
    return n;
}

int CopyMemoToTextBuffer(const std::vector<std::string>& memoLines, TextBuffer& buffer)
{
    std::vector<MemoLine> lines;
    lines.reserve(memoLines.size());
    for (const std::string& codes : memoLines)
        lines.push_back({FromCodes(codes)});
    return CopyMemoToTextBuffer(lines, buffer);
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

}  // namespace tavo::records
