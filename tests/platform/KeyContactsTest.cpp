// The debounce of a key's contacts on virtual time: a pulse shorter than 5 ms is dropped whole, a change that
// stands is passed on with the stamp at which it was first seen.
#include "platform/KeyContacts.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavo;
using platform::ContactDebounce;
using platform::ContactEdge;
using platform::KeyContact;

namespace {

// A raw contact change: `ms` is virtual time in milliseconds, turned into seconds only when it is
// fed to the debounce.
struct RawEdge {
    double ms;
    KeyContact contact;
    bool closed;
};

// Feeds each raw edge at its own time, then runs the pump a while; the confirmed edges as "+12.0 -40.0".
std::string Confirmed(const std::vector<RawEdge>& raw)
{
    // Each call gets a fresh virtual clock and pump, so the cases cannot leak pending
    // confirmations into one another.
    test::VirtualClock clock;
    test::VirtualPump pump(clock);
    std::string out;
    ContactDebounce debounce(pump, [&](const ContactEdge& e) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%s%.1f@%.1f ", e.contact == KeyContact::Dit ? "dit" : "dah",
                      e.closed ? "+" : "-", e.stamp * 1000.0, clock.now() * 1000.0);
        out += text;
    });
    for (const RawEdge& r : raw)
        pump.atMs(r.ms, [&debounce, r] { debounce.feed({r.contact, r.closed, r.ms / 1000.0}); });
    // Runs well past the latest raw edge in any case (62 ms) plus its 5 ms hold-off, so every
    // pending confirmation is due.
    pump.waitUntil(10.0);
    return out;
}

TEST(ContactDebounceTest, PulsesShorterThanTheHoldOffAreDroppedAndStandingChangesKeepTheirStamps)
{
    constexpr KeyContact dit = KeyContact::Dit;
    constexpr KeyContact dah = KeyContact::Dah;
    struct Case {
        const char* what;
        std::vector<RawEdge> raw;
        std::string expected;
    };
    // Confirmations fall 5 ms after the last raw change that stands. In the bouncing close, the
    // close at 13 ms is the first that holds for 5 ms, so it is stamped 13.0 and confirmed at
    // 18.0.
    const std::vector<Case> cases = {
        {"a clean mark", {{10, dit, true}, {60, dit, false}}, "dit+10.0@15.0 dit-60.0@65.0 "},
        {"a bouncing close, then a clean open",
         {{10, dit, true}, {11, dit, false}, {12, dit, true}, {12.5, dit, false}, {13, dit, true}, {60, dit, false}},
         "dit+13.0@18.0 dit-60.0@65.0 "},
        {"a 4.9 ms spike is no mark", {{10, dit, true}, {14.9, dit, false}}, ""},
        {"a 5 ms pulse is a mark", {{10, dit, true}, {15, dit, false}}, "dit+10.0@15.0 dit-15.0@20.0 "},
        {"an opening that bounces",
         {{10, dit, true}, {60, dit, false}, {61, dit, true}, {62, dit, false}},
         "dit+10.0@15.0 dit-62.0@67.0 "},
        {"two contacts bounce apart",
         {{10, dit, true}, {11, dah, true}, {12, dah, false}, {13, dah, true}, {40, dit, false}, {50, dah, false}},
         "dit+10.0@15.0 dah+13.0@18.0 dit-40.0@45.0 dah-50.0@55.0 "},
        {"a repeated report of the same change is one change",
         {{10, dit, true}, {12, dit, true}, {30, dit, false}},
         "dit+10.0@15.0 dit-30.0@35.0 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Confirmed(c.raw), c.expected) << c.what;
}

TEST(ContactDebounceTest, AConfirmationDueAfterTheObjectWentDoesNothing)
{
    test::VirtualClock clock;
    test::VirtualPump pump(clock);
    int calls = 0;
    {
        // The close fed at 0 would be confirmed at 5 ms, which is after this block has destroyed
        // the debounce.
        ContactDebounce debounce(pump, [&](const ContactEdge&) { ++calls; });
        debounce.feed({KeyContact::Straight, true, 0.0});
    }
    pump.waitUntil(1.0);
    // A count of zero shows that the late confirmation never reached the handler.
    EXPECT_EQ(calls, 0);
}

}  // namespace
