// A headless UI world with a game manager and one canvas, for the heads-up display's widgets.
#pragma once

#include "flow/game_manager.h"
#include "support/ui_test_world.h"

namespace sky::test {

class HudTestWorld : public UiTestWorld {
 public:
  explicit HudTestWorld(const WorldOptions& options = {}) : UiTestWorld(options) {
    Scene::CreationBatch batch(world.Scene());
    game = &world.Scene().CreateObject("GameManager").AddComponent<GameManager>();
    canvas = &MakeCanvas();
  }

  // A UI object under the canvas; creation notifications run when the enclosing batch closes.
  SceneObject& Widget(const char* name) { return world.Scene().CreateObject(name, canvas); }

  void StepSeconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) Step();
  }

  GameManager* game = nullptr;
  SceneObject* canvas = nullptr;
};

}  // namespace sky::test
