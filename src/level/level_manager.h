// The stage's level: its theme, its regular phases and its boss phase, and the platform template.
// On its first frame it lays the level out as a chain of platforms, one per phase with the boss
// platform last, and tells the progress bar how many there are. A scene singleton: the platforms
// and the boss read the boss phase through it.
#pragma once

#include <vector>

#include "core/mono_singleton.h"
#include "engine/data/checked_placement.h"
#include "engine/data/checked_values.h"
#include "engine/data/template_ref.h"
#include "level/gate_controller.h"
#include "level/level_phase.h"
#include "level/platform_controller.h"

namespace sky {

class LevelManager : public MonoSingleton<LevelManager>,
                     public CheckedValues,
                     public CheckedPlacement {
 public:
  using Phase = LevelPhase;

  // Platform i stands this far along +z and along -x from the world origin, times i.
  static constexpr float kPlatformStepForward = 125;
  static constexpr float kPlatformStepLeft = 50;

  PlatformController::Theme levelTheme = PlatformController::Theme::Forest;
  std::vector<Phase> phases;  // the regular phases in the order of play
  Phase bossPhase;
  GateController::BaseGateSize baseGateSize;
  TypedTemplateRef<PlatformController> platformPrefab;

  // Built on the first frame: one per phase, then the boss platform.
  std::vector<Ref<PlatformController>> levelPlatforms;
  // The platforms were laid out; gives their count.
  Event<int32_t> LaidOutEvent{"LevelManager.LaidOutEvent"};
  // A platform was cleared (after its own cleared handlers ran) or rebuilt for a retry: play on
  // it has settled, and the HUD shows its game panel again.
  Event<> PlatformSettledEvent{"LevelManager.PlatformSettledEvent"};

  void Reflect(Fields& f) override;
  // Data faults: no regular phase, no platform template.
  void Validate(Problems& problems) const override;
  void DeclareNeeds(Needs& needs) const override;
  void OnStart() override;

 private:
  void LayOut();
};

}  // namespace sky
