#pragma once

namespace tavo::platform {

// Opens the program's help at a numbered topic.
class HelpEngine {
public:
    virtual ~HelpEngine() = default;
    virtual void showTopic(int topic) = 0;
    virtual void showContents() = 0;
};

}  // namespace tavo::platform
