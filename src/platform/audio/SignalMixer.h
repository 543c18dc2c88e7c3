#pragma once

#include <array>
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
    // `tone`: the main tone's own samples there, as the renderer made them (the mixer reads where it is keyed
    // from them, so that what it makes does not depend on how the output cuts its blocks).
    virtual void mix(double toneHz, const float* tone, float* gain, float* added, std::size_t count) = 0;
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
// ever freeing one. The latest mixer set waits in one atomic pointer, exchanged whole by either side, so a set
// never goes unseen: the audio thread takes it at its next look, whatever it was doing meanwhile. The mixer it
// replaces goes to a retired slot that the user-interface thread empties at its next set. Between two sets the
// audio thread can retire at most two mixers (the one waiting when the first set collected, and the one that
// set left), so two slots always have room.
class MixerSlot {
public:
    MixerSlot() = default;
    ~MixerSlot()
    {
        release(pending_.exchange(nullptr));
        collect();
        release(active_);
    }
    MixerSlot(const MixerSlot&) = delete;
    MixerSlot& operator=(const MixerSlot&) = delete;

    // User-interface thread: `mixer` replaces the one in use (nothing: no band, the clean tone alone).
    void set(std::unique_ptr<SignalMixer> mixer)
    {
        collect();
        SignalMixer* next = mixer ? mixer.release() : &none_;
        release(pending_.exchange(next, std::memory_order_acq_rel));  // one never taken
    }

    // Audio thread: the mixer in use, nothing when there is none.
    SignalMixer* take()
    {
        if (pending_.load(std::memory_order_relaxed) != nullptr) {
            SignalMixer* next = pending_.exchange(nullptr, std::memory_order_acq_rel);
            if (next != nullptr) {
                retire(active_);
                active_ = next == &none_ ? nullptr : next;
            }
        }
        return active_;
    }

private:
    // Stands for "no mixer" while waiting, so that an empty slot means nothing to hand over.
    class None : public SignalMixer {
    public:
        void mix(double, const float*, float*, float*, std::size_t) override {}
    };

    void release(SignalMixer* mixer) const
    {
        if (mixer != &none_)
            delete mixer;
    }
    void collect()
    {
        for (auto& slot : retired_)
            release(slot.exchange(nullptr, std::memory_order_acq_rel));
    }
    void retire(SignalMixer* mixer)
    {
        if (mixer == nullptr)
            return;
        for (auto& slot : retired_) {
            SignalMixer* empty = nullptr;
            if (slot.compare_exchange_strong(empty, mixer, std::memory_order_acq_rel))
                return;
        }
    }

    None none_;
    std::atomic<SignalMixer*> pending_{nullptr};
    std::array<std::atomic<SignalMixer*>, 2> retired_{};
    SignalMixer* active_ = nullptr;  // audio thread
};

}  // namespace tavo::platform
