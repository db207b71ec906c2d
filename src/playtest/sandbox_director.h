// Puts the engine through its paces in the sandbox scene: figures run at their opponents and
// fight, the aim line sweeps its arc onto the landing marker, rotors spin and hit bursts fly.
// A developer's showcase, not part of a level.
#pragma once

#include <array>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"

namespace sky {

class LineRenderer;
class ParticleEffect;
class Text;

class SandboxDirector : public Component {
 public:
  std::vector<Ref<SceneObject>> allies;
  std::vector<Ref<SceneObject>> enemies;
  Ref<LineRenderer> aimLine;
  Ref<SceneObject> cannon;
  Ref<SceneObject> marker;
  Ref<ParticleEffect> burst;
  Ref<SceneObject> helicopter;  // its rotors are built on creation, so they are found by name
  Ref<Text> status;
  float cycleSeconds = 6;  // run in, fight, run back

  void Reflect(Fields& f) override;
  void OnStart() override;
  void OnUpdate() override;

  // Bound to the sandbox's button.
  void Burst();

 private:
  struct Fighter {
    Vec3 home;
    int phase = -1;
    float nextStrike = 0;
  };
  void Drive(SceneObject& figure, SceneObject* opponent, Fighter& state, float offset,
             bool charges);
  void DrawAim();

  std::vector<Fighter> allyState_;
  std::vector<Fighter> enemyState_;
  std::array<Vec3, 24> arc_{};
  Ref<SceneObject> mainRotor_;
  Ref<SceneObject> tailRotor_;
  float nextBurst_ = 1;
  int bursts_ = 0;
};

}  // namespace sky
