#pragma once

#include "platform/audio/OutputLatency.h"

#include <atomic>
#include <optional>

namespace tavo::platform {

// Plans the latency L of a sound device output (the delay from a stamp to its sound) and the device buffer
// it asks for, from what the device is seen to do.
//
// L = (look-ahead + rise / 2 + callback period) + reserve: the device's look-ahead (how far ahead of playing
// its buffers are filled, or, where written samples can be replaced, how far ahead they still can) and an
// edge's ramp, which must not begin before the edge arrives, are what the device needs; the reserve is how late the
// user-interface thread may hand over an edge and still have it placed exactly (maxStampLag()).
//
// The look-ahead is watched on every callback; its worst over the last 10 to 20 s counts, so that one stray
// request (a stall of the machine, the server settling after a restart) does not lengthen L for good. When it
// grows, maxStampLag() shrinks at once (a caller then re-bases rather than hand over an edge that cannot be
// placed), while L itself changes only when a schedule starts with nothing sounding, so a change never bends
// the rhythm inside a schedule. After an
// underrun the buffer asked of the device grows (at most once a second, up to a ceiling) and grown() tells
// that the machine forced the trade of latency for safety. An L the user sets stays as it is.
//
// Written by the audio thread; latency(), maxStampLag() and grown() may be read from any thread.
class LatencyPlanner {
public:
    struct Settings {
        double rise = 0.005;              // [real s] of an edge's ramp
        double period = 0.005;            // [real s] between callbacks: how long an edge may wait to be taken
        double reserve = kLatencyMargin;  // [real s]
        std::optional<double> requested;  // [program s] an L fixed by the user
        double buffer = 0.020;            // [real s] the device buffer asked at first
        // [real s] how far ahead of playing an edge can still change the samples, where that is not the end of
        // the buffer: a device that lets written samples be replaced until shortly before they play. Its
        // buffer then counts for nothing in L, neither at first nor when underruns grow it.
        std::optional<double> rewriteAhead;
        double maxBuffer = 0.080;      // [real s] the most that underruns grow it to
        double growth = 1.5;           // factor per underrun
        double underrunSpacing = 1.0;  // [program s] underruns closer together count as one
        double window = 10.0;          // [program s] the look-ahead's worst is kept over two such windows
    };

    explicit LatencyPlanner(const Settings& settings);

    // Audio thread. How far ahead of playing [real s] the latest buffer ends, at program time `at`.
    void observeLookahead(double lookahead, double at);
    // Audio thread. The device reported an underrun at program time `at`.
    void underrun(double at);
    // Audio thread. A schedule starts while nothing sounds: the L planned takes force.
    void scheduleStarts();
    // Audio thread. The device buffer [real s] to ask for now.
    double buffer() const { return buffer_; }

    double latency() const { return latency_.load(std::memory_order_relaxed); }  // L in force [program s]
    double maxStampLag() const;                                                  // [program s]
    bool grown() const { return grown_.load(std::memory_order_relaxed); }
    double planned() const;  // [program s] the L the next schedule will get

private:
    double needed() const;  // [program s] L less the reserve
    void publish();

    Settings settings_;
    double buffer_;
    // The worst look-ahead [real s] in the present window and in the one before; the buffer asked stands in
    // until the first is seen.
    bool observed_ = false;
    double windowStart_ = 0.0;
    double windowWorst_;
    double previousWorst_ = 0.0;
    bool underrunSeen_ = false;
    double lastUnderrun_ = 0.0;
    std::atomic<double> latency_;
    std::atomic<double> needed_;
    std::atomic<bool> grown_{false};
};

}  // namespace tavo::platform
