// Event<Args...>: a list of subscribers, each a (component, method) pair or a small callable bound
// to an owner component. Subscribing appends, unsubscribing removes that pair (or the subscription
// a token names), raising calls them in subscription order over the list as it stood when the
// raise began, so a handler may subscribe or unsubscribe anything while it runs. A subscriber
// whose component has been destroyed is skipped, never called through a dangling pointer. Raising
// never allocates: subscribers are stored inline, and a raise copies one entry at a time.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/fwd.h"
#include "engine/scene/handle.h"

namespace sky {

namespace detail {
// Where raises of named events are reported (the trace); none by default.
using EventTracer = void (*)(std::string_view name);
inline EventTracer& EventTraceHook() {
  static EventTracer hook = nullptr;
  return hook;
}

// Subscriptions of every event are numbered from one counter, so a token names exactly one
// subscription in the process and another event's token matches nothing.
inline uint64_t& EventClock() {
  static uint64_t clock = 0;
  return clock;
}

// A bound value as the entry keeps it: components weakly, so a gone one can be noticed.
template <class B>
struct BoundSlot {
  static_assert(!std::is_reference_v<B>,
                "bind a component by pointer or reference, other values by value: a bound "
                "reference would outlive what it names");
  using Stored = B;
  static Stored Keep(B b) { return b; }
  static bool Alive(const Stored&) { return true; }
  static B Take(const Stored& s) { return s; }
};
template <class T>
requires std::is_base_of_v<Handled, T>
struct BoundSlot<T*> {
  using Stored = Ref<T>;
  static Stored Keep(T* t) { return Ref<T>(t); }
  static bool Alive(const Stored& s) { return static_cast<bool>(s); }
  static T* Take(const Stored& s) { return s.Get(); }
};
template <class T>
requires std::is_base_of_v<Handled, T>
struct BoundSlot<T&> {
  using Stored = Ref<T>;
  static Stored Keep(T& t) { return Ref<T>(&t); }
  static bool Alive(const Stored& s) { return static_cast<bool>(s); }
  static T& Take(const Stored& s) { return *s.Get(); }
};
}  // namespace detail

struct EventSubscriptionTag;
// Names one subscription, for unsubscribing it; a default token names none. A subscription is
// named by the process-wide stamp it was added at: the stamp's low half is the index and each
// wrap of it a new generation, so a used token never names a later subscription of any event.
using EventToken = Id<EventSubscriptionTag>;

namespace detail {
inline EventToken TokenOfStamp(uint64_t stamp) {
  return {static_cast<uint32_t>(stamp), static_cast<uint32_t>(stamp >> 32) + 1};
}
inline uint64_t StampOfToken(EventToken token) {
  return (static_cast<uint64_t>(token.generation - 1) << 32) | token.index;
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

  template <class C, std::derived_from<C> T>
  EventToken Subscribe(T* target, void (C::*method)(Args...)) {
    if (!target) return {};
    return Add(MakeEntry<C>(target, method));
  }

  // `method` on `target` with `bound` before the event's own arguments: a platform's
  // OnEnemyDeath(enemy) on that enemy's event. A bound component (by pointer or reference) is
  // held weakly like the target; the subscription is skipped once either is gone. Removed
  // through its token only.
  template <class C, std::derived_from<C> T, class B>
  EventToken Subscribe(T* target, void (C::*method)(B, Args...), std::type_identity_t<B> bound) {
    if (!target) return {};
    using M = void (C::*)(B, Args...);
    using Slot = detail::BoundSlot<B>;
    struct Call {
      M method;
      typename Slot::Stored bound;
    };
    static_assert(std::is_base_of_v<Handled, C>, "subscribers are components");
    return AddBound<C>(target, Call{method, Slot::Keep(bound)},
                       [](C& owner, const Call& call, Args&... a) {
                         if (Slot::Alive(call.bound))
                           (owner.*call.method)(Slot::Take(call.bound), a...);
                       });
  }

  // A callable run while `owner` lives, as `handler(args...)`. It is copied bitwise and never
  // destroyed, so it may capture handles, numbers and pointers to what outlives the event, but
  // nothing that owns memory.
  template <class F>
  EventToken Bind(const Handled* owner, F handler) {
    static_assert(std::is_invocable_v<const F&, Args&...>,
                  "the handler takes the event's arguments");
    if (!owner) return {};
    return AddBound<Handled>(owner, handler, [](Handled&, const F& f, Args&... a) { f(a...); });
  }

  template <class T, class C>
  requires std::is_base_of_v<C, T>
  void Unsubscribe(T* target, void (C::*method)(Args...)) {
    if (!target) return;
    const Entry key = MakeEntry<C>(target, method);
    // The latest matching subscription goes, as a repeated subscribe stacks.
    for (size_t i = entries_.size(); i-- > 0;) {
      if (entries_[i].removedAt == 0 && entries_[i].Same(key)) {
        Remove(i);
        return;
      }
    }
  }

  // Removes the subscription `token` names; a token already used, or of another event, does
  // nothing.
  void Unsubscribe(EventToken token) {
    if (!token) return;
    const uint64_t stamp = detail::StampOfToken(token);
    // Entries stay in the order they were added: hundreds of subscribers leaving one raise each
    // find their own without a walk over the others.
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), stamp,
                                     [](const Entry& e, uint64_t at) { return e.addedAt < at; });
    if (it != entries_.end() && it->addedAt == stamp && it->removedAt == 0)
      Remove(static_cast<size_t>(it - entries_.begin()));
  }

  void Raise(Args... args) {
    if (name_ && detail::EventTraceHook()) detail::EventTraceHook()(name_);
    if (entries_.empty()) return;
    const uint64_t startedAt = detail::EventClock();
    const size_t count = entries_.size();
    ++raising_;
    for (size_t i = 0; i < count; ++i) {
      // Copy: a handler's subscribe may reallocate the list.
      const Entry e = entries_[i];
      if (e.addedAt > startedAt) continue;
      if (e.removedAt != 0 && e.removedAt <= startedAt) continue;
      Handled* target = detail::Resolve(e.slot, e.generation);
      if (target) e.invoke(target, e.payload, args...);
    }
    if (--raising_ == 0) Compact();
  }

  // Room for `subscribers` without growing: for an event that many join during play.
  void Reserve(size_t subscribers) { entries_.reserve(subscribers); }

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
        if (e.removedAt == 0) e.removedAt = ++detail::EventClock();
    }
  }

 private:
  // Room for a member pointer and a bound handle, or a lambda capturing a few of them.
  using Payload = unsigned char[4 * sizeof(void*)];
  struct Entry {
    uint32_t slot = 0, generation = 0;  // the target or owner: skipped once it is gone
    alignas(void*) Payload payload{};
    void (*invoke)(Handled*, const Payload&, Args&...) = nullptr;
    uint64_t addedAt = 0, removedAt = 0;
    bool Same(const Entry& o) const {
      return slot == o.slot && generation == o.generation && invoke == o.invoke &&
             std::memcmp(payload, o.payload, sizeof(Payload)) == 0;
    }
  };

  template <class T>
  static Entry MakeEntry(T* target, void (T::*method)(Args...)) {
    using M = void (T::*)(Args...);
    static_assert(sizeof(M) <= sizeof(Payload), "member pointer too large");
    static_assert(std::is_base_of_v<Handled, T>, "subscribers are components");
    Entry e;
    const Handled* h = target;
    e.slot = h->SlotIndex();
    e.generation = h->SlotGeneration();
    std::memcpy(e.payload, &method, sizeof(M));
    e.invoke = [](Handled* t, const Payload& bytes, Args&... a) {
      M m;
      std::memcpy(&m, bytes, sizeof(M));
      (static_cast<T*>(t)->*m)(a...);
    };
    return e;
  }

  // `Call` is a captureless lambda, run as call(owner, data, args...) by the entry's invoke.
  template <class Owner, class D, class Call>
  EventToken AddBound(const Handled* owner, const D& data, Call) {
    static_assert(sizeof(D) <= sizeof(Payload), "bound callable too large to keep inline");
    static_assert(alignof(D) <= alignof(void*), "bound callable aligned beyond a pointer");
    static_assert(std::is_trivially_copyable_v<D> && std::is_trivially_destructible_v<D>,
                  "a bound callable is copied bitwise: capture handles and values only");
    static_assert(std::is_empty_v<Call>, "the invoker captures nothing");
    Entry e;
    e.slot = owner->SlotIndex();
    e.generation = owner->SlotGeneration();
    ::new (static_cast<void*>(e.payload)) D(data);
    e.invoke = [](Handled* t, const Payload& bytes, Args&... a) {
      Call{}(*static_cast<Owner*>(t), *std::launder(reinterpret_cast<const D*>(bytes)), a...);
    };
    return Add(e);
  }

  EventToken Add(Entry e) {
    e.addedAt = ++detail::EventClock();
    entries_.push_back(e);
    return detail::TokenOfStamp(e.addedAt);
  }

  void Remove(size_t i) {
    entries_[i].removedAt = ++detail::EventClock();
    if (raising_ == 0) Compact();
  }

  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.removedAt != 0; });
  }

  const char* name_ = nullptr;
  std::vector<Entry> entries_;
  int raising_ = 0;
};

}  // namespace sky
