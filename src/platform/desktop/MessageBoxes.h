#pragma once

#include <string>

namespace tavo::platform {

enum class Answer { Ok, Yes, No, Cancel };

// Modal message boxes. Texts are Windows-1252 strings as the program holds them; a help topic of 0 means the
// box has no Help button.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Title "Error", OK button.
    virtual void error(const std::string& text, int helpTopic = 0) = 0;
    // Title "Information", OK button.
    virtual void information(const std::string& text, int helpTopic = 0) = 0;
    // Title "Confirm", Yes, No and Cancel buttons.
    virtual Answer confirm(const std::string& text, int helpTopic = 0) = 0;
    // The system's message beep.
    virtual void beep() = 0;
};

}  // namespace tavo::platform
