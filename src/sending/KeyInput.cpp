#include "sending/KeyInput.h"

#include <algorithm>

namespace tavo::sending {

void Debouncer::settle(double nowMs)
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (line.raw != line.taken && nowMs >= line.sinceMs + kDebounceMs) {
            line.taken = line.raw;
            out_.push_back({static_cast<Contact>(i), line.raw, line.sinceMs});
        }
    }
}

void Debouncer::input(const KeyEvent& event)
{
    // What held long enough before this change is taken first: the change may undo it.
    settle(event.timeMs);
    Line& line = lines_[static_cast<std::size_t>(event.contact)];
    if (event.down == line.raw)
        return;
    line.raw = event.down;
    line.sinceMs = std::max(event.timeMs, line.sinceMs);
}

std::vector<KeyEvent> Debouncer::advanceTo(double nowMs)
{
    settle(nowMs);
    std::vector<KeyEvent> out = std::move(out_);
    out_.clear();
    std::stable_sort(out.begin(), out.end(), [](const KeyEvent& a, const KeyEvent& b) { return a.timeMs < b.timeMs; });
    return out;
}

std::optional<double> Debouncer::nextDeadline() const
{
    std::optional<double> next;
    for (const Line& line : lines_) {
        if (line.raw != line.taken)
            next = std::min(next.value_or(line.sinceMs + kDebounceMs), line.sinceMs + kDebounceMs);
    }
    return next;
}

double Debouncer::settledUntil(double nowMs) const
{
    double until = nowMs;
    for (const Line& line : lines_) {
        if (line.raw != line.taken)
            until = std::min(until, line.sinceMs);
    }
    return until;
}

bool Debouncer::isDown(Contact contact) const { return lines_[static_cast<std::size_t>(contact)].taken; }

void Debouncer::reset()
{
    lines_ = {};
    out_.clear();
}

}  // namespace tavo::sending
