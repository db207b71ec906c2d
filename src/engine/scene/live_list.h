// The live members of one kind (enabled renderers, colliders, updating components): a dense
// array for the per-frame walk, with each member's position stored beside it so removal is
// O(1). Members removed during a walk are only blanked and leave when the walk ends, so a walk
// never skips or repeats anyone; members added during a walk wait for the next one.
//
// By default a removal moves the last member into the hole, so the order is not kept. Lists whose
// order is observable (components update in the order they came alive) keep it instead: removals
// blank their place and the blanks are closed up in one pass before the next walk.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sky {

enum class LiveOrder { Any, Kept };

template <class T>
class LiveList {
 public:
  explicit LiveList(size_t capacity = 0, LiveOrder order = LiveOrder::Any) : order_(order) {
    items_.reserve(capacity);
    indices_.reserve(capacity);
  }
  LiveList(const LiveList&) = delete;
  LiveList& operator=(const LiveList&) = delete;

  // `index` lives in the member and reads -1 while it is not in this list.
  void Add(T* item, int& index) {
    if (index >= 0) return;
    index = static_cast<int>(items_.size());
    items_.push_back(item);
    indices_.push_back(&index);
  }
  void Remove(int& index) {
    if (index < 0) return;
    const size_t at = static_cast<size_t>(index);
    index = -1;
    if (walking_ > 0 || order_ == LiveOrder::Kept) {
      items_[at] = nullptr;
      indices_[at] = nullptr;
      blanks_ = true;
      return;
    }
    SwapOut(at);
  }

  size_t Size() const { return items_.size(); }
  // Members in no promised order unless kept; a removed member may read null until the next walk
  // (during a walk, or in a list that keeps its order).
  std::span<T* const> Items() const { return items_; }

  // Calls `visit(T&)` for every member present when the walk starts and still present when
  // its turn comes. Walks may nest.
  template <class Visit>
  void ForEach(Visit&& visit) {
    if (walking_ == 0 && blanks_) Sweep();
    ++walking_;
    const size_t count = items_.size();
    for (size_t i = 0; i < count; ++i)
      if (T* item = items_[i]) visit(*item);
    if (--walking_ == 0 && blanks_) Sweep();
  }

 private:
  void SwapOut(size_t at) {
    if (at + 1 != items_.size()) {
      items_[at] = items_.back();
      indices_[at] = indices_.back();
      *indices_[at] = static_cast<int>(at);
    }
    items_.pop_back();
    indices_.pop_back();
  }
  void Sweep() {
    blanks_ = false;
    if (order_ == LiveOrder::Kept) {
      size_t out = 0;
      for (size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i]) continue;
        items_[out] = items_[i];
        indices_[out] = indices_[i];
        *indices_[out] = static_cast<int>(out);
        ++out;
      }
      items_.resize(out);
      indices_.resize(out);
      return;
    }
    // Blanks go from the back down, so every member swapped into a hole is a live one.
    for (size_t i = items_.size(); i-- > 0;)
      if (!items_[i]) SwapOut(i);
  }

  std::vector<T*> items_;
  std::vector<int*> indices_;
  LiveOrder order_;
  int walking_ = 0;
  bool blanks_ = false;
};

}  // namespace sky
