#pragma once

#include <cstddef>

namespace tavo::platform {

// Where the sound device's samples fall on the program clock, kept steady.
//
// Every audio callback yields an observation: the program time at which the stream's sample 0 plays
// (derived from the device's report of when the buffer reaches the converter). The reports are good to a
// fraction of a millisecond once the stream runs, but single ones stray, and right after an underrun the
// first ones can be tens of milliseconds off. So the mapping is anchored once the observations agree, then
// nudged slowly (enough to follow the drift between the sound card's crystal and the system clock), and
// re-anchored on an underrun the device reports or on a step of a few milliseconds that persists (playback
// also moves without a report, when the machine stalls); after re-anchoring it follows the mean of the
// observations for a moment.
class PlaybackMapping {
public:
    struct Settings {
        double settleSpan = 0.25;        // [s] observations must agree this long before anchoring
        double settleTolerance = 0.002;  // [s] ... within this spread
        std::size_t settleCount = 5;     // ... and be at least this many
        double gain = 0.02;              // share of an observed error corrected per observation
        double maxSlew = 2e-4;           // [s per s] fastest correction: twice a 100 ppm crystal's drift
        double jump = 0.003;             // [s] an error this large ...
        double jumpPersistence = 0.5;    // [s] ... held on one side this long re-anchors
    };

    PlaybackMapping() = default;
    explicit PlaybackMapping(const Settings& settings) : settings_(settings) {}

    // `at`: program time of the observation; `origin`: observed program time at which sample 0 plays;
    // `discontinuity`: the device reported lost samples.
    void observe(double at, double origin, bool discontinuity);

    bool anchored() const { return anchored_; }
    double origin() const { return origin_; }  // [program s] meaningful once anchored

private:
    void restartSettling(double at, double origin);
    void reanchor(double at, double origin);

    Settings settings_;
    bool anchored_ = false;
    double origin_ = 0.0;
    double lastAt_ = 0.0;
    // Settling: the span of agreeing observations so far.
    double settleStart_ = 0.0;
    double settleLow_ = 0.0;
    double settleHigh_ = 0.0;
    double settleSum_ = 0.0;
    std::size_t settleCount_ = 0;
    // Following the mean of the observations until `followUntil_`, after a re-anchoring.
    double followUntil_ = 0.0;
    double followSum_ = 0.0;
    std::size_t followCount_ = 0;
    // An error beyond `jump` seen since `jumpSince_`, all on the same side.
    bool jumping_ = false;
    double jumpSince_ = 0.0;
    double jumpSign_ = 0.0;
};

}  // namespace tavo::platform
