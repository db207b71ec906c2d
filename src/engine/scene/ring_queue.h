// A first-in first-out queue in one ring of slots: pushing at the back and popping at the front
// reuse the same memory, so a queue that stays within its size never allocates (a std::deque
// frees and allocates a block each time its ends cross one). Grows by doubling.
#pragma once

#include <cassert>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace sky {

template <class T>
class RingQueue {
 public:
  template <class Q, class V>
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = V*;
    using reference = V&;
    Iter() = default;
    Iter(Q* queue, size_t i) : queue_(queue), i_(i) {}
    V& operator*() const { return (*queue_)[i_]; }
    V* operator->() const { return &(*queue_)[i_]; }
    Iter& operator++() {
      ++i_;
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++i_;
      return old;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_; }
    size_t Position() const { return i_; }

   private:
    Q* queue_ = nullptr;
    size_t i_ = 0;
  };
  using iterator = Iter<RingQueue, T>;
  using const_iterator = Iter<const RingQueue, const T>;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The i-th from the front.
  T& operator[](size_t i) { return slots_[(head_ + i) & (slots_.size() - 1)]; }
  const T& operator[](size_t i) const { return slots_[(head_ + i) & (slots_.size() - 1)]; }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[count_ - 1]; }
  const T& back() const { return (*this)[count_ - 1]; }

  void push_back(T value) {
    if (count_ == slots_.size()) Regrow(count_ + 1);
    (*this)[count_++] = std::move(value);
  }
  void pop_front() {
    assert(count_ > 0);
    front() = T();
    head_ = (head_ + 1) & (slots_.size() - 1);
    --count_;
  }
  // Keeps the order of the rest; O(distance to the nearer end).
  iterator erase(iterator at) {
    const size_t i = at.Position();
    if (i < count_ / 2) {
      // Nearer the front (the oldest, as a pool's returns usually are): the front side moves up.
      for (size_t k = i; k > 0; --k) (*this)[k] = std::move((*this)[k - 1]);
      pop_front();
      return iterator(this, i);
    }
    for (size_t k = i; k + 1 < count_; ++k) (*this)[k] = std::move((*this)[k + 1]);
    back() = T();
    --count_;
    return iterator(this, i);
  }
  template <class Pred>
  size_t EraseIf(Pred pred) {
    size_t out = 0;
    for (size_t k = 0; k < count_; ++k)
      if (!pred((*this)[k])) {
        if (out != k) (*this)[out] = std::move((*this)[k]);
        ++out;
      }
    const size_t removed = count_ - out;
    for (size_t k = out; k < count_; ++k) (*this)[k] = T();
    count_ = out;
    return removed;
  }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, count_); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, count_); }

 private:
  void Regrow(size_t atLeast) {
    size_t capacity = slots_.empty() ? 8 : slots_.size();
    while (capacity < atLeast) capacity *= 2;
    std::vector<T> grown(capacity);
    for (size_t k = 0; k < count_; ++k) grown[k] = std::move((*this)[k]);
    slots_.swap(grown);
    head_ = 0;
  }

  std::vector<T> slots_;  // a power of two in size
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace sky
