#pragma once

#include "platform/desktop/MessageBoxes.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace tavo::sessions {

// A message as a line on the terminal: "tavow: " and the text in UTF-8, its line breaks turned into spaces.
std::string ConsoleLine(const std::string& text);
// A file name as the terminal shows it (UTF-8, see platform::ReadableName).
std::string ConsoleName(const std::string& path);

// The message boxes of a command without a window. Messages are kept until flushed to the terminal, so that
// the command can put its own words in place of a box meant for the desktop (the invalid-parameter box).
// Nobody can answer a question here: confirm() answers Cancel.
class ConsoleBoxes : public platform::MessageBoxes {
public:
    void error(const std::string& text, int helpTopic = 0) override;
    void information(const std::string& text, int helpTopic = 0) override;
    platform::Answer confirm(const std::string& text, int helpTopic = 0) override;
    void beep() override {}

    // Prints the messages kept so far, one line each, and forgets them.
    void flush(std::ostream& err);
    // Forgets them unprinted.
    void discard() { messages_.clear(); }
    int errors() const { return errors_; }

private:
    std::vector<std::string> messages_;
    int errors_ = 0;
};

}  // namespace tavo::sessions
