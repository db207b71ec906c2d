// A fixed-size first-in first-out ring between exactly one producer thread and one consumer
// thread, without locks: the game pushes, the audio callback pops, and neither ever waits or
// allocates. A push onto a full ring fails and the caller drops the command.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace sky {

template <class T, size_t N>
class CommandRing {
  static_assert(N >= 2 && (N & (N - 1)) == 0, "the size is a power of two");

 public:
  // Producer side.
  bool Push(const T& item) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == N) return false;
    slots_[tail & (N - 1)] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side.
  bool Pop(T& item) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    item = slots_[head & (N - 1)];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  static constexpr size_t Capacity() { return N; }

 private:
  std::array<T, N> slots_{};
  // Apart, so the two threads do not share a cache line for their own counters.
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace sky
