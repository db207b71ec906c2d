// Where the scenes of a build come from: the data layer's build list in the game, a hand-made
// list in tests. The scene manager asks for one by index and builds it into the live scene.
#pragma once

#include <memory>
#include <string>

#include "engine/fwd.h"

namespace sky {

// A scene read and checked completely, ready to be built without failing.
class PreparedScene {
 public:
  virtual ~PreparedScene() = default;
  virtual void Build(Scene& scene) = 0;
};

class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual int SceneCount() const = 0;
  virtual std::string SceneName(int index) const = 0;
  // Null with `error` filled when the scene cannot be entered.
  virtual std::unique_ptr<PreparedScene> Prepare(int index, std::string& error) = 0;
};

}  // namespace sky
