#include "sending/KeyInput.h"

#include <algorithm>

namespace tavo::sending {

void Debouncer::take(std::size_t contact, bool down, double atMs, bool bounces)
{
    Line& line = lines_[contact];
    // Never dated before the contact's previous change: its order is what it was.
    const double at = std::max(atMs, line.takenMs);
    line.taken = down;
    line.takenMs = at;
    line.quietFromMs = bounces ? at + kDebounceMs : at;
    out_.push_back({static_cast<Contact>(contact), down, at, bounces});
}

void Debouncer::settle(double nowMs)
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.raw != line.taken && nowMs >= line.quietFromMs)
            take(i, line.raw, line.quietFromMs, true);
    }
}

void Debouncer::input(const KeyEvent& event)
{
    // A change held back until before this one is taken first: this one may undo it.
    settle(event.timeMs);
    const auto i = static_cast<std::size_t>(event.contact);
    Line& line = lines_[i];
    line.raw = event.down;
    if (event.down == line.taken)
        return;  // a repeat, or a bounce back within the bounce time
    if (!event.bounces || event.timeMs >= line.quietFromMs)
        take(i, event.down, event.timeMs, event.bounces);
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
            next = std::min(next.value_or(line.quietFromMs), line.quietFromMs);
    }
    return next;
}

double Debouncer::settledUntil(double nowMs) const
{
    double until = nowMs;
    for (const Line& line : lines_) {
        if (line.raw != line.taken)
            until = std::min(until, line.quietFromMs);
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
