// The live members of one kind (enabled renderers, colliders, updating components): a dense
// array for the per-frame walk, with each member's position stored beside it so removal is
// O(1). Members removed during a walk are only blanked and leave when the walk ends, so a walk
// never skips or repeats anyone; members added during a walk wait for the next one.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace sky {

template <class T>
class LiveList {
 public:
  explicit LiveList(size_t capacity = 0) { items_.reserve(capacity); }
  LiveList(const LiveList&) = delete;
  LiveList& operator=(const LiveList&) = delete;

  // `index` lives in the member and reads -1 while it is not in this list.
  void Add(T* item, int& index) {
    if (index >= 0) return;
    index = static_cast<int>(items_.size());
    items_.push_back({item, &index});
  }
  void Remove(int& index) {
    if (index < 0) return;
    const size_t at = static_cast<size_t>(index);
    index = -1;
    if (walking_ > 0) {
      items_[at] = {};
      blanks_ = true;
      return;
    }
    SwapOut(at);
  }
  bool Contains(const int& index) const { return index >= 0; }

  size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  // Members in order; during a walk a removed member reads null.
  T* operator[](size_t i) const { return items_[i].item; }

  // Calls `visit(T&)` for every member present when the walk starts and still present when
  // its turn comes. Walks may nest.
  template <class Visit>
  void ForEach(Visit&& visit) {
    ++walking_;
    const size_t count = items_.size();
    for (size_t i = 0; i < count; ++i)
      if (T* item = items_[i].item) visit(*item);
    if (--walking_ == 0 && blanks_) Sweep();
  }

  void Clear() {
    assert(walking_ == 0);
    for (Entry& e : items_)
      if (e.index) *e.index = -1;
    items_.clear();
  }

 private:
  struct Entry {
    T* item = nullptr;
    int* index = nullptr;
  };

  void SwapOut(size_t at) {
    if (at + 1 != items_.size()) {
      items_[at] = items_.back();
      *items_[at].index = static_cast<int>(at);
    }
    items_.pop_back();
  }
  void Sweep() {
    blanks_ = false;
    for (size_t i = items_.size(); i-- > 0;)
      if (!items_[i].item) SwapOut(i);
  }

  std::vector<Entry> items_;
  int walking_ = 0;
  bool blanks_ = false;
};

}  // namespace sky
