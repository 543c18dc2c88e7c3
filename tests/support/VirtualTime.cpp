/*
 * Turns the recorded tone edges into sounded marks and a dot-dash string: marks pairs each opening
 * on with the next off, in milliseconds, and pattern classes each mark by length and each silence
 * between marks by gap.
 */
#include "support/VirtualTime.h"

namespace tavo::test {

std::vector<RecordingTone::Mark> RecordingTone::marks() const
{
    std::vector<Mark> result;
    bool on = false;
    double start = 0.0;
    for (const Edge& e : edges) {
        // An on while already sounding, such as a retune, keeps the first start, and an off while
        // silent is skipped.
        if (e.on && !on) {
            on = true;
            start = e.stamp;
        } else if (!e.on && on) {
            on = false;
            result.push_back({start * 1000.0, (e.stamp - start) * 1000.0});
        }
    }
    return result;
}

std::string RecordingTone::pattern(double dashThresholdMs, double gapThresholdMs) const
{
    std::string out;
    const auto all = marks();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Gap is this start minus the previous end, e.g. 240 − (0 + 60) = 180 ms.
        if (i > 0 && all[i].startMs - (all[i - 1].startMs + all[i - 1].lengthMs) > gapThresholdMs)
            out += ' ';
        out += all[i].lengthMs > dashThresholdMs ? '-' : '.';
    }
    return out;
}

}  // namespace tavo::test
