#pragma once

#include "platform/audio/LatencyPlanner.h"
#include "platform/audio/PlaybackMapping.h"
#include "platform/audio/ToneStream.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>

namespace tavo::platform {

// What a sound device output does apart from its sound library: edges in from the
// user-interface thread, samples out on the audio thread, each edge at the sample that plays at stamp + L.
//
// The audio thread hands over, with every buffer it fills, the program time and the device's playback
// position at that time. From these a PlaybackMapping keeps where sample 0 plays and a LatencyPlanner keeps
// L. Both change only where the rhythm allows: L and the mapping's origin when a schedule starts with
// nothing sounding, the origin by at most a sample inside a space (to follow the drift of the device's
// clock). Until the mapping has settled no edge is taken and steady() is false.
//
// A device that may stop asking for samples (a sound server's stream can be corked) is paused once nothing
// has sounded or been handed over for a while, so that an idle program does not wake every few milliseconds.
// The first tone-on handed over, or a look at ready(), wakes it again through the owner's waker; edges are
// then taken only once the device's clock has been read anew, where the mapping re-anchors (nothing sounds
// across a pause, so the rhythm allows it).
//
// A device that lets written samples be replaced until shortly before they play (Settings::rewriteMargin) is
// written far ahead, so it asks seldom, and an edge that changes samples already written has them written
// again, from the earliest one that may still change (ToneStream): the margin ahead of playing, or as far as
// the device says it has taken samples, whichever is further. The user-interface thread then wakes the audio
// thread (through the waker) for each edge that changes written samples, and for each cut, so that a key or a
// Pause is heard as soon as on a device written only just ahead.
class DeviceToneStream {
public:
    struct Settings {
        double sampleRate = 48000.0;
        LatencyPlanner::Settings latency;
        PlaybackMapping::Settings mapping;
        // [program s] of idle before the device may be paused. Waking it costs the next tone the few
        // milliseconds the device takes to play again (6–8 ms with a sound server), so it plays on through
        // any gap a run sounds (a word gap at 3 wpm lasts 4.1 s) and through the pauses of practice, and is
        // paused only once the program has been left idle.
        double pauseAfter = 30.0;
        // [real s] the device lets samples it was given be replaced until this long before they play (or until
        // it has taken them, when it says so: takenAhead()); none for a device that plays what it was given.
        std::optional<double> rewriteMargin;
        // [real s] how many of the latest samples are kept to be written again: at least the most the device
        // is ever written ahead.
        double rewritable = 0.0;
        // [real s] an edge whose ramp would begin less than this after the written end (as it stands once the
        // request under way is written) wakes the audio thread at once.
        double wakeBefore = 0.0;
    };
    // Asks a paused device to play again, or the audio thread to take the edges handed over now (update());
    // called on the user-interface thread, must not block.
    using Waker = std::function<void()>;

    // The settings of a device that asks for samples every `period`, filling `buffer` ahead of playing (which
    // underruns may grow to `maxBuffer`) [real s]; `latency` [program s] when the user fixed L.
    static Settings settingsFor(double sampleRate, double period, double buffer, double maxBuffer,
                                std::optional<double> latency);

    explicit DeviceToneStream(const Settings& settings);

    // Before the device starts: how a paused device is woken.
    void setWaker(Waker waker) { waker_ = std::move(waker); }

    // User-interface thread.
    void toneOn(double frequencyHz, double stamp);
    void toneOff(double stamp) { post(0.0, stamp); }
    void cut() { post(ToneEdge::kCut, 0.0); }
    void newSchedule() { startsSchedule_ = true; }
    void setMixer(const SignalMixerFactory& make) { stream_.setMixer(make ? make(stream_.sampleRate()) : nullptr); }
    // Edges handed over now are placed exactly: the device plays steadily and is not paused. Wakes a paused
    // device.
    bool ready();

    // Any thread.
    bool paused() const { return phase_.load(std::memory_order_acquire) == Phase::Paused; }
    bool waking() const { return phase_.load(std::memory_order_acquire) == Phase::Waking; }
    double latency() const { return planner_.latency(); }
    double maxStampLag() const { return planner_.maxStampLag(); }
    bool steady() const { return steady_.load(std::memory_order_acquire); }
    bool bufferGrown() const { return planner_.grown(); }
    double sampleRate() const { return stream_.sampleRate(); }

    // Audio thread: fills the next `frames` samples. `now` [program s] is read right before `played`, the
    // device's playback position then [real s of samples, counted from the stream's first]; no position when
    // the device gave none that can be trusted. `discontinuity`: the device reported an underrun. For a
    // device that plays what it was given.
    void render(float* out, std::size_t frames, double now, std::optional<double> played, bool discontinuity)
    {
        update(now, played, discontinuity, frames);
        render(out, frames);
    }
    // Audio thread, in two steps: the device's position and the edges handed over, before `frames` new samples
    // are asked for (0 when woken between requests). Returns the first sample already written that has
    // changed (position() when none): the device is to be given the samples from there to position() again
    // (written()) before the new ones.
    std::int64_t update(double now, std::optional<double> played, bool discontinuity, std::size_t frames);
    void written(std::int64_t from, float* out) const { stream_.written(from, out); }
    // Audio thread: how far ahead of playing [real s] the device has already taken samples that it may not
    // give back (a sound server's own buffer, as it reports it); the samples written again start no earlier.
    void takenAhead(double seconds) { takenAhead_ = seconds; }
    // ... then the `frames` new samples.
    void render(float* out, std::size_t frames);
    // Audio thread, after render(): true when the device is to be paused now (it has been idle long enough);
    // the stream then counts as paused until wake-up.
    bool pauseWhenIdle(double now);
    // Audio thread, once woken: true when the device was paused and is to be asked to play again.
    bool resume();
    // Audio thread.
    bool idle() const { return stream_.idle(); }                     // nothing sounds, nothing waits to be taken
    std::int64_t position() const { return stream_.position(); }     // samples filled so far
    std::int64_t settled() const { return stream_.settled(); }       // the first sample that may be written again
    std::size_t rewritable() const { return stream_.rewritable(); }  // [samples] the most written again at once
    double buffer() const { return planner_.buffer(); }              // [real s] the device buffer to ask for

private:
    // Playing: edges are taken. Paused: the device asks for nothing; nothing sounds, and no tone-on waits
    // (an off or a cut may). Waking: asked to play again; edges wait until the mapping has anchored anew.
    enum class Phase { Playing, Paused, Waking };

    void post(double frequency, double stamp);
    void wake();
    bool rewrites() const { return rewriteMargin_.has_value(); }
    void publishWrittenEnd(std::int64_t end);
    double place(const ToneEdge& edge);

    ToneStream stream_;
    Waker waker_;
    std::atomic<Phase> phase_{Phase::Playing};
    // User-interface thread.
    bool startsSchedule_ = true;
    bool quietQueued_ = false;  // an off or a cut was queued on a paused device, and no tone-on since
    // Audio thread.
    PlaybackMapping mapping_;
    LatencyPlanner planner_;
    double pauseAfter_;
    std::optional<double> rewriteMargin_;  // [real s]
    double takenAhead_ = 0.0;              // [real s]
    double wakeBefore_;                    // [program s]
    // [program s] where the written end plays, by the origin in force, once the request under way is written;
    // set by the audio thread, read by the user-interface thread to tell an edge that changes written samples.
    std::atomic<double> writtenEnd_{0.0};
    double now_ = 0.0;              // [program s] of the latest update()
    bool took_ = false;             // the latest update() took edges
    bool idle_ = false;             // nothing sounds, nothing waits to be taken
    double idleSince_ = 0.0;        // [program s]
    bool devicePaused_ = false;     // the device was told to stop asking for samples
    bool silentSinceWake_ = false;  // woken, and nothing taken or sounded since
    std::atomic<bool> steady_{false};
};

}  // namespace tavo::platform
