// The serial key: which contact each line change closes or opens, the watcher thread's hand-over, its end when
// the adapter goes, and the real port's refusals (missing, busy, a terminal without modem lines). Built with
// ThreadSanitizer too (tavo_tsan_tests), so it needs nothing above the platform layer.
#include "platform/time/Clock.h"
#include "platform/input/SerialKey.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pty.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tavo::platform;

namespace {

constexpr int kCts = ModemBit(ModemLine::Cts);
constexpr int kDsr = ModemBit(ModemLine::Dsr);
constexpr int kDcd = ModemBit(ModemLine::Dcd);

std::string Describe(const std::vector<ContactEdge>& edges)
{
    std::string s;
    for (const ContactEdge& e : edges) {
        s += e.contact == KeyContact::Dit ? "dit" : e.contact == KeyContact::Dah ? "dah" : "straight";
        s += e.closed ? "+ " : "- ";
    }
    return s;
}

TEST(ModemLineContactsTest, EachLineChangeClosesOrOpensItsContacts)
{
    struct Case {
        const char* what;
        SerialKeySettings settings;
        int first;
        std::vector<int> readings;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"paddles on DSR and CTS, straight key shares CTS",
         {"", ModemLine::Dsr, ModemLine::Cts, ModemLine::Cts},
         0,
         {kDsr, 0, kCts, kCts | kDsr, kDsr},
         "dit+ dit- dah+ straight+ dit+ dah- straight- "},
        {"a paddle held as the port opens is reported",
         {"", ModemLine::Dsr, ModemLine::Cts, ModemLine::Dcd},
         kDsr,
         {kDsr | kDcd, kDcd},
         "dit+ straight+ dit- "},
        {"unwatched lines change nothing",
         {"", ModemLine::Dsr, ModemLine::Cts, ModemLine::Cts},
         0,
         {kDcd, ModemBit(ModemLine::Ri), 0},
         ""},
        {"lines swapped by the settings",
         {"", ModemLine::Cts, ModemLine::Dsr, ModemLine::Ri},
         0,
         {kCts, kCts | kDsr, ModemBit(ModemLine::Ri)},
         "dit+ dah+ dit- dah- straight+ "},
    };
    for (const Case& c : cases) {
        ModemLineContacts contacts(c.settings);
        std::vector<ContactEdge> edges;
        contacts.start({c.first, {}}, 0.0, edges);
        double t = 0.0;
        for (int bits : c.readings)
            contacts.change({bits, {}}, t += 0.01, edges);
        EXPECT_EQ(Describe(edges), c.expected) << c.what;
        for (const ContactEdge& e : edges)
            EXPECT_TRUE(e.bounces) << "a serial key's contacts are bare: they bounce";
    }
}

// The driver's counts tell what happened between two readings whose lines look alike.
TEST(ModemLineContactsTest, ALineThatChangedAndCameBackBetweenReadingsIsAPulse)
{
    const SerialKeySettings settings{"", ModemLine::Dsr, ModemLine::Cts, ModemLine::Dcd};
    const auto counts = [](std::uint32_t cts, std::uint32_t dsr) {
        std::array<std::uint32_t, 4> c{};
        c[static_cast<std::size_t>(ModemLine::Cts)] = cts;
        c[static_cast<std::size_t>(ModemLine::Dsr)] = dsr;
        return c;
    };
    ModemLineContacts contacts(settings);
    std::vector<ContactEdge> edges;
    contacts.start({kCts, counts(7, 4)}, 0.0, edges);  // counts from before the port opened say nothing
    EXPECT_EQ(Describe(edges), "dah+ ");
    edges.clear();
    contacts.change({kCts, counts(7, 6)}, 0.01, edges);  // a dit too short for the readings
    contacts.change({kCts, counts(9, 6)}, 0.02, edges);  // the held dah let go and closed again
    contacts.change({kCts | kDcd, counts(9, 6)}, 0.03, edges);
    EXPECT_EQ(Describe(edges), "dit+ dit- dah- dah+ straight+ ");
    ModemReading a{kCts, counts(1, 1)};
    EXPECT_TRUE(a.sameAs({kCts | kDcd, counts(1, 1)}, kCts | kDsr));
    EXPECT_FALSE(a.sameAs({kCts, counts(1, 2)}, kCts | kDsr));
    EXPECT_TRUE(a.sameAs({kCts, counts(1, 2)}, kCts));
}

TEST(ModemLineContactsTest, LineNamesReadBackInAnyCase)
{
    for (ModemLine line : {ModemLine::Cts, ModemLine::Dsr, ModemLine::Dcd, ModemLine::Ri})
        EXPECT_EQ(ModemLineFromName(ModemLineName(line)), line);
    EXPECT_EQ(ModemLineFromName("dsr"), ModemLine::Dsr);
    EXPECT_FALSE(ModemLineFromName("DTR").has_value());  // an output, never sensed
    EXPECT_FALSE(ModemLineFromName("").has_value());
}

// A clock that counts its readings, so that every stamp is distinct and known; read from two threads.
class CountingClock : public Clock {
public:
    double now() const override { return static_cast<double>(++readings_) * 0.001; }

private:
    mutable std::atomic<int> readings_{0};
};

// A device scripted from the test thread: each step is a new reading of the lines, or a failure.
class ScriptedDevice : public ModemDevice {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::optional<int>> steps;  // nothing: the adapter goes
        // The states the lines go through just after the next reading, before the watcher waits again.
        std::vector<int> afterRead;
        int bits = 0;
        std::array<std::uint32_t, 4> changes{};
        int failed = 0;
        bool woken = false;
        int waits = 0;
        std::string openFailure;
    };
    explicit ScriptedDevice(std::shared_ptr<Shared> s) : s_(std::move(s)) {}

    std::string open() override { return s_->openFailure; }
    std::optional<ModemReading> read() override
    {
        const std::lock_guard lock(s_->mutex);
        if (s_->failed != 0)
            return std::nullopt;
        const ModemReading reading{s_->bits, s_->changes};
        for (int bits : s_->afterRead)
            set(bits);
        s_->afterRead.clear();
        return reading;
    }
    Wait waitForChange(int) override
    {
        std::unique_lock lock(s_->mutex);
        ++s_->waits;
        s_->changed.notify_all();
        s_->changed.wait(lock, [this] { return s_->woken || !s_->steps.empty(); });
        if (s_->woken) {
            s_->woken = false;
            return Wait::Woken;
        }
        const std::optional<int> step = s_->steps.front();
        s_->steps.pop_front();
        if (!step) {
            s_->failed = 5;
            return Wait::Failed;
        }
        set(*step);
        return Wait::Changed;
    }
    void wake() override
    {
        const std::lock_guard lock(s_->mutex);
        s_->woken = true;
        s_->changed.notify_all();
    }
    std::string failure() const override { return "the adapter was unplugged or failed"; }

private:
    // The lines as a driver changes them: each line that moves is counted.
    void set(int bits)
    {
        for (ModemLine line : {ModemLine::Cts, ModemLine::Dsr, ModemLine::Dcd, ModemLine::Ri})
            if (((bits ^ s_->bits) & ModemBit(line)) != 0)
                ++s_->changes[static_cast<std::size_t>(line)];
        s_->bits = bits;
    }

    std::shared_ptr<Shared> s_;
};

// The user-interface thread's queue: the watcher posts, the test runs what was posted.
struct PostQueue {
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<std::function<void()>> calls;

    SerialKeyWatcher::Post post()
    {
        return [this](std::function<void()> f) {
            const std::lock_guard lock(mutex);
            calls.push_back(std::move(f));
            posted.notify_all();
        };
    }
    // Waits (bounded) until `count` calls were posted, then runs them all.
    bool runWhenPosted(std::size_t count)
    {
        std::unique_lock lock(mutex);
        if (!posted.wait_for(lock, std::chrono::seconds(20), [&] { return calls.size() >= count; }))
            return false;
        auto due = std::move(calls);
        calls.clear();
        lock.unlock();
        for (auto& f : due)
            f();
        return true;
    }
};

struct WatcherRig {
    std::shared_ptr<ScriptedDevice::Shared> device = std::make_shared<ScriptedDevice::Shared>();
    CountingClock clock;
    PostQueue queue;
    std::vector<ContactEdge> edges;
    std::vector<std::string> messages;
    SerialKeySettings settings{"/dev/ttyUSB7", ModemLine::Dsr, ModemLine::Cts, ModemLine::Cts};
    std::unique_ptr<SerialKeyWatcher> watcher = std::make_unique<SerialKeyWatcher>(
        std::make_unique<ScriptedDevice>(device), settings, clock, queue.post(),
        [this](const ContactEdge& e) { edges.push_back(e); }, [this](const std::string& m) { messages.push_back(m); });

    void step(std::optional<int> bits)
    {
        const std::lock_guard lock(device->mutex);
        device->steps.push_back(bits);
        device->changed.notify_all();
    }
    // Waits (bounded) until the thread sits in its wait for the n-th time.
    bool waitsReached(int n)
    {
        std::unique_lock lock(device->mutex);
        return device->changed.wait_for(lock, std::chrono::seconds(20), [&] { return device->waits >= n; });
    }
};

TEST(SerialKeyWatcherTest, ChangesReachTheInterfaceThreadInOrderWithTheirStamps)
{
    WatcherRig rig;
    ASSERT_EQ(rig.watcher->start(), "");
    ASSERT_TRUE(rig.waitsReached(1));
    rig.step(kDsr);
    rig.step(0);
    rig.step(kCts);
    ASSERT_TRUE(rig.waitsReached(4));
    ASSERT_TRUE(rig.queue.runWhenPosted(3));
    EXPECT_EQ(Describe(rig.edges), "dit+ dit- dah+ straight+ ");
    for (std::size_t i = 1; i < rig.edges.size(); ++i)
        EXPECT_GE(rig.edges[i].stamp, rig.edges[i - 1].stamp);
    rig.watcher->stop();
    EXPECT_TRUE(rig.messages.empty());  // a stop ends in silence
}

// The driver's wait ends only at a change after it began: a change made after the watcher read the lines and
// before it waited again must be seen all the same, a short closure and opening too.
TEST(SerialKeyWatcherTest, AChangeInTheBlindWindowBeforeTheWaitIsReported)
{
    struct Case {
        const char* what;
        std::vector<int> blind;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the dit paddle closes", {kDsr}, "dit+ "},
        {"the dit paddle closes and opens", {kDsr, 0}, "dit+ dit- "},
    };
    for (const Case& c : cases) {
        WatcherRig rig;
        rig.device->afterRead = c.blind;  // just after the first reading
        ASSERT_EQ(rig.watcher->start(), "");
        ASSERT_TRUE(rig.queue.runWhenPosted(1)) << c.what << ": the change was slept through";
        EXPECT_EQ(Describe(rig.edges), c.expected) << c.what;
        rig.watcher->stop();
    }
}

TEST(SerialKeyWatcherTest, AnAdapterPulledOutEndsTheThreadAndIsToldOnceWithItsPort)
{
    WatcherRig rig;
    ASSERT_EQ(rig.watcher->start(), "");
    rig.step(kCts);  // the dah paddle is held as the adapter goes
    rig.step(std::nullopt);
    ASSERT_TRUE(rig.queue.runWhenPosted(3));  // the dah, the release of every contact, the message
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0], "The key on /dev/ttyUSB7 stopped: the adapter was unplugged or failed.");
    ASSERT_FALSE(rig.edges.empty());
    EXPECT_FALSE(rig.edges.back().closed);
    bool dahOpenedAgain = false;
    for (const ContactEdge& e : rig.edges)
        dahOpenedAgain = e.contact == KeyContact::Dah ? e.closed == false : dahOpenedAgain;
    EXPECT_TRUE(dahOpenedAgain) << "a paddle held as the adapter went would key on";
    rig.watcher->stop();  // the thread has ended already: stop joins it and says nothing more
    rig.watcher.reset();
    EXPECT_EQ(rig.messages.size(), 1u);
}

TEST(SerialKeyWatcherTest, PostedEdgesFindNoHandlerOnceStopped)
{
    WatcherRig rig;
    ASSERT_EQ(rig.watcher->start(), "");
    rig.step(kDsr);
    ASSERT_TRUE(rig.waitsReached(2));
    rig.watcher->stop();
    ASSERT_TRUE(rig.queue.runWhenPosted(1));  // posted before the stop, run after it
    EXPECT_TRUE(rig.edges.empty());
}

TEST(SerialKeyWatcherTest, ADeviceThatCannotOpenStartsNoThread)
{
    WatcherRig rig;
    rig.device->openFailure = "the port is busy: another program (or window) is using it";
    EXPECT_EQ(rig.watcher->start(),
              "The key on /dev/ttyUSB7 cannot be used: the port is busy: another program (or window) is using it.");
    rig.watcher.reset();  // nothing to join
}

// The real port. A pseudo-terminal carries no modem-status lines (TIOCMGET and TIOCMIWAIT are refused), so
// the line changes themselves cannot be driven here: what can is the refusal of each kind of wrong port.
TEST(SerialPortDeviceTest, AMissingPortIsNamedWithTheReason)
{
    CountingClock clock;
    SerialPortKeys keys(clock);
    SerialKeySettings settings;
    settings.port = "/dev/no-such-tty-for-a-key";
    EXPECT_EQ(keys.open(
                  settings, [](const ContactEdge&) {}, [](const std::string&) {}),
              "The key on /dev/no-such-tty-for-a-key cannot be used: there is no such port.");
}

TEST(SerialPortDeviceTest, APseudoTerminalHasNoModemLines)
{
    int master = -1;
    int slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    CountingClock clock;
    SerialPortKeys keys(clock);
    SerialKeySettings settings;
    settings.port = name;
    EXPECT_EQ(keys.open(
                  settings, [](const ContactEdge&) {}, [](const std::string&) {}),
              "The key on " + std::string(name) +
                  " cannot be used: it does not report its modem-status lines (not a serial port?).");
    ::close(slave);
    ::close(master);
}

TEST(SerialPortDeviceTest, APortAnotherProgramHoldsIsBusy)
{
    int master = -1;
    int slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const int other = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    SerialPortDevice device(name);
    EXPECT_EQ(device.open(), "the port is busy: another program (or window) is using it");
    ::close(other);
    ::close(slave);
    ::close(master);
}

TEST(SerialPortDeviceTest, AFileIsNoPort)
{
    char name[] = "/tmp/tavo-not-a-port-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    SerialPortDevice device(name);
    EXPECT_EQ(device.open(), "it does not report its modem-status lines (not a serial port?)");
    ::close(fd);
    ::unlink(name);
}

}  // namespace
