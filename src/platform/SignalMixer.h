#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace tavo::platform {

// What the band does to the clean tone between the sender and the ear: noise, fading, static, other stations.
// The tone outputs call it for every block of samples they make, after the tone's own renderer; it gives, for
// each sample, the gain of the main signal and what is added around it, so that the main signal's edges stay
// where the renderer put them. A sound device that lets written samples be replaced keeps both for the samples
// it may write again, so the band is made once for every sample, never again.
//
// Audio thread only, no allocation and no locking; called once for each sample position, in order.
class SignalMixer {
public:
    virtual ~SignalMixer() = default;
    // The next `count` samples. `toneHz`: the main tone's pitch as its latest edge set it (0 before any);
    // `keyed`: the main tone sounds or has edges still to sound at the end of the block.
    virtual void mix(double toneHz, bool keyed, float* gain, float* added, std::size_t count) = 0;
};

// Makes a mixer for a sample rate [Hz]: each output builds its own, at its own rate, on the user-interface thread.
using SignalMixerFactory = std::function<std::unique_ptr<SignalMixer>(double sampleRate)>;

// The samples of the main signal as the band leaves them.
inline void ApplyBand(float* samples, const float* gain, const float* added, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        samples[k] = samples[k] * gain[k] + added[k];
}

// Hands a mixer from the user-interface thread to the audio thread without a lock and without the audio thread
// ever freeing one: the audio thread takes a new mixer only once the user-interface thread has collected the one
// it replaced, and the user-interface thread frees what it collects.
class MixerSlot {
public:
    MixerSlot() = default;
    ~MixerSlot()
    {
        release(incoming_.exchange(nullptr));
        release(outgoing_.exchange(nullptr));
        release(active_);
    }
    MixerSlot(const MixerSlot&) = delete;
    MixerSlot& operator=(const MixerSlot&) = delete;

    // User-interface thread: `mixer` replaces the one in use (nothing: no band, the clean tone alone).
    void set(std::unique_ptr<SignalMixer> mixer)
    {
        release(outgoing_.exchange(nullptr, std::memory_order_acq_rel));
        SignalMixer* next = mixer ? mixer.release() : &none_;
        release(incoming_.exchange(next, std::memory_order_acq_rel));  // one never taken
    }

    // Audio thread: the mixer in use, nothing when there is none.
    SignalMixer* take()
    {
        if (incoming_.load(std::memory_order_acquire) != nullptr &&
            outgoing_.load(std::memory_order_acquire) == nullptr) {
            SignalMixer* next = incoming_.exchange(nullptr, std::memory_order_acq_rel);
            if (next != nullptr) {
                outgoing_.store(active_, std::memory_order_release);
                active_ = next == &none_ ? nullptr : next;
            }
        }
        return active_;
    }

private:
    // Stands for "no mixer" in the slots, so that an empty slot means nothing to hand over.
    class None : public SignalMixer {
    public:
        void mix(double, bool, float*, float*, std::size_t) override {}
    };

    void release(SignalMixer* mixer) const
    {
        if (mixer != &none_)
            delete mixer;
    }

    None none_;
    std::atomic<SignalMixer*> incoming_{nullptr};
    std::atomic<SignalMixer*> outgoing_{nullptr};
    SignalMixer* active_ = nullptr;  // audio thread
};

}  // namespace tavo::platform
