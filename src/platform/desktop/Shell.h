#pragma once

namespace tavo::platform {

// Starts the user's command interpreter in a terminal of its own, detached from the program.
class Shell {
public:
    virtual ~Shell() = default;
    // False when no interpreter could be started.
    virtual bool startCommandInterpreter() = 0;
};

}  // namespace tavo::platform
