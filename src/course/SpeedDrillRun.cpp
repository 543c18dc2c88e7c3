/*
 * DrillSounder sends one item's characters through the code engine at the drill speed by swapping
 * the live timing for the duration of the item. SpeedDrillRun drives a session: it sounds an item,
 * accepts one answer, schedules the next item through the event pump after a pause, and finishes
 * when the session is done or stopped. sound() blocks while the engine waits, so hooks and user
 * input can run nested inside it. A generation counter is raised on each sounding, scheduling and
 * finish, so code resuming after a wait or a delayed callback can tell that the run has moved on.
 */
#include "course/SpeedDrillRun.h"

#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/time/Clock.h"
#include "platform/time/EventPump.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace tavo::course {

DrillSounder::DrillSounder(engine::CodeEngine& engine, records::TimingState& timing) : engine_(engine), timing_(timing)
{
}

// The engine counts as busy while its first stopwatch runs, whoever started it.
bool DrillSounder::busy() const { return engine_.StopWatch1().GetRunning(); }

void DrillSounder::sound(std::string_view item, int wpm)
{
    // stopped_ is cleared per item, so a stop applies only to the item sounding at the time.
    stopped_ = false;
    const records::CodeAttributes user = timing_.Live;
    const records::CodeAttributes drill = DrillTiming(user, wpm);
    timing_.Live = drill;
    for (std::size_t i = 0; i < item.size() && !stopped(); ++i) {
        // A character with no standard pattern sends no elements, but it still gets the character
        // gap that follows it.
        for (char element : engine::StandardPattern(static_cast<std::uint8_t>(item[i])).value_or(""))
            element == '.' ? engine_.SendDot() : engine_.SendDash();
        // Gaps go only between characters, not after the last one.
        if (i + 1 < item.size())
            engine_.CharacterGap();
    }
    // Timing committed meanwhile (Code Attributes' OK, nested in a wait) is the user's new timing.
    if (timing_.Live == drill)
        timing_.Live = user;
}

SpeedDrillRun::SpeedDrillRun(DrillSounder& sounder, platform::EventPump& pump, const platform::Clock& clock,
                             Hooks hooks)
    : sounder_(sounder), pump_(pump), clock_(clock), hooks_(std::move(hooks))
{
}

// This refuses to start while the engine is busy. A session already running is first finished as
// not completed, and its finished hook fires before the new session begins.
bool SpeedDrillRun::start(SpeedDrillSession session, DrillItems items)
{
    if (sounder_.busy())
        return false;
    if (running())
        finish(false);
    session_.emplace(std::move(session));
    items_.emplace(std::move(items));
    soundNext();
    return true;
}

void SpeedDrillRun::soundNext()
{
    item_ = items_->next();
    soundCurrent();
}

void SpeedDrillRun::soundCurrent()
{
    // sounding_ stays true while sound() blocks. An answer typed during that time is parked in
    // pending_ and taken once the item has finished sounding.
    const unsigned generation = ++generation_;
    itemReady_ = true;
    pending_.reset();
    sounding_ = true;
    if (hooks_.sounding)
        hooks_.sounding(static_cast<int>(session_->results().size()), session_->speed());
    sounder_.sound(item_, session_->speed());
    if (generation != generation_)
        return;  // stopped, or another session began, while this item sounded
    sounding_ = false;
    if (sounder_.stopped()) {
        finish(false);
        return;
    }
    if (pending_) {
        std::string typed = std::move(*pending_);
        pending_.reset();
        take(std::move(typed));
    }
}

void SpeedDrillRun::repeat()
{
    // A repeat is ignored while the item is still sounding, after it has been answered, or while
    // other code sounds.
    if (running() && itemReady_ && !sounding_ && !sounder_.busy())
        soundCurrent();
}

void SpeedDrillRun::submit(std::string typed)
{
    // Only one answer is accepted per item. A second one while the first is pending, or after the
    // item was taken, is dropped.
    if (!running() || !itemReady_ || pending_)
        return;
    if (sounding_) {
        pending_ = std::move(typed);
        return;
    }
    take(std::move(typed));
}

void SpeedDrillRun::take(std::string typed)
{
    // Clearing itemReady_ blocks further answers and repeats until the next item sounds.
    itemReady_ = false;
    const DrillItemResult& result = session_->answer(item_, std::move(typed));
    if (hooks_.answered)
        hooks_.answered(result, session_->speed());
    if (session_->finished()) {
        finish(true);
        return;
    }
    const unsigned generation = ++generation_;
    // The pause before the next item depends on whether the answer was right.
    soundNextAt(clock_.now() + (result.right ? kPauseAfterRight : kPauseAfterWrong), generation);
}

void SpeedDrillRun::soundNextAt(double time, unsigned generation)
{
    pump_.callAt(time, [alive = std::weak_ptr(self_), generation] {
        const auto self = alive.lock();
        if (!self)
            return;  // the run is gone (its window closed for good)
        // The weak pointer is checked first, so the callback does nothing once the run is gone.
        SpeedDrillRun& run = **self;
        if (generation != run.generation_ || !run.running())
            return;
        // Something else sounds (a text run, a key, a preview): the item comes once it has ended.
        if (run.sounder_.busy())
            run.soundNextAt(run.clock_.now() + kBusyRetry, generation);
        else
            run.soundNext();
    });
}

void SpeedDrillRun::stop()
{
    if (!running())
        return;
    sounder_.stop();
    finish(false);
}

// The session is moved out and session_ reset before the hook, so the hook sees no current
// session. The raised generation makes any scheduled callback or resuming soundCurrent return.
void SpeedDrillRun::finish(bool completed)
{
    ++generation_;
    sounding_ = false;
    itemReady_ = false;
    pending_.reset();
    const SpeedDrillSession session = std::move(*session_);
    session_.reset();
    items_.reset();
    if (hooks_.finished)
        hooks_.finished(session, completed);
}

}  // namespace tavo::course
