#pragma once

#include <string>
#include <vector>

namespace tavo::documents {

inline constexpr int kMaxBufferLines = 300;
inline constexpr int kMaxBufferLineLength = 100;

// The text that a run sounds: at most 300 lines of at most 100 Windows-1252 characters. Lines[0] is the
// text's line 1.
struct TextBuffer {
    std::vector<std::string> Lines;
};

// Copies the memo's first 300 lines, each cut to its first 100 characters, into the buffer.
void CopyMemoToTextBuffer(const std::vector<std::string>& memoLines, TextBuffer& buffer);

}  // namespace tavo::documents
