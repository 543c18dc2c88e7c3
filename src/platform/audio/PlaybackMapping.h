#pragma once

#include <cstddef>

namespace tavo::platform {

// Where the sound device's samples fall on the program clock: the program time at which the stream's sample 0
// plays (the origin), as an estimate that follows the device and as the origin in force for placing edges.
//
// Every audio callback yields an observation of the origin from the device's playback clock. The estimate is
// settled once the observations agree, then nudged slowly (enough to follow the drift between the sound
// card's crystal and the system clock), and moved at once on a reported discontinuity (an underrun) or on a
// step of a few milliseconds that persists; readings far off the estimate that do not persist are ignored.
//
// The origin in force moves only where the rhythm allows it: to the estimate at the start of a schedule while
// nothing sounds (reanchor()), and toward it by at most a sample inside a space (correctInSpace()). So within
// one schedule every mark and space keeps its length to the sample, whatever the device's clock does.
class PlaybackMapping {
public:
    struct Settings {
        double settleSpan = 0.25;        // [s] observations must agree this long before anchoring
        double settleTolerance = 0.002;  // [s] ... within this spread
        std::size_t settleCount = 5;     // ... and be at least this many
        double gain = 0.02;              // share of an observed error corrected per observation
        double maxSlew = 2e-4;           // [s per s] fastest correction: twice a 100 ppm crystal's drift
        double jump = 0.003;             // [s] an error this large ...
        double jumpPersistence = 0.5;    // [s] ... held on one side this long moves the estimate at once
        // [s] an origin this close to the estimate is left alone in spaces: a sound server's interpolated
        // playback clock wanders by some tenths of a millisecond while its samples keep their pace.
        double deadBand = 5e-4;
    };

    PlaybackMapping() = default;
    explicit PlaybackMapping(const Settings& settings) : settings_(settings) {}

    // `at`: program time of the observation; `origin`: observed program time at which sample 0 plays;
    // `discontinuity`: the device reported lost samples.
    void observe(double at, double origin, bool discontinuity);

    bool anchored() const { return anchored_; }
    double origin() const { return origin_; }      // [program s] in force; meaningful once anchored
    double estimate() const { return estimate_; }  // [program s] where the device is now believed to be

    // Nothing is scheduled: the origin in force jumps to the estimate.
    void reanchor() { origin_ = estimate_; }
    // The device was paused (it played nothing for a while) and plays again: what was known no longer holds.
    // Its owner reports the clock only once it has been read anew, so the next report anchors at once (the
    // key that woke the device waits for nothing more); the estimate then follows the reports after it as
    // after a jump, so a first report that was off bends no rhythm, it only moves where the first schedule
    // plays.
    void restart();
    // Inside a space: the origin in force moves toward the estimate by at most `maxStep` [program s], once
    // it is further off than the dead band (the estimate's own jitter is no reason to bend a space).
    void correctInSpace(double maxStep);

private:
    void restartSettling(double at, double origin);
    void moveEstimate(double at, double origin);

    Settings settings_;
    bool anchored_ = false;
    bool resuming_ = false;  // settling after a pause: the first report anchors
    double origin_ = 0.0;
    double estimate_ = 0.0;
    double lastAt_ = 0.0;
    // Settling: the span of agreeing observations so far.
    double settleStart_ = 0.0;
    double settleLow_ = 0.0;
    double settleHigh_ = 0.0;
    double settleSum_ = 0.0;
    std::size_t settleCount_ = 0;
    // Following the mean of the observations until `followUntil_`, after the estimate moved at once.
    double followUntil_ = 0.0;
    double followSum_ = 0.0;
    std::size_t followCount_ = 0;
    // An error beyond `jump` seen since `jumpSince_`, all on the same side.
    bool jumping_ = false;
    double jumpSince_ = 0.0;
    double jumpSign_ = 0.0;
};

}  // namespace tavo::platform
