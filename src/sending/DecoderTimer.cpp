#include "sending/DecoderTimer.h"

#include "platform/time/Clock.h"
#include "platform/time/EventPump.h"
#include "sending/Decoder.h"

#include <algorithm>

namespace tavo::sending {

DecoderTimer::DecoderTimer(platform::Clock& clock, platform::EventPump& pump, Decoder& decoder)
    : clock_(clock), pump_(pump), decoder_(decoder), alive_(std::make_shared<bool>(true))
{
}

DecoderTimer::~DecoderTimer() { *alive_ = false; }

void DecoderTimer::edge(const KeyingEdge& edge)
{
    decoder_.edge(edge);
    rearm();
}

void DecoderTimer::run(double dueMs)
{
    // The deadline counts as reached, whatever the conversion between seconds and milliseconds rounded.
    decoder_.advanceTo(std::max(clock_.now() * 1000.0, dueMs));
    rearm();
}

void DecoderTimer::rearm()
{
    const std::optional<double> due = decoder_.nextDeadline();
    // One timer at a time: an earlier one already asked for looks again when it runs.
    if (!due || (armedMs_ && *armedMs_ <= *due))
        return;
    armedMs_ = *due;
    pump_.callAt(*due / 1000.0, [this, ms = *due, alive = std::weak_ptr<bool>(alive_)] {
        const std::shared_ptr<bool> still = alive.lock();
        if (!still || !*still)
            return;
        if (armedMs_ == ms)
            armedMs_.reset();
        run(ms);
    });
}

}  // namespace tavo::sending
