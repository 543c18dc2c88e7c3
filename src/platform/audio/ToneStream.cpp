/*
 * Turns queued tone edges into samples for an audio device. When the device lets recent samples be
 * replaced, it keeps a ring of the latest samples so that an edge taken late can still change
 * them. Three renderers share the work: ahead_ stands at the write position, settled_ at the first
 * sample still replaceable, and again_ replays from settled_ after edges arrive. A band mixer,
 * once taken, alters each sample, and its per-sample gain and addition are stored beside the ring
 * so that written() can reproduce the mixed output. fill() calls take(), render() and settle() in
 * that order.
 */
#include "platform/audio/ToneStream.h"

#include "platform/time/Clock.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavo::platform {

namespace {

// Samples rendered again that differ from those written by less than this are left as written: the carrier's
// phase, accumulated over other spans, may differ in its last bits (a level of 1e-6 lies 120 dB down).
constexpr float kSameSample = 1e-6f;
constexpr std::size_t kChunk = 1024;  // [samples] rendered again at a time

}  // namespace

// All three renderers start as copies of one. gain_ and added_ get at least kChunk entries,
// because without a ring they serve as kChunk-sized scratch; with a ring they are indexed like
// history_.
ToneStream::ToneStream(double sampleRate, double riseSeconds, std::size_t rewritable)
    : settled_(sampleRate, riseSeconds),
      ahead_(settled_),
      again_(settled_),
      history_(rewritable, 0.0f),
      gain_(std::max<std::size_t>(rewritable, kChunk), 1.0f),
      added_(gain_.size(), 0.0f)
{
}

double ToneStream::positionOf(double programTime, double origin) const
{
    // The offset from the origin in real seconds, times the rate: at 48000 Hz, 0.5 real seconds
    // gives position 24000.
    return programToRealSeconds(programTime - origin) * ahead_.sampleRate();
}

void ToneStream::settle(std::int64_t position)
{
    if (history_.empty())
        return;  // every sample is final once written
    const auto kept = static_cast<std::int64_t>(history_.size());
    // Samples older than the ring cannot be rendered again. With position 10000 and 4096 kept, a
    // request for 2000 becomes 5904.
    position = std::clamp(position, this->position() - kept, this->position());
    if (position <= settled())
        return;
    // At the write position, copying ahead_ is exact; otherwise settled_ advances by the
    // difference.
    if (position == this->position())
        settled_ = ahead_;
    else
        settled_.skip(static_cast<std::size_t>(position - settled()));
}

void ToneStream::render(float* out, std::size_t frames)
{
    const std::int64_t first = position();
    ahead_.render(out, frames);
    SignalMixer* mixer = mixer_.take();
    // mixedFrom_ is set once, at the first block that has a band, and is kept even if later blocks
    // have none.
    if (mixer != nullptr && mixedFrom_ < 0)
        mixedFrom_ = first;
    if (history_.empty()) {
        if (mixer == nullptr)
            return;
        // Without a ring, gain_ and added_ are reused from index 0 for each piece of up to kChunk
        // samples.
        for (std::size_t done = 0; done < frames;) {
            const std::size_t count = std::min(frames - done, kChunk);
            mixer->mix(ahead_.toneFrequency(), out + done, gain_.data(), added_.data(), count);
            ApplyBand(out + done, gain_.data(), added_.data(), count);
            done += count;
        }
        return;
    }
    const auto size = static_cast<std::int64_t>(history_.size());
    // Only the latest `size` samples are kept.
    const std::size_t skipped = frames > history_.size() ? frames - history_.size() : 0;
    // With a ring of 4096 and a block of 5000, the first 904 samples are not kept.
    for (std::size_t k = skipped; k < frames; ++k)
        history_[static_cast<std::size_t>((first + static_cast<std::int64_t>(k)) % size)] = out[k];
    // With no band ever, the ring holds the final samples and written() returns them unchanged.
    if (mixedFrom_ < 0)
        return;
    // The band is made once for each sample, in pieces that do not wrap round the rings.
    for (std::size_t done = 0; done < frames;) {
        const auto at = static_cast<std::size_t>((first + static_cast<std::int64_t>(done)) % size);
        // A piece stops at the ring's end so that the gain and addition pointers stay contiguous.
        // With size 4096, first 4000 and 256 frames, the pieces are 96 samples at 4000, then 160
        // at 0.
        const std::size_t count = std::min(frames - done, history_.size() - at);
        float* gain = gain_.data() + at;
        float* added = added_.data() + at;
        if (mixer != nullptr) {
            mixer->mix(ahead_.toneFrequency(), out + done, gain, added, count);
        } else {
            // Without a mixer this block, gain 1 and addition 0 make written() give back the tone
            // alone.
            std::fill(gain, gain + count, 1.0f);
            std::fill(added, added + count, 0.0f);
        }
        ApplyBand(out + done, gain, added, count);
        done += count;
    }
}

void ToneStream::written(std::int64_t from, float* out) const
{
    const auto size = static_cast<std::int64_t>(history_.size());
    // Needs from >= settled(): only those samples are certain to be in the ring.
    for (std::int64_t n = from; n < position(); ++n) {
        const auto at = static_cast<std::size_t>(n % size);
        *out++ = mixedFrom_ >= 0 && n >= mixedFrom_ ? history_[at] * gain_[at] + added_[at] : history_[at];
    }
}

std::int64_t ToneStream::renderAgain()
{
    const auto size = static_cast<std::int64_t>(history_.size());
    const std::int64_t end = position();
    // settled_ already holds the newly taken edges, so the replay starts from it.
    again_ = settled_;
    std::int64_t changed = end;
    std::array<float, kChunk> chunk{};
    for (std::int64_t n = settled(); n < end;) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, end - n));
        again_.render(chunk.data(), count);
        for (std::size_t k = 0; k < count; ++k, ++n) {
            float& kept = history_[static_cast<std::size_t>(n % size)];
            // Once one sample differs, every later one is overwritten too, even those within
            // tolerance, so the ring matches again_ continuously from there on.
            if (changed == end && std::abs(chunk[k] - kept) > kSameSample)
                changed = n;
            if (changed != end)
                kept = chunk[k];
        }
    }
    // again_ has reached end, so the next render() continues from the replayed state.
    ahead_ = again_;
    return changed;
}

}  // namespace tavo::platform
