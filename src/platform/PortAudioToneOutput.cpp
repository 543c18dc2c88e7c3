#include "platform/PortAudioToneOutput.h"

#include "platform/SteadyClock.h"
#include "platform/ToneStream.h"

#include <portaudio.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

namespace tavo::platform {

namespace {

constexpr double kSampleRate = 48000.0;       // [Hz] unless the device refuses it
constexpr double kSuggestedLatency = 0.100;   // [s] shorter buffers dropped out on a loaded machine
constexpr double kPeriodSeconds = 0.010;      // [s] samples per callback
// After an underrun (a stall of the machine of 150 ms or more is enough) PortAudio restarts the ALSA stream
// and makes no callback for up to about 1.9 s; only a longer silence means the device is gone.
constexpr auto kCallbackSilence = std::chrono::milliseconds(4000);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

std::int64_t steadyTicks()
{
    return SteadyClock::Real::now().time_since_epoch().count();
}

// PortAudio's host APIs print pages of ALSA and JACK diagnostics when they probe for devices; nobody can act
// on them, so stderr goes to /dev/null meanwhile (for the whole process, briefly).
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

struct PortAudioCallbacks {
    static int process(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                       PaStreamCallbackFlags flags, void* user)
    {
        auto* self = static_cast<PortAudioToneOutput*>(user);
        // Both clocks are read back to back, so that a stall of this thread cannot come between them.
        const double now = self->clock_.now();
        const double delay = time != nullptr ? time->outputBufferDacTime - Pa_GetStreamTime(self->handle_) : 0.0;
        self->render(static_cast<float*>(output), frames, now, delay, (flags & paOutputUnderflow) != 0);
        return paContinue;
    }
    static void finished(void* user) { static_cast<PortAudioToneOutput*>(user)->finished_ = true; }
};

PortAudioToneOutput::PortAudioToneOutput(const SteadyClock& clock, std::optional<double> latency)
    : clock_(clock), requestedLatency_(latency)
{
}

std::unique_ptr<PortAudioToneOutput> PortAudioToneOutput::open(const SteadyClock& clock,
                                                               std::optional<double> latency, std::string& whyNot)
{
    std::unique_ptr<PortAudioToneOutput> output(new PortAudioToneOutput(clock, latency));
    if (!output->start(whyNot))
        return nullptr;
    return output;
}

bool PortAudioToneOutput::start(std::string& whyNot)
{
    QuietStderr quiet;
    PaError error = Pa_Initialize();
    if (error != paNoError) {
        whyNot = Pa_GetErrorText(error);
        return false;
    }
    initialized_ = true;
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        whyNot = "no default output device";
        return false;
    }
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = 1;
    parameters.sampleFormat = paFloat32;
    parameters.suggestedLatency = kSuggestedLatency;
    double rate = kSampleRate;
    if (Pa_IsFormatSupported(nullptr, &parameters, rate) != paFormatIsSupported)
        rate = info->defaultSampleRate;
    const auto period = static_cast<unsigned long>(std::lround(rate * kPeriodSeconds));

    stream_ = std::make_unique<ToneStream>(rate, ToneRenderer::kDefaultRiseSeconds);
    PaStream* stream = nullptr;
    error = Pa_OpenStream(&stream, nullptr, &parameters, rate, period, paClipOff, &PortAudioCallbacks::process, this);
    if (error != paNoError) {
        whyNot = Pa_GetErrorText(error);
        return false;
    }
    handle_ = stream;
    const PaStreamInfo* streamInfo = Pa_GetStreamInfo(stream);
    reportedDelay_ = streamInfo != nullptr ? streamInfo->outputLatency : kSuggestedLatency;
    provisional_ = planLatency(reportedDelay_ + static_cast<double>(period) / rate, stream_->riseSeconds(),
                               requestedLatency_);
    Pa_SetStreamFinishedCallback(stream, &PortAudioCallbacks::finished);
    lastCallback_ = steadyTicks();
    error = Pa_StartStream(stream);
    if (error != paNoError) {
        whyNot = Pa_GetErrorText(error);
        return false;
    }
    return true;
}

PortAudioToneOutput::~PortAudioToneOutput()
{
    QuietStderr quiet;
    if (handle_ != nullptr) {
        Pa_AbortStream(handle_);
        Pa_CloseStream(handle_);
    }
    if (initialized_)
        Pa_Terminate();
}

void PortAudioToneOutput::toneOn(double frequencyHz, double stamp)
{
    stream_->post(frequencyHz, stamp);
}

void PortAudioToneOutput::toneOff(double stamp)
{
    stream_->post(0.0, stamp);
}

void PortAudioToneOutput::render(float* out, std::size_t frames, double now, double dacDelay, bool underflow)
{
    lastCallback_.store(steadyTicks(), std::memory_order_relaxed);
    // Some hosts give no DAC time; their stream latency stands in for it.
    const double delay = std::isfinite(dacDelay) && dacDelay > 0.0 && dacDelay < 2.0 ? dacDelay : reportedDelay_;
    const double rate = stream_->sampleRate();
    const double played = static_cast<double>(stream_->position()) / rate;
    const double bufferEnd = played + static_cast<double>(frames) / rate;
    mapping_.observe(now, now + (delay - played) * kClockScale, underflow);
    if (!mapping_.anchored()) {
        recentCallbacks_[callbackCount_++ % recentCallbacks_.size()] = {now, bufferEnd};
        stream_->fillWithoutEdges(out, frames);
        return;
    }
    // How far ahead of playing a callback renders [real s], from the settled mapping rather than from the
    // callback's own report, so that a stray report cannot inflate L.
    auto aheadOf = [this](const Callback& c) { return programToRealSeconds(mapping_.origin() - c.at) + c.bufferEnd; };
    const double lookahead = aheadOf({now, bufferEnd});
    if (!steady_.load(std::memory_order_relaxed)) {
        // The callbacks that settled the mapping show how far ahead this device renders.
        double worst = lookahead;
        for (std::size_t i = 0; i < std::min(callbackCount_, recentCallbacks_.size()); ++i)
            worst = std::max(worst, aheadOf(recentCallbacks_[i]));
        worstLookahead_.store(worst, std::memory_order_relaxed);
        planFor(worst);
        steady_.store(true, std::memory_order_release);
    } else {
        const double worst = std::max(lookahead, worstLookahead_.load(std::memory_order_relaxed));
        worstLookahead_.store(worst, std::memory_order_relaxed);
        if (worst > plannedLookahead_ && !requestedLatency_ && stream_->idle())
            planFor(worst);
    }
    stream_->fill(out, frames, mapping_.origin(), latency_.load(std::memory_order_relaxed));
}

void PortAudioToneOutput::planFor(double lookahead)
{
    plannedLookahead_ = lookahead;
    latency_.store(planLatency(lookahead, stream_->riseSeconds(), requestedLatency_).latency,
                   std::memory_order_relaxed);
}

double PortAudioToneOutput::latency() const
{
    return steady_.load(std::memory_order_acquire) ? latency_.load(std::memory_order_relaxed) : provisional_.latency;
}

double PortAudioToneOutput::maxStampLag() const
{
    if (!steady_.load(std::memory_order_acquire))
        return provisional_.maxStampLag;
    const double needed = (worstLookahead_.load(std::memory_order_relaxed) + stream_->riseSeconds() / 2) * kClockScale;
    return std::max(0.0, latency_.load(std::memory_order_relaxed) - needed);
}

bool PortAudioToneOutput::waitUntilSteady(std::chrono::milliseconds timeout)
{
    const auto until = SteadyClock::Real::now() + timeout;
    while (!steady_.load(std::memory_order_acquire)) {
        if (finished_ || SteadyClock::Real::now() >= until)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

bool PortAudioToneOutput::healthy()
{
    if (failed_)
        return false;
    if (finished_) {
        failed_ = true;
        return false;
    }
    const auto silentFor = [this] {
        return SteadyClock::Real::duration(steadyTicks() - lastCallback_.load(std::memory_order_relaxed));
    };
    // Decided without waiting: this runs on the user-interface thread.
    if (silentFor() < kCallbackSilence)
        return true;
    failed_ = true;
    return false;
}

}  // namespace tavo::platform
