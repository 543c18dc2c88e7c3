/*
 * Turns message boxes into terminal text: each call keeps its text, error() also counts it, and
 * flush() writes them through ConsoleLine, one per line.
 */
#include "sessions/ConsoleBoxes.h"

#include "platform/files/Cp1252.h"
#include "platform/files/FileSystem.h"

#include <ostream>

namespace tavo::sessions {

std::string ConsoleLine(const std::string& text)
{
    std::string line;
    bool lineBreak = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            // A break counts only after text, so leading and trailing breaks vanish and "a \r\nb"
            // becomes "a b".
            lineBreak = !line.empty();
            continue;
        }
        if (lineBreak) {
            // A box's line breaks join into one space, with the blanks that ended the line before.
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            line.push_back(' ');
            lineBreak = false;
        }
        line.push_back(c);
    }
    return "tavow: " + platform::toQString(line).toStdString();
}

std::string ConsoleName(const std::string& path)
{
    return platform::toQString(platform::ReadableName(path)).toStdString();
}

void ConsoleBoxes::error(const std::string& text, int)
{
    // The count survives flush() and discard(), so errors stay known after the texts are gone.
    ++errors_;
    messages_.push_back(text);
}

void ConsoleBoxes::information(const std::string& text, int) { messages_.push_back(text); }

platform::Answer ConsoleBoxes::confirm(const std::string& text, int)
{
    messages_.push_back(text);
    return platform::Answer::Cancel;
}

void ConsoleBoxes::flush(std::ostream& err)
{
    for (const std::string& message : messages_)
        err << ConsoleLine(message) << '\n';
    messages_.clear();
}

}  // namespace tavo::sessions
