#pragma once

#include "platform/time/Clock.h"
#include "platform/time/EventPump.h"
#include "platform/audio/ToneOutput.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavo::test {

// A clock that only moves when the pump below moves it.
class VirtualClock : public platform::Clock {
public:
    double now() const override { return now_; }
    void advanceTo(double t)
    {
        if (t > now_)
            now_ = t;
    }
    void advanceBy(double seconds) { now_ += seconds; }

private:
    double now_ = 0.0;
};

// An event pump on the virtual clock. Scripted actions (a click on Pause, a key typed) fire at exactly their
// virtual time, from inside whichever wait is running then, so nesting is deterministic. Waits take no real
// time. A wait for an event when none is scripted would hang the real program: it throws instead.
class VirtualPump : public platform::EventPump {
public:
    explicit VirtualPump(VirtualClock& clock) : clock_(clock) {}

    // Schedules `action` at virtual time `t` [program seconds]; actions at equal times fire in the order added.
    void at(double t, std::function<void()> action) { actions_.emplace(std::make_pair(t, seq_++), std::move(action)); }
    // Schedules `action` at `ms` milliseconds of program time.
    void atMs(double ms, std::function<void()> action) { at(ms / 1000.0, std::move(action)); }

    void processPendingEvents() override
    {
        ++passes_;
        while (fireNextDue(clock_.now())) {
        }
    }

    void waitUntil(double deadline) override
    {
        ++passes_;
        while (true) {
            if (fireNextDue(deadline))
                continue;
            clock_.advanceTo(deadline + lateness);
            return;
        }
    }

    void callAt(double deadline, std::function<void()> action) override { at(deadline, std::move(action)); }

    void waitForEvent() override
    {
        ++passes_;
        if (actions_.empty())
            throw std::runtime_error("waiting for an event that no script will ever send");
        auto it = actions_.begin();
        clock_.advanceTo(it->first.first);
        auto action = std::move(it->second);
        actions_.erase(it);
        action();
    }

    // How far [program seconds] past its deadline waitUntil leaves the clock, as a busy event loop would.
    double lateness = 0.0;

    bool idle() const { return actions_.empty(); }
    long passes() const { return passes_; }

private:
    // Fires the earliest action due at or before `limit`, advancing the clock to its time.
    bool fireNextDue(double limit)
    {
        if (actions_.empty())
            return false;
        auto it = actions_.begin();
        if (it->first.first > limit)
            return false;
        clock_.advanceTo(it->first.first);
        auto action = std::move(it->second);
        actions_.erase(it);
        action();
        return true;
    }

    VirtualClock& clock_;
    std::multimap<std::pair<double, long>, std::function<void()>> actions_;
    long seq_ = 0;
    long passes_ = 0;
};

// Records every tone edge with its stamp and the clock reading when the call was made.
class RecordingTone : public platform::ToneOutput {
public:
    struct Edge {
        bool on;
        double frequency;  // 0 for off
        double stamp;
        double calledAt;
        bool cut = false;             // an off that drops what the output was given
        bool startsSchedule = false;  // the first edge after newSchedule()
    };

    explicit RecordingTone(const platform::Clock& clock, double latency = 0.1) : clock_(clock), latency_(latency) {}

    void toneOn(double frequencyHz, double stamp) override { add({true, frequencyHz, stamp, clock_.now()}); }
    void toneOff(double stamp) override { add({false, 0.0, stamp, clock_.now()}); }
    void cut(double stamp) override { add({false, 0.0, stamp, clock_.now(), true}); }
    void newSchedule() override
    {
        newSchedulePending_ = true;
        ++schedules;
    }
    // Ready once the clock reaches `readyAt` [program s]; counts the calls made before that.
    bool ready() override
    {
        if (clock_.now() >= readyAt)
            return true;
        ++notReadyAnswers;
        return false;
    }
    double readyAt = 0.0;
    long notReadyAnswers = 0;
    long schedules = 0;
    double latency() const override { return latency_; }
    // By default the double places only stamps that are not late at all, so timelines in tests start exactly
    // where the code under test starts them; tests of the schedule's re-basing give it room.
    double maxStampLag() const override { return maxStampLag_; }
    void setMaxStampLag(double seconds) { maxStampLag_ = seconds; }

    // The sounded marks as (start, length) pairs in milliseconds of program time, from the stamps; a retune
    // inside a mark does not split it, repeated offs are ignored.
    struct Mark {
        double startMs;
        double lengthMs;
    };
    std::vector<Mark> marks() const;
    // The marks as a string of '.' and '-' for marks shorter or longer than `dashThresholdMs`, with ' ' for
    // every silence longer than `gapThresholdMs` between two marks.
    std::string pattern(double dashThresholdMs, double gapThresholdMs = 1e9) const;

    // True while the latest edge is an on.
    bool sounding() const { return !edges.empty() && edges.back().on; }

    std::vector<Edge> edges;

private:
    void add(Edge e)
    {
        e.startsSchedule = newSchedulePending_;
        newSchedulePending_ = false;
        edges.push_back(e);
    }

    const platform::Clock& clock_;
    double latency_;
    bool newSchedulePending_ = false;
    double maxStampLag_ = 0.0;
};

}  // namespace tavo::test
