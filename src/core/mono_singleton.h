// Base of the scene-wide managers: the first live instance of T registers itself in the
// class-wide `instance`; any later copy warns and destroys its own scene object.
#pragma once

#include <string>

#include "core/logger.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"

namespace sky {

template <class T, class Base = Component>
class MonoSingleton : public Base {
 public:
  // A weak handle: reads as none once the registered object is destroyed, with its scene or not.
  static inline Ref<T> instance;

  // Registration. A deriving class that needs more on creation calls this first.
  void OnCreate() override {
    T* registered = instance.Get();
    if (registered && registered != Self()) {
      Logger::Log("Duplicate singleton found for " + registered->Object().Name() +
                      ". Destroying this: " + this->Object().Name(),
                  Logger::LogLevel::Warning, &this->Object());
      // Deferred by the engine: the duplicate keeps working until the frame ends.
      this->Destroy(this->Object());
      return;
    }
    instance = Ref<T>(Self());
  }

 protected:
  MonoSingleton() = default;

  bool IsStray() const { return instance.Get() != Self(); }

 private:
  T* Self() { return static_cast<T*>(this); }
  const T* Self() const { return static_cast<const T*>(this); }
};

}  // namespace sky
