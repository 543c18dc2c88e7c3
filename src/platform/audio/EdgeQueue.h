#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace tavo::platform {

// One tone edge as the user-interface thread stamps it.
struct ToneEdge {
    static constexpr double kCut = -1.0;  // the frequency of a cut: silence at once, dropping what is pending

    double stamp = 0.0;           // [program seconds]
    double frequency = 0.0;       // [Hz]; 0 for off, kCut for a cut
    bool startsSchedule = false;  // does not chain to the edges before it: the mapping may move here
};

// A single-producer single-consumer ring between the user-interface thread (push) and the audio thread
// (front, pop). Neither side locks or allocates, so the audio callback can never be held up by the other.
class EdgeQueue {
public:
    static constexpr std::size_t kCapacity = 4096;  // minutes of code at any speed the program allows

    // Producer only. False when the ring is full (the consumer has stopped draining it).
    bool push(const ToneEdge& edge)
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == kCapacity)
            return false;
        items_[tail % kCapacity] = edge;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only: the oldest edge, or nullptr when the ring is empty; stays valid until pop().
    const ToneEdge* front() const
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return nullptr;
        return &items_[head % kCapacity];
    }
    void pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

private:
    std::array<ToneEdge, kCapacity> items_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace tavo::platform
