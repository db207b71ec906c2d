// The live members of one kind (enabled renderers, colliders, updating components): a dense
// array for the per-frame walk, with each member's position stored beside it so removal is
// O(1). Members removed during a walk are only blanked and leave when the walk ends, so a walk
// never skips or repeats anyone; members added during a walk wait for the next one.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sky {

template <class T>
class LiveList {
 public:
  explicit LiveList(size_t capacity = 0) {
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
    if (walking_ > 0) {
      items_[at] = nullptr;
      indices_[at] = nullptr;
      blanks_ = true;
      return;
    }
    SwapOut(at);
  }

  size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  // Members in no promised order; during a walk a removed member reads null.
  T* operator[](size_t i) const { return items_[i]; }
  std::span<T* const> Items() const { return items_; }

  // Calls `visit(T&)` for every member present when the walk starts and still present when
  // its turn comes. Walks may nest.
  template <class Visit>
  void ForEach(Visit&& visit) {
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
  // Blanks go from the back down, so every member swapped into a hole is a live one.
  void Sweep() {
    blanks_ = false;
    for (size_t i = items_.size(); i-- > 0;)
      if (!items_[i]) SwapOut(i);
  }

  std::vector<T*> items_;
  std::vector<int*> indices_;
  int walking_ = 0;
  bool blanks_ = false;
};

}  // namespace sky
