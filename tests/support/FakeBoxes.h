#pragma once

#include "platform/desktop/MessageBoxes.h"

#include <deque>
#include <string>
#include <vector>

namespace tavo::test {

// Records every box shown; confirmation boxes take their answers from a queue (Cancel when it runs dry).
class FakeBoxes : public platform::MessageBoxes {
public:
    struct Shown {
        std::string kind;  // "error", "information", "confirm", "beep"
        std::string text;
        int helpTopic;
    };

    void error(const std::string& text, int helpTopic) override { shown.push_back({"error", text, helpTopic}); }
    void information(const std::string& text, int helpTopic) override
    {
        shown.push_back({"information", text, helpTopic});
    }
    platform::Answer confirm(const std::string& text, int helpTopic) override
    {
        shown.push_back({"confirm", text, helpTopic});
        if (answers.empty())
            return platform::Answer::Cancel;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void beep() override { shown.push_back({"beep", {}, 0}); }

    std::vector<Shown> shown;
    std::deque<platform::Answer> answers;
};

}  // namespace tavo::test
