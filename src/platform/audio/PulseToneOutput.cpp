#include "platform/audio/PulseToneOutput.h"

#include "platform/time/SteadyClock.h"
#include "platform/audio/ToneRenderer.h"

#include <pulse/pulseaudio.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace tavo::platform {

namespace {

constexpr std::uint32_t kSampleRate = 48000;
// [real s] the stream is written this far ahead of playing, so the server asks for samples seldom; an edge
// that changes samples already written has them written again (the server lets a client replace what it has
// not played), so a key or a Pause is not heard any later for it.
constexpr double kBufferSeconds = 0.100;
constexpr double kMaxBufferSeconds = 0.300;
// The server is asked to ask for this share of the buffer at a time. It keeps (buffer - 2 requests) / 2 in
// its own buffer, already mixed: a tenth of the buffer, so that little of what is written again must be taken
// back from there (a server or a sink that cannot take samples back still plays keys whole).
constexpr double kRequestShare = 0.4;
// [real s] samples are written again from this far ahead of playing on, or from as far ahead as the server
// reports its own buffer, when that is further: a round trip to the server's thread comes first.
constexpr double kRewriteMargin = 0.010;
// [real s] how long an edge may take from the user-interface thread to the audio thread, which it wakes.
constexpr double kWakeSeconds = 0.005;
// The sidetone's stream: 20 ms asked (the server grants about 15 ms, and gives 5 ms requests; shorter buffers
// run dry on a busy virtual machine), samples written again from 2 ms ahead of playing on, or from as far as
// the server reports its own buffer, and the audio thread woken within a millisecond of an edge.
constexpr double kSidetoneBufferSeconds = 0.020;
constexpr double kSidetoneMaxBufferSeconds = 0.060;
constexpr double kSidetoneRequestShare = 0.25;
constexpr double kSidetoneRewriteMargin = 0.002;
constexpr double kSidetoneWakeSeconds = 0.001;
constexpr auto kConnectTimeout = std::chrono::seconds(2);
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// The server asks for samples every few milliseconds; a second without a request means it has stopped.
constexpr auto kRequestSilence = std::chrono::milliseconds(1000);
// A corked stream plays again within milliseconds of being woken; a server that must first wake its sound
// card from suspension (or a Bluetooth headset) takes longer, but not this long.
constexpr auto kResumeSilence = std::chrono::milliseconds(3000);
// The playback position is asked of the server at first every 10 ms, then ever less often, up to every
// 1.5 s (as the library itself would), and never while the stream is corked.
constexpr double kFirstTimingInterval = 0.010;  // [program s]
constexpr double kLastTimingInterval = 1.5;     // [program s]
// A playback position further than this from what was written is no reading (the library's clock can
// jump to about 2^64 microseconds after a burst of underflows).
constexpr double kImplausibleSeconds = 5.0;

std::uint32_t bytesFor(double seconds)
{
    return static_cast<std::uint32_t>(std::lround(seconds * kSampleRate)) * sizeof(float);
}

}  // namespace

struct PulseCallbacks {
    static void context(pa_context* c, void* user)
    {
        auto* self = static_cast<PulseToneOutput*>(user);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY: self->createStream(); break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: self->state_ = -1; break;
        default: break;
        }
    }
    static void stream(pa_stream* s, void* user)
    {
        auto* self = static_cast<PulseToneOutput*>(user);
        switch (pa_stream_get_state(s)) {
        case PA_STREAM_READY: self->state_ = 1; break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED: self->state_ = -1; break;
        default: break;
        }
    }
    static void writable(pa_stream*, std::size_t bytes, void* user)
    {
        static_cast<PulseToneOutput*>(user)->fill(bytes);
    }
    static void underflow(pa_stream*, void* user) { static_cast<PulseToneOutput*>(user)->underflow_ = true; }
    static void timing(pa_stream*, int success, void* user)
    {
        if (success != 0)
            static_cast<PulseToneOutput*>(user)->timingAnswered();
    }
    static void wake(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* user)
    {
        static_cast<PulseToneOutput*>(user)->woken();
    }
};

PulseToneOutput::PulseToneOutput(const SteadyClock& clock, std::optional<double> latency, Use use)
    : clock_(clock),
      use_(use),
      requestShare_(use == Use::Sidetone ? kSidetoneRequestShare : kRequestShare),
      stream_(settingsFor(latency, use)),
      again_(stream_.rewritable(), 0.0f)
{
    stream_.setWaker([this] {
        wokenAt_ = SteadyClock::ticks();  // see healthy()
        const std::uint64_t one = 1;
        if (::write(wakeFd_, &one, sizeof one) < 0) {
            // Only a counter at its limit refuses, and then a wake-up is pending anyway.
        }
    });
}

DeviceToneStream::Settings PulseToneOutput::settingsFor(std::optional<double> latency, Use use)
{
    const bool sidetone = use == Use::Sidetone;
    const double maxBuffer = sidetone ? kSidetoneMaxBufferSeconds : kMaxBufferSeconds;
    DeviceToneStream::Settings s =
        DeviceToneStream::settingsFor(kSampleRate, sidetone ? kSidetoneWakeSeconds : kWakeSeconds,
                                      sidetone ? kSidetoneBufferSeconds : kBufferSeconds, maxBuffer, latency);
    s.rewriteMargin = sidetone ? kSidetoneRewriteMargin : kRewriteMargin;
    s.rewritable = maxBuffer + 0.025;
    // An edge whose ramp begins before the written end, with a millisecond to spare.
    s.wakeBefore = ToneRenderer::kDefaultRiseSeconds / 2 + 0.001;
    return s;
}

std::unique_ptr<PulseToneOutput> PulseToneOutput::open(const SteadyClock& clock, std::optional<double> latency,
                                                       std::string& whyNot, Use use)
{
    std::unique_ptr<PulseToneOutput> output(new PulseToneOutput(clock, latency, use));
    if (!output->connect(whyNot))
        return nullptr;
    return output;
}

bool PulseToneOutput::connect(std::string& whyNot)
{
    mainloop_ = pa_threaded_mainloop_new();
    if (mainloop_ == nullptr) {
        whyNot = "the sound server's client library does not start";
        return false;
    }
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        whyNot = "no event descriptor for the sound thread";
        return false;
    }
    pa_threaded_mainloop_lock(mainloop_);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_);
    wakeEvent_ = api->io_new(api, wakeFd_, PA_IO_EVENT_INPUT, &PulseCallbacks::wake, this);
    context_ = pa_context_new(api, "Zarelo");
    bool started = context_ != nullptr;
    if (started) {
        pa_context_set_state_callback(context_, &PulseCallbacks::context, this);
        // Never start a server of our own: a desktop without one gets the next sound path instead.
        started = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
                  pa_threaded_mainloop_start(mainloop_) >= 0;
        if (!started)
            whyNot = std::string("no sound server: ") + pa_strerror(pa_context_errno(context_));
    } else {
        whyNot = "the sound server's client library does not start";
    }
    pa_threaded_mainloop_unlock(mainloop_);
    if (!started)
        return false;

    // Only the stream's state is waited for here, on the opener's thread, and only so long.
    const auto until = SteadyClock::Real::now() + kConnectTimeout;
    while (state_ == 0 && SteadyClock::Real::now() < until)
        std::this_thread::sleep_for(kPollInterval);
    if (state_ == 1)
        return true;
    whyNot = state_ == 0 ? "the sound server does not answer" : "the sound server refused the stream";
    return false;
}

void PulseToneOutput::createStream()
{
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kSampleRate, 1};
    handle_ = pa_stream_new(context_, use_ == Use::Sidetone ? "Sidetone" : "Morse code", &format, nullptr);
    if (handle_ == nullptr) {
        state_ = -1;
        return;
    }
    pa_stream_set_state_callback(handle_, &PulseCallbacks::stream, this);
    pa_stream_set_write_callback(handle_, &PulseCallbacks::writable, this);
    pa_stream_set_underflow_callback(handle_, &PulseCallbacks::underflow, this);
    askedBuffer_ = stream_.buffer();
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = bytesFor(askedBuffer_);
    // Play from the first request on, and after an underrun go on at once with whatever comes rather than wait
    // for a full buffer again: the playback clock reports the shift and the next schedule follows it.
    attr.prebuf = 0;
    // Asked for rather than left to the server, which would ask for 20 ms at a time, and far more often while
    // another client records from the same device.
    attr.minreq = bytesFor(askedBuffer_ * requestShare_);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    // The library's automatic timing updates would go on every 1.5 s while the stream is corked: they are
    // asked for here instead, while it plays (updateTiming()).
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                                      PA_STREAM_NOT_MONOTONIC);
    if (pa_stream_connect_playback(handle_, nullptr, &attr, flags, nullptr, nullptr) < 0)
        state_ = -1;
}

void PulseToneOutput::fill(std::size_t bytes)
{
    lastCallback_.store(SteadyClock::ticks(), std::memory_order_relaxed);
    double now = 0.0;
    const std::optional<double> played = playingPosition(now);
    const bool underflow = underflow_.exchange(false);
    if (underflow)
        updateTimingSoon();
    writeAgain(stream_.update(now, played, underflow, bytes / sizeof(float)));
    while (bytes >= sizeof(float)) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(handle_, &data, &size) < 0 || data == nullptr)
            return;
        const std::size_t frames = size / sizeof(float);
        if (frames == 0) {
            pa_stream_cancel_write(handle_);
            return;
        }
        stream_.render(static_cast<float*>(data), frames);
        pa_stream_write(handle_, data, frames * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
        bytes -= frames * sizeof(float);
    }
    updateTiming(now);
    if (stream_.buffer() != askedBuffer_)
        askBuffer(stream_.buffer());
    if (stream_.pauseWhenIdle(now)) {
        if (pa_operation* op = pa_stream_cork(handle_, 1, nullptr, nullptr))
            pa_operation_unref(op);
    }
}

std::optional<double> PulseToneOutput::playingPosition(double& now)
{
    // The clock and the playback position are read back to back, so that a stall cannot come between them.
    now = clock_.now();
    // After an uncork the library's clock is read only once the server has answered the timing request sent
    // behind the uncork: before that it may still stand where the stream was corked.
    if (awaitingTiming_ && !timingRequestRunning())
        awaitingTiming_ = false;
    pa_usec_t usec = 0;
    if (awaitingTiming_ || pa_stream_get_time(handle_, &usec) < 0)
        return std::nullopt;
    // How far ahead the server mixes, from its latest timing answer: a sink that cannot take samples back
    // (a Bluetooth headset, a server that does not rewind) must not be given new ones for what it already has.
    if (const pa_timing_info* timing = pa_stream_get_timing_info(handle_))
        stream_.takenAhead(static_cast<double>(timing->sink_usec) * 1e-6);
    const double position = static_cast<double>(usec) * 1e-6;
    const double written = static_cast<double>(stream_.position()) / kSampleRate;
    if (std::abs(position - written) >= kImplausibleSeconds)
        return std::nullopt;
    return position;
}

void PulseToneOutput::writeAgain(std::int64_t from)
{
    const std::int64_t count = stream_.position() - from;
    if (count <= 0)
        return;
    // Back over the samples that changed, and forward again over them: the stream's write index ends where
    // it stood, and the library's and the server's count of what was asked for stay as they were.
    stream_.written(from, again_.data());
    const auto bytes = static_cast<std::size_t>(count) * sizeof(float);
    pa_stream_write(handle_, again_.data(), bytes, nullptr, -static_cast<std::int64_t>(bytes), PA_SEEK_RELATIVE);
}

void PulseToneOutput::takeEdges()
{
    double now = 0.0;
    const std::optional<double> played = playingPosition(now);
    writeAgain(stream_.update(now, played, false, 0));
}

void PulseToneOutput::woken()
{
    std::uint64_t count = 0;
    if (::read(wakeFd_, &count, sizeof count) < 0) {
        // Nothing to read: an earlier wake-up took it.
    }
    if (handle_ == nullptr || state_ != 1)
        return;
    if (!stream_.resume()) {
        // Playing: edges were handed over that change what is written, or soon will.
        if (!stream_.paused())
            takeEdges();
        return;
    }
    if (pa_operation* op = pa_stream_cork(handle_, 0, nullptr, nullptr))
        pa_operation_unref(op);
    // The stream may count as playing again (timingAnswered()) before the server's first request: the
    // silence that tells a stopped server is counted from here.
    lastCallback_.store(SteadyClock::ticks(), std::memory_order_relaxed);
    // Asked right behind the uncork, the server's answer tells where playing goes on, mostly before its first
    // request comes, so the mapping can anchor on that request's reading.
    updateTimingSoon();
    requestTiming(clock_.now());
    awaitingTiming_ = true;
}

void PulseToneOutput::timingAnswered()
{
    // The first answer after an uncork anchors the mapping at once, rather than at the server's next request
    // (a quarter of the buffer later), so the key that woke the stream waits no longer than it must.
    if (!awaitingTiming_)
        return;
    // (The request counts as running until this callback returns.)
    awaitingTiming_ = false;
    if (state_ == 1 && !stream_.paused())
        takeEdges();
}

void PulseToneOutput::updateTimingSoon()
{
    timingInterval_ = kFirstTimingInterval;
    nextTimingUpdate_ = 0.0;
}

void PulseToneOutput::updateTiming(double now)
{
    if (now < nextTimingUpdate_)
        return;
    if (timingRequestRunning())
        return;  // the server has not answered the last one yet
    requestTiming(now);
}

bool PulseToneOutput::timingRequestRunning() const
{
    return timingRequest_ != nullptr && pa_operation_get_state(timingRequest_) == PA_OPERATION_RUNNING;
}

void PulseToneOutput::dropTimingRequest()
{
    if (timingRequest_ == nullptr)
        return;
    if (timingRequestRunning())
        pa_operation_cancel(timingRequest_);
    pa_operation_unref(timingRequest_);
    timingRequest_ = nullptr;
}

void PulseToneOutput::requestTiming(double now)
{
    dropTimingRequest();
    timingRequest_ = pa_stream_update_timing_info(handle_, &PulseCallbacks::timing, this);
    nextTimingUpdate_ = now + timingInterval_;
    timingInterval_ = std::min(kLastTimingInterval, timingInterval_ * 2);
}

void PulseToneOutput::askBuffer(double seconds)
{
    askedBuffer_ = seconds;
    pa_buffer_attr attr = *pa_stream_get_buffer_attr(handle_);
    attr.tlength = bytesFor(seconds);
    attr.minreq = bytesFor(seconds * requestShare_);
    if (pa_operation* op = pa_stream_set_buffer_attr(handle_, &attr, nullptr, nullptr))
        pa_operation_unref(op);
    updateTimingSoon();
}

PulseToneOutput::~PulseToneOutput()
{
    if (mainloop_ == nullptr)
        return;
    pa_threaded_mainloop_lock(mainloop_);
    if (wakeEvent_ != nullptr)
        pa_threaded_mainloop_get_api(mainloop_)->io_free(wakeEvent_);
    dropTimingRequest();
    if (handle_ != nullptr) {
        pa_stream_set_write_callback(handle_, nullptr, nullptr);
        pa_stream_set_underflow_callback(handle_, nullptr, nullptr);
        pa_stream_set_state_callback(handle_, nullptr, nullptr);
        pa_stream_disconnect(handle_);
        pa_stream_unref(handle_);
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    pa_threaded_mainloop_unlock(mainloop_);
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

bool PulseToneOutput::healthy()
{
    if (state_ != 1)
        return false;
    // A corked stream is asked for nothing; should the server go meanwhile, the stream fails with it.
    if (!stream_.steady() || stream_.paused())
        return true;
    // A woken stream must play again, its clock read anew, within a bounded time.
    if (stream_.waking())
        return SteadyClock::since(wokenAt_) < kResumeSilence;
    const auto silentFor = SteadyClock::since(lastCallback_.load(std::memory_order_relaxed));
    return silentFor < kRequestSilence;
}

std::string PulseToneOutput::takeNotice()
{
    if (noticed_ || !stream_.bufferGrown())
        return {};
    noticed_ = true;
    // Keys and Pause are not heard any later for it: what they change is written again.
    return "The sound dropped out: Zarelo now writes the sound further ahead to the sound server.";
}

PulseToneOutput::ServerFigures PulseToneOutput::serverFigures()
{
    ServerFigures figures;
    pa_threaded_mainloop_lock(mainloop_);
    if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(handle_))
        figures.buffer = static_cast<double>(attr->tlength) / sizeof(float) / kSampleRate;
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(handle_, &usec, &negative) >= 0)
        figures.latency = (negative != 0 ? -1.0 : 1.0) * static_cast<double>(usec) * 1e-6;
    pa_threaded_mainloop_unlock(mainloop_);
    return figures;
}

}  // namespace tavo::platform
