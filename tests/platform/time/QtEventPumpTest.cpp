#include "platform/time/QtEventPump.h"

#include "platform/time/SteadyClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <vector>

using tavo::platform::QtEventPump;
using tavo::platform::SteadyClock;

// Every check here is on the order of things and on the clock having reached a deadline, never on how long
// something took, so a loaded machine cannot make them fail.

TEST(QtEventPump, WaitDispatchesEventsAndEndsOnlyAtItsDeadline)
{
    SteadyClock clock;
    QtEventPump pump(clock);
    bool handled = false;
    QTimer::singleShot(5, qApp, [&] { handled = true; });
    const double deadline = clock.now() + 0.030;
    pump.waitUntil(deadline);
    EXPECT_TRUE(handled);
    EXPECT_GE(clock.now(), deadline);
}

TEST(QtEventPump, NestedWaitsEachEndAtTheirOwnDeadline)
{
    SteadyClock clock;
    QtEventPump pump(clock);
    std::vector<const char*> order;
    const double outerDeadline = clock.now() + 0.020;
    double innerDeadline = 0;
    QTimer::singleShot(2, qApp, [&] {
        innerDeadline = clock.now() + 0.040;  // outlasts the outer wait
        pump.waitUntil(innerDeadline);
        EXPECT_GE(clock.now(), innerDeadline);
        order.push_back("inner");
    });
    pump.waitUntil(outerDeadline);
    order.push_back("outer");
    EXPECT_GE(clock.now(), outerDeadline);
    EXPECT_GE(clock.now(), innerDeadline);
    EXPECT_EQ(order, (std::vector<const char*>{"inner", "outer"}));

    // The outer wait's timer fired inside the inner one; a later wait must not be cut short by it.
    const double next = clock.now() + 0.010;
    pump.waitUntil(next);
    EXPECT_GE(clock.now(), next);
}

TEST(QtEventPump, PassedDeadlineAndWaitForEventDispatchOnce)
{
    SteadyClock clock;
    QtEventPump pump(clock);
    int handled = 0;
    QTimer::singleShot(0, qApp, [&] { ++handled; });
    pump.waitUntil(clock.now() - 1.0);
    EXPECT_EQ(handled, 1);
    QTimer::singleShot(1, qApp, [&] { ++handled; });
    while (handled < 2)
        pump.waitForEvent();
    EXPECT_EQ(handled, 2);
}
