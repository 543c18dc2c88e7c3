/*
 * Shows a render's progress as a whole percent on one terminal line, each rewrite starting with a
 * carriage return. step() counts one unit of work and rewrites the line only when the percent has
 * changed, the render has run a second and a quarter second has passed since the last write;
 * done() blanks the width last written.
 */
#include "sessions/RenderProgress.h"

#include <chrono>
#include <ostream>

namespace tavo::sessions {

namespace {

constexpr double kQuietStart = 1.0;  // [s] a render shorter than this shows nothing
constexpr double kInterval = 0.25;   // [s] between rewrites of the line

}  // namespace

RenderProgress::RenderProgress(std::ostream& terminal, std::string label, long total, std::function<double()> seconds)
    : terminal_(terminal), label_(std::move(label)), total_(total), seconds_(std::move(seconds)), start_(seconds_())
{
}

double RenderProgress::steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RenderProgress::step()
{
    ++done_;
    if (total_ <= 0)
        return;
    // The division truncates, so 3 of 8 steps give 37; min keeps a count that runs past total at
    // 100.
    const int percent = static_cast<int>(std::min(100L, done_ * 100 / total_));
    if (percent == shownPercent_)
        return;
    const double now = seconds_();
    if (now - start_ < kQuietStart || now - shownAt_ < kInterval)
        return;
    const std::string line = "tavow: " + label_ + ": " + std::to_string(percent) + " %";
    terminal_ << '\r' << line << std::flush;
    shownWidth_ = line.size();
    shownPercent_ = percent;
    shownAt_ = now;
}

void RenderProgress::done()
{
    if (shownWidth_ > 0)
        terminal_ << '\r' << std::string(shownWidth_, ' ') << '\r' << std::flush;
    shownWidth_ = 0;
}

}  // namespace tavo::sessions
