#pragma once

#include "platform/input/KeyContacts.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavo::platform {

class Clock;

// A key or paddles wired to a serial port's modem-status lines, as hams wire them to a USB-serial adapter: DTR
// and RTS, outputs, are switched on to supply the contacts, and each contact closes onto an input line.
enum class ModemLine : std::uint8_t { Cts, Dsr, Dcd, Ri };
// The lines as bits of one reading (our own numbering, not the system's).
inline constexpr int ModemBit(ModemLine line) { return 1 << static_cast<int>(line); }
// "CTS", "DSR", "DCD", "RI"; FromName takes the same names in any case.
const char* ModemLineName(ModemLine line);
std::optional<ModemLine> ModemLineFromName(std::string_view name);

struct SerialKeySettings {
    std::string port;  // a device's path, e.g. "/dev/ttyUSB0"; empty: no serial key
    ModemLine dit = ModemLine::Dsr;
    ModemLine dah = ModemLine::Cts;
    ModemLine straight = ModemLine::Cts;

    bool operator==(const SerialKeySettings&) const = default;
};

// One reading of the input lines, with the driver's count of each line's changes so far (TIOCGICOUNT). The
// counts see what the lines alone cannot: a change made and undone between two readings.
struct ModemReading {
    int lines = 0;                           // ModemBit
    std::array<std::uint32_t, 4> changes{};  // by ModemLine

    // Nothing changed on the lines in `mask` between the two readings.
    bool sameAs(const ModemReading& other, int mask) const;
};

// Turns readings of the lines into contact edges: a contact whose line rose closes, one whose line fell opens,
// and one whose line changed and came back between the readings (its count moved, its state did not) closes
// and opens at once: a dit too short for the readings is still a dit. Two contacts may share a line (a
// straight key on the dah paddle's line): each has its edge. The edges say that they bounce.
class ModemLineContacts {
public:
    explicit ModemLineContacts(const SerialKeySettings& settings);
    // The lines to watch.
    int mask() const { return mask_; }
    // The first reading: every contact already closed is reported (a key held down as the port opens).
    void start(const ModemReading& reading, double stamp, std::vector<ContactEdge>& out);
    void change(const ModemReading& reading, double stamp, std::vector<ContactEdge>& out);

private:
    std::array<ModemLine, kKeyContactCount> lines_;
    int mask_ = 0;
    ModemReading last_;
};

// The device under a key watcher: a serial port in the program, scripted in tests.
class ModemDevice {
public:
    enum class Wait { Changed, Woken, Failed };

    virtual ~ModemDevice() = default;
    // Opens the device and switches on the supply lines; empty, or why it could not (Windows-1252).
    virtual std::string open() = 0;
    // The input lines and their change counts now, or nothing when the device failed.
    virtual std::optional<ModemReading> read() = 0;
    // Blocks, without polling, until one of the lines in `mask` changes after the wait has begun (a change
    // just before it does not end it: the caller compares readings), wake() is called, or the device fails.
    // It may also return Woken on its own after a while.
    virtual Wait waitForChange(int mask) = 0;
    // From another thread: a waitForChange() under way returns Woken soon. May have to be repeated: one that
    // comes just before the wait begins can be missed.
    virtual void wake() = 0;
    // Why the device failed last (an unplugged adapter), a sentence part in Windows-1252.
    virtual std::string failure() const = 0;
};

// A serial port through the terminal driver: the lines read with TIOCMGET and TIOCGICOUNT and waited on with
// TIOCMIWAIT, which the USB-serial drivers and the on-board ports support, not pseudo-terminals (a driver
// without counts reads them as unmoved). The port is locked (flock) so that a second program, or a second
// window, finds it busy. wake() interrupts the wait with a signal of its own (a real-time one with an empty
// handler, installed without SA_RESTART); the same signal ends a wait after kWaitBoundS, so that a change that
// slipped in between the caller's last reading and the driver's start of the wait is found that late at worst.
class SerialPortDevice : public ModemDevice {
public:
    explicit SerialPortDevice(std::string path) : path_(std::move(path)) {}
    ~SerialPortDevice() override;
    SerialPortDevice(const SerialPortDevice&) = delete;
    SerialPortDevice& operator=(const SerialPortDevice&) = delete;

    // [s] The longest a wait lasts before it returns Woken by itself.
    static constexpr double kWaitBoundS = 0.05;

    std::string open() override;
    std::optional<ModemReading> read() override;
    Wait waitForChange(int mask) override;
    void wake() override;
    std::string failure() const override;

private:
    std::string path_;
    int fd_ = -1;
    std::atomic<int> failure_{0};       // errno of the latest failure
    std::atomic<bool> waiting_{false};  // a thread is in (or about to be in) waitForChange
    std::atomic<std::uintptr_t> waiter_{0};
    void* bound_ = nullptr;  // the timer that ends a wait after kWaitBoundS (a timer_t), made by the first wait
    bool hasBound_ = false;
};

// Watches a key on a device's lines on a thread of its own: it sleeps in the device's wait, stamps each change
// on the program clock as it wakes, and hands the contact edges to the user-interface thread through `post`.
// Before each wait it reads the lines again and waits only when nothing changed since the reading it judged,
// for the wait would sleep through a change made in between. A
// device that fails (an adapter pulled out) ends the thread, and `ended` is told once, with the message; a
// stop() ends it in silence. Nothing on the user-interface thread waits for the device, except stop(), which
// wakes the thread and joins it.
class SerialKeyWatcher {
public:
    using Post = std::function<void(std::function<void()>)>;  // runs a function on the user-interface thread

    SerialKeyWatcher(std::unique_ptr<ModemDevice> device, const SerialKeySettings& settings, const Clock& clock,
                     Post post, std::function<void(const ContactEdge&)> edge,
                     std::function<void(const std::string&)> ended);
    ~SerialKeyWatcher();
    SerialKeyWatcher(const SerialKeyWatcher&) = delete;
    SerialKeyWatcher& operator=(const SerialKeyWatcher&) = delete;

    // Opens the device and starts the thread; empty, or the message naming the port and the reason.
    std::string start();
    void stop();

private:
    void run();
    void handOver(std::vector<ContactEdge>& edges);

    std::unique_ptr<ModemDevice> device_;
    SerialKeySettings settings_;
    const Clock& clock_;
    Post post_;
    std::shared_ptr<std::function<void(const ContactEdge&)>> edge_;
    std::shared_ptr<std::function<void(const std::string&)>> ended_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
};

// What the Send Practice window asks of a serial key: open a port, hear its contacts, close it. In the program
// a SerialKeyWatcher over a SerialPortDevice, posting through the Qt event loop; a double in tests.
class SerialKeys {
public:
    virtual ~SerialKeys() = default;
    // Empty, or the message naming the port and why it cannot be used. Edges and the end reach the handlers
    // on the user-interface thread, raw (not debounced), until close().
    virtual std::string open(const SerialKeySettings& settings, std::function<void(const ContactEdge&)> edge,
                             std::function<void(const std::string&)> ended) = 0;
    virtual void close() = 0;
};

class SerialPortKeys : public SerialKeys {
public:
    explicit SerialPortKeys(const Clock& clock) : clock_(clock) {}
    std::string open(const SerialKeySettings& settings, std::function<void(const ContactEdge&)> edge,
                     std::function<void(const std::string&)> ended) override;
    void close() override { watcher_.reset(); }

private:
    const Clock& clock_;
    std::unique_ptr<SerialKeyWatcher> watcher_;
};

}  // namespace tavo::platform
