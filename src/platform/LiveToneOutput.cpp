#include "platform/LiveToneOutput.h"

#include "platform/PortAudioToneOutput.h"
#include "platform/SilentToneOutput.h"
#include "platform/SteadyClock.h"
#include "platform/ToneRenderer.h"

#include <algorithm>
#include <cstdio>

namespace tavo::platform {

namespace {

constexpr auto kOpenTimeout = std::chrono::seconds(5);    // opening normally takes well under a second
constexpr auto kSteadyTimeout = std::chrono::seconds(3);  // steady callbacks come 0.8-1.2 s after the start
constexpr double kTypicalLookahead = 0.110;               // [real s] a device buffer and a period

}  // namespace

LiveToneOutput::LiveToneOutput(const SteadyClock& clock, DeviceOpener openDevice, std::optional<double> latency,
                               Notice notice)
    : clock_(clock),
      requestedLatency_(latency),
      notice_(std::move(notice)),
      provisional_(planLatency(kTypicalLookahead, ToneRenderer::kDefaultRiseSeconds, latency))
{
    opener_ = std::thread([this, open = std::move(openDevice)] {
        std::string whyNot;
        std::unique_ptr<RealtimeToneOutput> device = open(whyNot);
        std::lock_guard lock(mutex_);
        if (state_ != State::Opening)
            return;  // too late: the silent sink took over meanwhile; the device closes here
        if (device) {
            device_ = std::move(device);
            state_ = State::Device;
            active_ = device_.get();
        } else {
            fallBack("No sound device: Zarelo runs silently (" + whyNot + ").");
        }
        decided_.notify_all();
    });
}

LiveToneOutput::~LiveToneOutput()
{
    opener_.join();
}

void LiveToneOutput::toneOn(double frequencyHz, double stamp)
{
    if (frequencyHz > 0.0)
        route(frequencyHz, stamp);
}

void LiveToneOutput::toneOff(double stamp)
{
    route(0.0, stamp);
}

void LiveToneOutput::route(double frequency, double stamp)
{
    std::unique_lock lock(mutex_);
    const bool waited = settle(lock);
    ToneOutput& out = *active_;
    // A wait that made the stamp too old to place moves it to the oldest stamp still placed exactly, which is
    // where a caller re-bases its schedule for the edges that follow, so the element keeps its length.
    const double oldest = clock_.now() - out.maxStampLag();
    if (waited && stamp < oldest)
        stamp = oldest;
    if (frequency > 0.0)
        out.toneOn(frequency, stamp);
    else
        out.toneOff(stamp);
    on_ = frequency > 0.0;
    if (on_)
        frequency_ = frequency;
}

bool LiveToneOutput::settle(std::unique_lock<std::mutex>& lock)
{
    bool waited = false;
    if (state_ == State::Opening) {
        waited = true;
        if (!decided_.wait_for(lock, kOpenTimeout, [this] { return state_ != State::Opening; }))
            fallBack("The sound device did not open in time: Zarelo runs silently.");
    }
    if (state_ == State::Device && !deviceSteady_) {
        waited = true;
        deviceSteady_ = device_->waitUntilSteady(kSteadyTimeout);
        if (!deviceSteady_)
            fallBack("The sound device does not play: Zarelo runs silently.");
    }
    // A device that looks stalled is given a moment to resume before it is given up.
    if (state_ == State::Device && !device_->healthy())
        fallBack("The sound device stopped: Zarelo runs silently from now on.");
    return waited;
}

void LiveToneOutput::fallBack(const std::string& notice)
{
    SilentToneOutput::Options options;
    options.latency = requestedLatency_;
    silent_ = std::make_unique<SilentToneOutput>(clock_, options);
    state_ = State::Silent;
    active_ = silent_.get();
    notice_(notice);
    if (on_)
        silent_->toneOn(frequency_, clock_.now());
}

double LiveToneOutput::latency() const
{
    std::lock_guard lock(mutex_);
    return active_ != nullptr ? active_->latency() : provisional_.latency;
}

double LiveToneOutput::maxStampLag() const
{
    std::lock_guard lock(mutex_);
    return active_ != nullptr ? active_->maxStampLag() : provisional_.maxStampLag;
}

bool LiveToneOutput::silent() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::Silent;
}

std::unique_ptr<LiveToneOutput> createLiveToneOutput(const SteadyClock& clock)
{
    const std::optional<double> latency = latencyFromEnvironment();
    auto openDevice = [&clock, latency](std::string& whyNot) -> std::unique_ptr<RealtimeToneOutput> {
        return PortAudioToneOutput::open(clock, latency, whyNot);
    };
    auto printNotice = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    return std::make_unique<LiveToneOutput>(clock, openDevice, latency, printNotice);
}

}  // namespace tavo::platform
