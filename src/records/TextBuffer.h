#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace tavo::records {

inline constexpr int kMaxBufferLines = 300;
inline constexpr int kMaxBufferLineLength = 100;  // [characters]

// The text that a run sounds and the generator and the Edit menu fill: a fixed table of 300 lines of at most
// 100 characters. Index 0 holds the text's line 1. Lines above those last filled keep what they held.
//
// Each line is held in both forms of UnicodeText.h: `Lines` has its Windows-1252 codes, which is what is
// sounded, and `Texts` its text, which is what the memo gets back. Code that writes `Lines` alone (the random
// generator) need not touch `Texts`: a kept text counts only while its codes still equal the line's codes.
//
// `Continued` marks a line that the memo's word wrap continued in the next one: the memo showed the two as two
// lines, but they are one line of the text, and the memo gets them back as one.
struct TextBuffer {
    std::vector<std::string> Lines = std::vector<std::string>(kMaxBufferLines);
    std::vector<QString> Texts = std::vector<QString>(kMaxBufferLines);
    std::vector<bool> Continued = std::vector<bool>(kMaxBufferLines);
};

// Every line empty, none continued.
void EmptyTextBuffer(TextBuffer& buffer);

// Sets line `index` (0-based) to the first 100 characters of `text`, in both forms.
void SetBufferLine(TextBuffer& buffer, int index, const QString& text, bool continued = false);
// The text of line `index`: the kept text while it still matches the codes, else the codes read as
// Windows-1252.
QString BufferLineText(const TextBuffer& buffer, int index);

// A memo line as the buffer takes it: its text, and whether word wrap continues it in the next memo line.
struct MemoLine {
    QString text;
    bool continued = false;
};

// n := the memo's line count, but at most 300; lines 1 to n := memo lines 1 to n, each cut to 100 characters.
// Lines above n are untouched. Returns n.
int CopyMemoToTextBuffer(const std::vector<MemoLine>& memoLines, TextBuffer& buffer);
// The same from Windows-1252 memo lines.
int CopyMemoToTextBuffer(const std::vector<std::string>& memoLines, TextBuffer& buffer);

// Hands lines 1 to k, in order, to `addMemoLine` (the caller has cleared the memo); a continued line goes
// together with the lines that continue it, as one line (the last of the k ends its line).
void FillMemoFromTextBuffer(const TextBuffer& buffer, int k, const std::function<void(const QString&)>& addMemoLine);

}  // namespace tavo::records
