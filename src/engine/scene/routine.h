// Routines: C++20 coroutines that a component runs across frames.
//   Routine Open() { co_await Seconds(1); co_await NextFrame(); co_await helo->OpenDoor(); }
// The engine owns every coroutine frame and destroys it exactly once; it never resumes a routine
// whose component is gone. Routines take their parameters by value: references dangle after the
// first suspension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/scene/coroutine.h"
#include "engine/scene/id.h"

namespace sky {

struct RoutineTag;
// Names a started routine by its slot in the scene and that slot's generation, so asking about it
// costs one lookup; it reads as finished once the routine ended or was stopped, even after the
// slot holds another routine. The default handle names none.
using RoutineHandle = Id<RoutineTag>;

// What a routine waits for before its next step. Components return these (a door's movement).
class Wait {
 public:
  enum class Kind { NextFrame, Seconds, Until, Routine };

  static Wait ForNextFrame() { return Wait(Kind::NextFrame); }
  static Wait ForSeconds(float seconds) {
    Wait w(Kind::Seconds);
    w.seconds_ = seconds;
    return w;
  }
  static Wait ForCondition(std::function<bool()> done) {
    Wait w(Kind::Until);
    w.until_ = std::move(done);
    return w;
  }
  static Wait ForRoutine(RoutineHandle routine) {
    Wait w(Kind::Routine);
    w.routine_ = routine;
    return w;
  }

  Kind GetKind() const { return kind_; }
  float SecondsToWait() const { return seconds_; }
  const std::function<bool()>& Condition() const { return until_; }
  RoutineHandle RoutineToWait() const { return routine_; }

  // Awaitable: the running routine's promise takes this wait over.
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(coro::coroutine_handle<Promise> h) {
    h.promise().wait = std::move(*this);
  }
  void await_resume() const noexcept {}

 private:
  explicit Wait(Kind kind) : kind_(kind) {}
  Kind kind_;
  float seconds_ = 0;
  std::function<bool()> until_;
  RoutineHandle routine_;
};

inline Wait Seconds(float seconds) {
  return Wait::ForSeconds(seconds);
}
inline Wait NextFrame() {
  return Wait::ForNextFrame();
}
inline Wait Until(std::function<bool()> done) {
  return Wait::ForCondition(std::move(done));
}

class Routine {
 public:
  struct promise_type {
    Wait wait = Wait::ForNextFrame();
    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // Game logic throws nothing; an escaping exception is a programming error.
    void unhandled_exception() noexcept { std::terminate(); }
    // Frames are kept when they end and handed to the next routine of their size, so a warm
    // game starts routines (a death, a door, a fly) without the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Gives the frame to the scheduler, which destroys it from then on.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace sky
