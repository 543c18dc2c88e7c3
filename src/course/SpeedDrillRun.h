#pragma once

#include "course/SpeedDrill.h"
#include "records/CodeAttributes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::platform {
class Clock;
class EventPump;
}  // namespace tavo::platform
namespace tavo::engine {
class CodeEngine;
}

namespace tavo::course {

// Sounds one drill item through the engine at a drill speed. The engine times everything from the live record,
// so the item's timing (DrillTiming) is put in its place while the item sounds and the user's own is put back
// right after: the user's Code Attributes are in force whenever no item sounds. Should the user commit new
// Code Attributes while an item sounds, those are kept.
class DrillSounder {
public:
    DrillSounder(engine::CodeEngine& engine, records::TimingState& timing);

    // Sounds `item` (Windows-1252) at `wpm`; returns when it has sounded, or early once stop() asks (checked
    // before each character). The runs' Cancelled flag is no stop: Cancel and the Edit menu leave it set while
    // the program is idle.
    void sound(std::string_view item, int wpm);
    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }
    // True while the engine sounds (an item, a text, a key, a preview): no item may start inside it.
    bool busy() const;

private:
    engine::CodeEngine& engine_;
    records::TimingState& timing_;
    bool stopped_ = false;
};

// A Speed Drill session as it runs: sounds an item, takes the learner's answer, moves the speed and sounds the
// next item after a pause, until the session's items are done. Answers typed while an item still sounds are
// taken when it ends. Runs on the event loop: start() and submit() return while the drill goes on.
class SpeedDrillRun {
public:
    struct Hooks {
        std::function<void(int index, int wpm)> sounding;                        // item `index` (from 0) sounds
        std::function<void(const DrillItemResult&, int nextWpm)> answered;       // after every answer
        std::function<void(const SpeedDrillSession&, bool completed)> finished;  // completed: every item answered
    };

    SpeedDrillRun(DrillSounder& sounder, platform::EventPump& pump, const platform::Clock& clock, Hooks hooks);
    SpeedDrillRun(const SpeedDrillRun&) = delete;
    SpeedDrillRun& operator=(const SpeedDrillRun&) = delete;

    // Starts a session (ending one that runs, unfinished) and sounds its first item; false, and nothing
    // changes, while the engine sounds something else (DrillSounder::busy()).
    bool start(SpeedDrillSession session, DrillItems items);
    // The learner's answer to the item that sounds or last sounded; ignored while no item waits for one.
    void submit(std::string typed);
    // Ends the session unfinished; an item that sounds stops before its next character.
    void stop();

    bool running() const { return session_.has_value(); }
    bool sounding() const { return sounding_; }
    bool awaitingAnswer() const { return running() && itemReady_ && !pending_; }
    const SpeedDrillSession* session() const { return session_ ? &*session_ : nullptr; }
    // Sounds the current item again at its speed (the learner missed its start); not while one sounds.
    void repeat();

    // [s] How long a next item that finds the engine busy waits before it looks again.
    static constexpr double kBusyRetry = 0.25;
    // [s] The pauses before the next item: after a right answer, and after a wrong one, whose right answer the
    // learner reads meanwhile.
    static constexpr double kPauseAfterRight = 1.0;
    static constexpr double kPauseAfterWrong = 2.5;

private:
    void soundCurrent();
    void soundNext();
    void soundNextAt(double time, unsigned generation);
    void take(std::string typed);
    void finish(bool completed);

    DrillSounder& sounder_;
    platform::EventPump& pump_;
    const platform::Clock& clock_;
    Hooks hooks_;
    std::optional<SpeedDrillSession> session_;
    std::optional<DrillItems> items_;
    std::string item_;
    bool itemReady_ = false;  // an item was sounded (or is sounding) and waits for its answer
    bool sounding_ = false;
    std::optional<std::string> pending_;  // typed while the item sounded
    unsigned generation_ = 0;             // a session's scheduled next item is dropped once another begins
    // The pump's timers outlive a run destroyed before they fire: they hold it only weakly.
    std::shared_ptr<SpeedDrillRun*> self_ = std::make_shared<SpeedDrillRun*>(this);
};

}  // namespace tavo::course
