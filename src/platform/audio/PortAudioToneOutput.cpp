#include "platform/audio/PortAudioToneOutput.h"

#include "platform/time/SteadyClock.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <dlfcn.h>

#include <cmath>

namespace tavo::platform {

namespace {

constexpr double kSampleRate = 48000.0;      // [Hz] unless the device refuses it
constexpr double kSuggestedLatency = 0.100;  // [s] shorter buffers dropped out on a loaded machine
constexpr double kPeriodSeconds = 0.010;     // [s] samples per callback
// After an underrun (a stall of the machine of 150 ms or more is enough) PortAudio restarts the ALSA stream
// and makes no callback for up to about 1.9 s; only a longer silence means the device is gone.
constexpr auto kCallbackSilence = std::chrono::milliseconds(4000);

// ALSA and JACK print pages of diagnostics when PortAudio probes for devices; nobody can act on them. Each
// library is told, through its own hook, to keep them to itself.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
extern "C" void quietJack(const char*) {}

void quietSoundLibraries()
{
    snd_lib_error_set_handler(&quietAlsa);
    using SetPrinter = void (*)(void (*)(const char*));
    for (const char* hook : {"jack_set_error_function", "jack_set_info_function"}) {
        if (void* found = ::dlsym(RTLD_DEFAULT, hook))
            reinterpret_cast<SetPrinter>(found)(&quietJack);
    }
}

}  // namespace

struct PortAudioCallbacks {
    static int process(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                       PaStreamCallbackFlags flags, void* user)
    {
        auto* self = static_cast<PortAudioToneOutput*>(user);
        self->lastCallback_.store(SteadyClock::ticks(), std::memory_order_relaxed);
        // Both clocks are read back to back, so that a stall of this thread cannot come between them.
        const double now = self->clock_.now();
        const double dacDelay = time != nullptr ? time->outputBufferDacTime - Pa_GetStreamTime(self->handle_) : 0.0;
        // Some hosts give no DAC time; their stream latency stands in for it.
        const double delay =
            std::isfinite(dacDelay) && dacDelay > 0.0 && dacDelay < 2.0 ? dacDelay : self->reportedDelay_;
        DeviceToneStream& stream = *self->stream_;
        const double played = static_cast<double>(stream.position()) / stream.sampleRate() - delay;
        stream.render(static_cast<float*>(output), frames, now, played, (flags & paOutputUnderflow) != 0);
        return paContinue;
    }
    static void finished(void* user) { static_cast<PortAudioToneOutput*>(user)->finished_ = true; }
};

PortAudioToneOutput::PortAudioToneOutput(const SteadyClock& clock, std::optional<double> latency)
    : clock_(clock), requestedLatency_(latency)
{
}

std::unique_ptr<PortAudioToneOutput> PortAudioToneOutput::open(const SteadyClock& clock, std::optional<double> latency,
                                                               std::string& whyNot)
{
    std::unique_ptr<PortAudioToneOutput> output(new PortAudioToneOutput(clock, latency));
    if (!output->start(whyNot))
        return nullptr;
    return output;
}

bool PortAudioToneOutput::start(std::string& whyNot)
{
    quietSoundLibraries();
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

    PaStream* stream = nullptr;
    error = Pa_OpenStream(&stream, nullptr, &parameters, rate, period, paClipOff, &PortAudioCallbacks::process, this);
    if (error != paNoError) {
        whyNot = Pa_GetErrorText(error);
        return false;
    }
    handle_ = stream;
    const PaStreamInfo* streamInfo = Pa_GetStreamInfo(stream);
    reportedDelay_ = streamInfo != nullptr ? streamInfo->outputLatency : kSuggestedLatency;
    // Behind ALSA's pulse plugin the callbacks are asked 130-160 ms ahead where PortAudio reports 90 ms; the
    // stream measures the truth once it runs.
    // PortAudio cannot change its buffer while the stream runs.
    const double lookahead = reportedDelay_ + static_cast<double>(period) / rate;
    stream_ = std::make_unique<DeviceToneStream>(
        DeviceToneStream::settingsFor(rate, kPeriodSeconds, lookahead, lookahead, requestedLatency_));
    Pa_SetStreamFinishedCallback(stream, &PortAudioCallbacks::finished);
    lastCallback_ = SteadyClock::ticks();
    error = Pa_StartStream(stream);
    if (error != paNoError) {
        whyNot = Pa_GetErrorText(error);
        return false;
    }
    return true;
}

PortAudioToneOutput::~PortAudioToneOutput()
{
    if (handle_ != nullptr) {
        Pa_AbortStream(handle_);
        Pa_CloseStream(handle_);
    }
    if (initialized_)
        Pa_Terminate();
}

bool PortAudioToneOutput::healthy()
{
    if (failed_)
        return false;
    if (finished_) {
        failed_ = true;
        return false;
    }
    // Decided without waiting: this runs on the user-interface thread.
    const auto silentFor = SteadyClock::since(lastCallback_.load(std::memory_order_relaxed));
    if (silentFor < kCallbackSilence)
        return true;
    failed_ = true;
    return false;
}

}  // namespace tavo::platform
