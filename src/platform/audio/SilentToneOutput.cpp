#include "platform/audio/SilentToneOutput.h"

#include "platform/audio/ToneStream.h"

#include <cmath>
#include <vector>

namespace tavo::platform {

namespace {

// [real s] samples made per wake-up. Nothing plays them, so each block is made when its first sample would
// play; longer blocks mean fewer wake-ups, which are dear on a virtual machine, at the cost of a longer L.
constexpr double kBlockSeconds = 0.020;

SteadyClock::Real::duration realSpan(double seconds)
{
    return std::chrono::duration_cast<SteadyClock::Real::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

SilentToneOutput::SilentToneOutput(const SteadyClock& clock, Options options)
    : options_(std::move(options)),
      stream_(std::make_unique<ToneStream>(options_.sampleRate, options_.riseSeconds)),
      block_(static_cast<std::size_t>(std::lround(options_.sampleRate * kBlockSeconds))),
      plan_(planLatency(kBlockSeconds, options_.riseSeconds, options_.latency)),
      firstPlays_(SteadyClock::Real::now()),
      origin_(clock.toProgramTime(firstPlays_))
{
    thread_ = std::thread([this] { run(); });
}

SilentToneOutput::~SilentToneOutput()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SilentToneOutput::toneOn(double frequencyHz, double stamp) { stream_->post(frequencyHz, stamp); }

void SilentToneOutput::toneOff(double stamp) { stream_->post(0.0, stamp); }

void SilentToneOutput::cut(double) { stream_->post({0.0, ToneEdge::kCut, false}); }

void SilentToneOutput::setMixer(const SignalMixerFactory& make)
{
    stream_->setMixer(make ? make(options_.sampleRate) : nullptr);
}

double SilentToneOutput::positionOf(double programTime) const { return stream_->positionOf(programTime, origin_); }

void SilentToneOutput::run()
{
    std::vector<float> samples(block_);
    for (std::int64_t first = 0;; first += static_cast<std::int64_t>(block_)) {
        // After a stall the thread catches up at once.
        const auto due = firstPlays_ + realSpan(static_cast<double>(first) / options_.sampleRate);
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_until(lock, due, [this] { return stopping_; }))
                return;
        }
        stream_->fill(samples.data(), samples.size(), origin_, plan_.latency);
        if (options_.monitor)
            options_.monitor(first, samples.data(), samples.size());
    }
}

}  // namespace tavo::platform
