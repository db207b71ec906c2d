// Event<Args...>: a list of (component, method) subscribers. Subscribing appends, unsubscribing
// removes that pair, raising calls them in subscription order over the list as it stood when the
// raise began, so a handler may subscribe or unsubscribe anything while it runs. A subscriber
// whose component has been destroyed is skipped, never called through a dangling pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/handle.h"

namespace sky {

class Component;

namespace detail {
// Where raises of named events are reported (the trace); none by default.
using EventTracer = void (*)(std::string_view name);
inline EventTracer& EventTraceHook() {
  static EventTracer hook = nullptr;
  return hook;
}
}  // namespace detail

template <class... Args>
class Event {
 public:
  Event() = default;
  // A named event shows in the trace each time it is raised, e.g. "GameManager.LevelStartedEvent".
  explicit Event(const char* name) : name_(name) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  template <class T, class C>
  requires std::is_base_of_v<C, T>
  void Subscribe(T* target, void (C::*method)(Args...)) {
    if (!target) return;
    Entry e = MakeEntry<C>(target, method);
    e.addedAt = ++clock_;
    entries_.push_back(e);
  }

  template <class T, class C>
  requires std::is_base_of_v<C, T>
  void Unsubscribe(T* target, void (C::*method)(Args...)) {
    if (!target) return;
    const Entry key = MakeEntry<C>(target, method);
    // The latest matching subscription goes, as a repeated subscribe stacks.
    for (size_t i = entries_.size(); i-- > 0;) {
      Entry& e = entries_[i];
      if (e.removedAt == 0 && e.Same(key)) {
        e.removedAt = ++clock_;
        if (raising_ == 0) Compact();
        return;
      }
    }
  }

  void Raise(Args... args) {
    if (name_ && detail::EventTraceHook()) detail::EventTraceHook()(name_);
    if (entries_.empty()) return;
    const uint64_t startedAt = clock_;
    const size_t count = entries_.size();
    ++raising_;
    for (size_t i = 0; i < count; ++i) {
      // Copy: a handler's subscribe may reallocate the list.
      const Entry e = entries_[i];
      if (e.addedAt > startedAt) continue;
      if (e.removedAt != 0 && e.removedAt <= startedAt) continue;
      Handled* target = detail::Resolve(e.slot, e.generation);
      if (target) e.invoke(target, e.method, args...);
    }
    if (--raising_ == 0) Compact();
  }

  size_t SubscriberCount() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += e.removedAt == 0 ? 1 : 0;
    return n;
  }
  void Clear() {
    if (raising_ == 0) {
      entries_.clear();
    } else {
      for (Entry& e : entries_)
        if (e.removedAt == 0) e.removedAt = ++clock_;
    }
  }

 private:
  using MethodBytes = unsigned char[2 * sizeof(void*)];
  struct Entry {
    uint32_t slot = 0, generation = 0;
    alignas(void*) MethodBytes method{};
    void (*invoke)(Handled*, const MethodBytes&, Args&...) = nullptr;
    uint64_t addedAt = 0, removedAt = 0;
    bool Same(const Entry& o) const {
      return slot == o.slot && generation == o.generation && invoke == o.invoke &&
             std::memcmp(method, o.method, sizeof(MethodBytes)) == 0;
    }
  };

  template <class T>
  static Entry MakeEntry(T* target, void (T::*method)(Args...)) {
    using M = void (T::*)(Args...);
    static_assert(sizeof(M) <= sizeof(MethodBytes), "member pointer too large");
    static_assert(std::is_base_of_v<Handled, T>, "subscribers are components");
    Entry e;
    const Handled* h = target;
    e.slot = h->SlotIndex();
    e.generation = h->SlotGeneration();
    std::memcpy(e.method, &method, sizeof(M));
    e.invoke = [](Handled* t, const MethodBytes& bytes, Args&... a) {
      M m;
      std::memcpy(&m, bytes, sizeof(M));
      (static_cast<T*>(t)->*m)(a...);
    };
    return e;
  }

  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.removedAt != 0; });
  }

  const char* name_ = nullptr;
  std::vector<Entry> entries_;
  uint64_t clock_ = 0;
  int raising_ = 0;
};

}  // namespace sky
