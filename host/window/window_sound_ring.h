// A fixed-size single-producer, single-consumer ring of values, lock-free:
// the speaker's sound changes on their way to the audio callback, which must
// never block or allocate. They are pushed by whichever thread advances the
// speaker, the game thread or the playback thread, but always with the
// speaker's mutex or the playback lock held (window_playback.h), so there is one producer at a
// time and the mutex orders one producer's writes before the next one's.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vortaki {

template <typename T, std::size_t Capacity>
class SpscRing {
  static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

 public:
  // Producer side (one thread at a time). False when full: the value is not stored.
  bool push(const T& value) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == Capacity) return false;
    items_[head & (Capacity - 1)] = value;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Consumer side (the audio callback): the oldest value, or null when empty. Valid until pop().
  const T* front() const {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (head_.load(std::memory_order_acquire) == tail) return nullptr;
    return &items_[tail & (Capacity - 1)];
  }

  void pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

 private:
  std::array<T, Capacity> items_{};
  alignas(64) std::atomic<std::size_t> head_{0};  // next slot to write
  alignas(64) std::atomic<std::size_t> tail_{0};  // next slot to read
};

}  // namespace vortaki
