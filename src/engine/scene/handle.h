// Weak handles to scene objects and components: an `Id` (an index into one slot table plus a
// generation) typed by what it points at, checked against the table on every use.
// A handle whose target was destroyed reads as none; nothing ever dangles. The table is shared by
// every engine in the process so that a class-wide handle (a singleton's `instance`) outlives the
// engine that filled it and simply reads as none afterwards.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "engine/scene/id.h"

namespace sky {

// Anything a handle can point at. Scene objects and components derive from it.
class Handled {
 public:
  Handled();
  virtual ~Handled();
  Handled(const Handled&) = delete;
  Handled& operator=(const Handled&) = delete;

  uint32_t SlotIndex() const { return slot_; }
  uint32_t SlotGeneration() const { return generation_; }

 private:
  uint32_t slot_;
  uint32_t generation_;
};

namespace detail {

struct Slot {
  Handled* target = nullptr;
  uint32_t generation = 1;
  uint32_t nextFree = 0;
};

// Slot 0 is never used, so a zero handle is none.
std::vector<Slot>& Slots();

inline Handled* Resolve(uint32_t index, uint32_t generation) {
  if (index == 0) return nullptr;
  const Slot& s = Slots()[index];
  return s.generation == generation ? s.target : nullptr;
}

}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      id_ = {target->SlotIndex(), target->SlotGeneration()};
    }
  }
  Ref(T& target) : Ref(&target) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return static_cast<T*>(detail::Resolve(id_.index, id_.generation)); }
  // Reaching through a handle whose target is gone is a bug in the caller: debug builds stop
  // there rather than at some later null dereference. Test with Get() or bool first.
  T* operator->() const {
    T* target = Get();
    assert(target && "Ref: the target is gone or was never set");
    return target;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }

  // Two handles are equal when they point at the same live target, or are both none.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  void Reset() { id_ = {}; }

 private:
  Id<T> id_;
};

}  // namespace sky
