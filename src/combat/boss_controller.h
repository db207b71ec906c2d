// A boss health counter: its bar faces the player and, once the player's final group has landed,
// drains toward the health it shows. The class-wide switch tells whether the boss may attack.
#pragma once

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"
#include "flow/play_switches.h"

namespace sky {

class Image;
class Text;

class BossController : public Component {
 public:
  // Survives scene loads; GameManager clears it on creation, the final landing sets it.
  static inline bool& bossCanAttack = PlaySwitches::bossCanAttack;
  // A full bar drains in 4 s.
  static constexpr float kBarDrainSpeed = 0.25f;

  Event<> BossDeathEvent{"BossController.BossDeathEvent"};

  // Tuning.
  Ref<SceneObject> hpBarCradle;
  Ref<Image> hpBar;
  Ref<Text> hpText;

  // Run time.
  int32_t maxHp = 0;
  int32_t currentHp = 0;
  bool active = false;  // false until the final group lands

  void Reflect(Fields& f) override;
  void OnStart() override;
  void OnUpdate() override;

  void Init(int32_t hp);
  // Back to waiting for the final landing, at the boss phase's enemy count.
  void ResetBoss();

 private:
  void OnFinalGroupLanded() { active = true; }
  void ShowCurrentHp();

  bool warnedNoPlayer_ = false;
};

}  // namespace sky
