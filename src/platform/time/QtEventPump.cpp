#include "platform/time/QtEventPump.h"

#include "platform/time/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace tavo::platform {

namespace {

// Qt timers count whole milliseconds and may wake up to a millisecond late; the timer is therefore set to
// ring this much before the deadline and the rest is slept exactly (during it no event is dispatched, which
// delays a key by at most this much).
constexpr double kTimerLeadMs = 1.0;  // [real ms]

}  // namespace

void QtEventPump::processPendingEvents()
{
    Q_ASSERT(QCoreApplication::instance() != nullptr);
    QCoreApplication::processEvents();
}

void QtEventPump::waitUntil(double deadline)
{
    Q_ASSERT(QCoreApplication::instance() != nullptr);
    QCoreApplication::processEvents();
    QTimer timer;  // one per wait, so that a nested wait cannot disturb this one's deadline
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    while (true) {
        const double remaining = deadline - clock_.now();
        if (remaining <= 0.0)
            return;
        const double remainingMs = programToRealSeconds(remaining) * 1000.0;
        if (remainingMs > 2 * kTimerLeadMs) {
            timer.start(static_cast<int>(std::floor(remainingMs - kTimerLeadMs)));
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(remainingMs));
            QCoreApplication::processEvents();
        }
    }
}

void QtEventPump::callAt(double deadline, std::function<void()> action)
{
    Q_ASSERT(QCoreApplication::instance() != nullptr);
    const double ms = std::max(0.0, programToRealSeconds(deadline - clock_.now()) * 1000.0);
    QTimer::singleShot(static_cast<int>(std::ceil(ms)), Qt::PreciseTimer, QCoreApplication::instance(),
                       std::move(action));
}

void QtEventPump::waitForEvent()
{
    Q_ASSERT(QCoreApplication::instance() != nullptr);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace tavo::platform
