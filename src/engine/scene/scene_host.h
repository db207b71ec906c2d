// What a scene asks of the engine around it: a component's methods by name (the data layer
// lists them) and a word when a scheduled call runs or cannot. A bare scene, as in the scene's
// own tests, has no host: it finds no methods and reports nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/fwd.h"

namespace sky {

class SceneHost {
 public:
  virtual ~SceneHost() = default;
  virtual std::function<void(Component&)> FindMethod(Component& target, std::string_view name) = 0;
  virtual void InvokeRan(const Component& /*target*/, std::string_view /*method*/) {}
  virtual void Warn(const std::string& /*line*/) {}
};

}  // namespace sky
