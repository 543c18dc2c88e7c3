/*
 * Watches the modem-status lines of a serial port on a thread of its own and turns their changes
 * into key-contact edges for the user-interface thread. SerialPortDevice opens the port
 * exclusively, reads the line states with the driver's change counts, and waits for a change in a
 * wait bounded by a timer and broken by a signal. SerialKeyWatcher's thread alternates reading and
 * waiting, lets ModemLineContacts turn each differing reading into edges, and posts them; stop()
 * wakes that thread until it has ended.
 */
#include "platform/input/SerialKey.h"

#include "platform/time/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/serial.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tavo::platform {

namespace {

constexpr std::array<ModemLine, 4> kLines = {ModemLine::Cts, ModemLine::Dsr, ModemLine::Dcd, ModemLine::Ri};

// The driver's bit for a line; ModemBit gives the program's own, and the two helpers below
// translate masks between them.
int SystemBit(ModemLine line)
{
    switch (line) {
    case ModemLine::Cts: return TIOCM_CTS;
    case ModemLine::Dsr: return TIOCM_DSR;
    case ModemLine::Dcd: return TIOCM_CD;
    case ModemLine::Ri: return TIOCM_RI;
    }
    return 0;
}

int FromSystemBits(int system)
{
    int bits = 0;
    for (ModemLine line : kLines)
        if ((system & SystemBit(line)) != 0)
            bits |= ModemBit(line);
    return bits;
}

int ToSystemBits(int bits)
{
    int system = 0;
    for (ModemLine line : kLines)
        if ((bits & ModemBit(line)) != 0)
            system |= SystemBit(line);
    return system;
}

// The signal that interrupts a wait: the handler does nothing, the wait returns EINTR.
int WakeSignal() { return SIGRTMIN + 4; }

// Installed once per process, before any port opens: a real-time signal with no handler ends the
// process, so a wake or a timer expiry sent without it would end the program.
void InstallWakeHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: the wait must return
        sigaction(WakeSignal(), &action, nullptr);
    });
}

// Turns an errno into the part of a sentence that follows "cannot be used:" or "stopped:"; ENOTTY
// and EINVAL mean the device refused the modem-status requests.
std::string Reason(int error)
{
    switch (error) {
    case ENOENT: return "there is no such port";
    case ENXIO:
    case ENODEV: return "the device is not there (is the adapter plugged in?)";
    case EACCES: return "permission denied (is the user in the group \"dialout\"?)";
    case EBUSY:
    case EWOULDBLOCK: return "the port is busy: another program (or window) is using it";
    case ENOTTY:
    case EINVAL: return "it does not report its modem-status lines (not a serial port?)";
    case EIO: return "the adapter was unplugged or failed";
    default: return std::strerror(error);
    }
}

}  // namespace

const char* ModemLineName(ModemLine line)
{
    switch (line) {
    case ModemLine::Cts: return "CTS";
    case ModemLine::Dsr: return "DSR";
    case ModemLine::Dcd: return "DCD";
    case ModemLine::Ri: return "RI";
    }
    return "";
}

// Case does not matter: each byte of `name` has bit 0x20 cleared before the compare, so "cts" and
// "Cts" both give Cts. The length must match exactly, and blanks are not trimmed here.
std::optional<ModemLine> ModemLineFromName(std::string_view name)
{
    for (ModemLine line : kLines) {
        const std::string_view known = ModemLineName(line);
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) { return a == (b & ~0x20); }))
            return line;
    }
    return std::nullopt;
}

// Equal only when the masked lines agree and, for each masked line, so do the change counts; a
// line that went and came back between two readings shows only in its count.
bool ModemReading::sameAs(const ModemReading& other, int mask) const
{
    if (((lines ^ other.lines) & mask) != 0)
        return false;
    for (ModemLine line : kLines)
        if ((mask & ModemBit(line)) != 0 &&
            changes[static_cast<std::size_t>(line)] != other.changes[static_cast<std::size_t>(line)])
            return false;
    return true;
}

ModemLineContacts::ModemLineContacts(const SerialKeySettings& settings)
    : lines_{settings.dit, settings.dah, settings.straight}
{
    for (ModemLine line : lines_)
        mask_ |= ModemBit(line);
}

void ModemLineContacts::start(const ModemReading& reading, double stamp, std::vector<ContactEdge>& out)
{
    // Measured from all lines open: what is closed now closes, and counts from before say nothing.
    last_ = ModemReading{0, reading.changes};
    // With a paddle held at start-up, its line differs from the all-open last_, so it yields one
    // closing edge.
    change(reading, stamp, out);
}

void ModemLineContacts::change(const ModemReading& reading, double stamp, std::vector<ContactEdge>& out)
{
    for (int contact = 0; contact < kKeyContactCount; ++contact) {
        const ModemLine line = lines_[static_cast<std::size_t>(contact)];
        const int bit = ModemBit(line);
        const bool closed = (reading.lines & bit) != 0;
        const auto index = static_cast<std::size_t>(line);
        const auto kind = static_cast<KeyContact>(contact);
        // A changed line gives one edge with its new state. A line that reads as before but whose
        // count moved changed and changed back in between, so the opposite state and then the
        // present one are both given at the same stamp: closed in both readings with a risen count
        // gives an opening, then a closing.
        if (((reading.lines ^ last_.lines) & bit) != 0) {
            out.push_back({kind, closed, stamp, true});
        } else if (reading.changes[index] != last_.changes[index]) {
            out.push_back({kind, !closed, stamp, true});
            out.push_back({kind, closed, stamp, true});
        }
    }
    last_ = reading;
}

SerialPortDevice::~SerialPortDevice()
{
    if (hasBound_)
        ::timer_delete(static_cast<timer_t>(bound_));
    if (fd_ >= 0)
        ::close(fd_);
}

std::string SerialPortDevice::open()
{
    InstallWakeHandler();
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the controlling terminal.
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return Reason(errno);
    auto fail = [this](int error) {
        ::close(fd_);
        fd_ = -1;
        return Reason(error);
    };
    // flock() says busy for another holder; TIOCEXCL refuses further opens by other users as well.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? EBUSY : errno);
    if (::isatty(fd_) == 0)
        return fail(ENOTTY);
    ::ioctl(fd_, TIOCEXCL);
    int status = 0;
    // A device that does not report modem-status lines fails this probe, so it is refused at
    // opening rather than at the first read.
    if (::ioctl(fd_, TIOCMGET, &status) != 0)
        return fail(errno);
    // Turns on the DTR and RTS outputs; a port that refuses is closed like any other failure.
    const int supply = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd_, TIOCMBIS, &supply) != 0)
        return fail(errno);
    return {};
}

std::optional<ModemReading> SerialPortDevice::read()
{
    int status = 0;
    if (::ioctl(fd_, TIOCMGET, &status) != 0) {
        failure_ = errno;
        return std::nullopt;
    }
    ModemReading reading;
    reading.lines = FromSystemBits(status);
    // Read after the lines: a change between the two shows in the counts first, and as a changed line next time.
    serial_icounter_struct counts{};
    // When the driver gives no counts, the reading keeps its default counts, and only a changed
    // line tells a change.
    if (::ioctl(fd_, TIOCGICOUNT, &counts) == 0) {
        const auto count = [](int n) { return static_cast<std::uint32_t>(n); };
        reading.changes[static_cast<std::size_t>(ModemLine::Cts)] = count(counts.cts);
        reading.changes[static_cast<std::size_t>(ModemLine::Dsr)] = count(counts.dsr);
        reading.changes[static_cast<std::size_t>(ModemLine::Dcd)] = count(counts.dcd);
        reading.changes[static_cast<std::size_t>(ModemLine::Ri)] = count(counts.rng);
    }
    return reading;
}

ModemDevice::Wait SerialPortDevice::waitForChange(int mask)
{
    waiter_ = static_cast<std::uintptr_t>(pthread_self());
    waiting_ = true;
    // The timer is made once per device and kept; when it cannot be made the wait has no bound,
    // and only wake() or a change ends it.
    if (!hasBound_) {
        // The wake signal, sent to this thread alone (the only one that waits on this device).
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = WakeSignal();
        event._sigev_un._tid = ::gettid();
        timer_t timer{};
        if (::timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) {
            bound_ = timer;
            hasBound_ = true;
        }
    }
    if (hasBound_) {
        itimerspec bound{};
        // Only the nanoseconds are set, so kWaitBoundS has to stay below one second for the timer
        // to be armed.
        bound.it_value.tv_nsec = static_cast<long>(kWaitBoundS * 1e9);
        ::timer_settime(static_cast<timer_t>(bound_), 0, &bound, nullptr);
    }
    const int result = ::ioctl(fd_, TIOCMIWAIT, ToSystemBits(mask));
    const int error = errno;
    // Disarmed after the wait so that a later expiry cannot interrupt other calls on this thread.
    if (hasBound_) {
        const itimerspec off{};
        ::timer_settime(static_cast<timer_t>(bound_), 0, &off, nullptr);
    }
    waiting_ = false;
    if (result == 0)
        return Wait::Changed;
    // EINTR comes from the timer's bound or from wake(); either way the caller reads again.
    if (error == EINTR)
        return Wait::Woken;
    failure_ = error;
    return Wait::Failed;
}

void SerialPortDevice::wake()
{
    if (waiting_)
        pthread_kill(static_cast<pthread_t>(waiter_.load()), WakeSignal());
}

std::string SerialPortDevice::failure() const { return Reason(failure_); }

SerialKeyWatcher::SerialKeyWatcher(std::unique_ptr<ModemDevice> device, const SerialKeySettings& settings,
                                   const Clock& clock, Post post, std::function<void(const ContactEdge&)> edge,
                                   std::function<void(const std::string&)> ended)
    : device_(std::move(device)),
      settings_(settings),
      clock_(clock),
      post_(std::move(post)),
      edge_(std::make_shared<std::function<void(const ContactEdge&)>>(std::move(edge))),
      ended_(std::make_shared<std::function<void(const std::string&)>>(std::move(ended)))
{
}

SerialKeyWatcher::~SerialKeyWatcher() { stop(); }

// The device is opened on the calling thread, so a refused port is reported at once and no thread
// starts; the flags are reset so that a watcher can start again after stop().
std::string SerialKeyWatcher::start()
{
    const std::string reason = device_->open();
    if (!reason.empty())
        return "The key on " + settings_.port + " cannot be used: " + reason + ".";
    done_ = false;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return {};
}

void SerialKeyWatcher::stop()
{
    if (!thread_.joinable())
        return;
    stopping_ = true;
    // A wake that comes just before the thread enters its wait is missed: wake again until it has ended.
    std::unique_lock lock(mutex_);
    while (!done_) {
        device_->wake();
        finished_.wait_for(lock, std::chrono::milliseconds(20));
    }
    lock.unlock();
    thread_.join();
    // Edges and the end already posted and not yet run find the handlers gone.
    edge_.reset();
    ended_.reset();
}

// The edges are copied into the posted function and the vector is cleared for the next batch; the
// handler is reached through a weak pointer, so a batch that runs after stop() does nothing.
void SerialKeyWatcher::handOver(std::vector<ContactEdge>& edges)
{
    if (edges.empty())
        return;
    post_([edges, target = std::weak_ptr(edge_)] {
        if (const auto handler = target.lock())
            for (const ContactEdge& e : edges)
                (*handler)(e);
    });
    edges.clear();
}

void SerialKeyWatcher::run()
{
    ModemLineContacts contacts(settings_);
    std::vector<ContactEdge> edges;
    std::string failure;
    std::optional<ModemReading> judged = device_->read();
    if (judged) {
        contacts.start(*judged, clock_.now(), edges);
        handOver(edges);
    }
    while (judged && !stopping_) {
        // A change made since the reading judged would not end the wait (the driver waits for the next one):
        // look first, and wait only when nothing changed.
        std::optional<ModemReading> reading = device_->read();
        if (reading && reading->sameAs(*judged, contacts.mask())) {
            // A wait that ends with Woken or Changed is followed by a fresh reading; only Failed
            // leaves the loop.
            if (device_->waitForChange(contacts.mask()) == ModemDevice::Wait::Failed)
                break;
            reading = device_->read();
        }
        const double stamp = clock_.now();
        if (!reading)
            break;
        // A reading after a timed-out wait may equal the judged one; then it gives no edges.
        if (!reading->sameAs(*judged, contacts.mask())) {
            contacts.change(*reading, stamp, edges);
            handOver(edges);
        }
        judged = reading;
    }
    // A stop ends the loop without a failure report, and so without the opening edges and message
    // below.
    if (!stopping_)
        failure = device_->failure();
    if (!failure.empty() && !stopping_) {
        // The key's contacts are open now as far as anyone can tell: a paddle held as the adapter went must
        // not key on for ever.
        for (int contact = 0; contact < kKeyContactCount; ++contact)
            edges.push_back({static_cast<KeyContact>(contact), false, clock_.now()});
        handOver(edges);
        post_(
            [message = "The key on " + settings_.port + " stopped: " + failure + ".", target = std::weak_ptr(ended_)] {
                if (const auto handler = target.lock())
                    (*handler)(message);
            });
    }
    // done_ is set under the mutex that stop() waits with, so its wait cannot miss the
    // notification.
    const std::lock_guard lock(mutex_);
    done_ = true;
    finished_.notify_all();
}

// The old watcher is destroyed first, which stops its thread and closes its port, so reopening the
// same port does not find it busy because of this program.
std::string SerialPortKeys::open(const SerialKeySettings& settings, std::function<void(const ContactEdge&)> edge,
                                 std::function<void(const std::string&)> ended)
{
    watcher_.reset();
    auto watcher = std::make_unique<SerialKeyWatcher>(
        std::make_unique<SerialPortDevice>(settings.port), settings, clock_,
        [](std::function<void()> f) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
        },
        std::move(edge), std::move(ended));
    std::string message = watcher->start();
    if (message.empty())
        watcher_ = std::move(watcher);
    return message;
}

}  // namespace tavo::platform
