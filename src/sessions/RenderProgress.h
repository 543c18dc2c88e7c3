#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace tavo::sessions {

// How far a long render has come, on one terminal line that rewrites itself ("tavow: lesson.mp3: 42 %").
// Nothing is shown for a render that ends within its first second, and the line is cleared at the end.
class RenderProgress {
public:
    // `label` is UTF-8; `total` counts the steps of the whole render; `seconds` reads a steady clock.
    RenderProgress(std::ostream& terminal, std::string label, long total, std::function<double()> seconds);

    void step();
    // Clears the line, if one was shown.
    void done();

    static double steadySeconds();

private:
    std::ostream& terminal_;
    std::string label_;
    long total_;
    long done_ = 0;
    std::function<double()> seconds_;
    double start_;
    double shownAt_ = 0;
    int shownPercent_ = -1;
    std::size_t shownWidth_ = 0;
};

}  // namespace tavo::sessions
