#include "playtest/crowd_fight.h"

#include <algorithm>
#include <string>

#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/services/log.h"
#include "flow/game_manager.h"
#include "hud/canvas_manager.h"
#include "level/platform_controller.h"
#include "player/aim_line.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(CrowdFight);

void CrowdFight::Reflect(Fields& f) {
  f("allies", allies, Range(1, 100000));
  f("enemies", enemies, Range(1, 10000));
  f("menuSeconds", menuSeconds, NonNegative().Max(600));
  f("settleSeconds", settleSeconds, NonNegative().Max(600));
  f("giveUpSeconds", giveUpSeconds, NonNegative().Max(3600));
}

void CrowdFight::OnUpdate() {
  const double now = Time().Time();
  switch (phase_) {
    case Phase::Menu: {
      GameManager* game = GameManager::instance.Get();
      CanvasManager* canvas = CanvasManager::instance.Get();
      if (!game || !canvas || now - phaseStart_ < menuSeconds) return;
      // As the start button does: the level starts and the game panel replaces the menu.
      if (!game->isLevelActive) canvas->OnTapStart();
      phase_ = Phase::Settling;
      phaseStart_ = now;
      return;
    }
    case Phase::Settling:
      if (now - phaseStart_ >= settleSeconds) Fire();
      return;
    case Phase::Done:
      return;
  }
}

void CrowdFight::Fire() {
  PlayerController* player = PlayerController::instance.Get();
  PlatformController* platform = player ? player->GetActivePlatform() : nullptr;
  AimLine* aim = AimLine::instance.Get();
  DeployableAllyController* group = player ? player->deployableAlly.Get() : nullptr;
  const SceneObject* start = aim ? aim->startingPoint.Get() : nullptr;
  if (!platform || !group || !start) {
    // The cannon may be reloading: try again until it is clearly not coming.
    if (Time().Time() - phaseStart_ < settleSeconds + giveUpSeconds) return;
    Log().Warn("crowd: no platform, loaded group or aim line to fire with; nothing fired");
    phase_ = Phase::Done;
    return;
  }
  platform->startingEnemyCount = enemies;
  platform->ResetPlatform();
  const int32_t wanted = std::min(allies, group->maxAllies);
  while (group->HeadCount() < wanted) {
    const int32_t before = group->HeadCount();
    group->AddAlly();
    if (group->HeadCount() == before) break;  // the group takes no more
  }
  const int32_t fired = group->HeadCount();
  aim->AimEvent.Raise(start->Position(), platform->Object().Position(), aim->lineHeight);
  TraceLine("crowd", {{"allies", fired}, {"enemies", enemies}});
  Log().Info("crowd: fired " + std::to_string(fired) + " allies at " + std::to_string(enemies) +
             " enemies");
  firedFrame_ = Time().FrameCount();
  platform->PlatformClearedEvent.Subscribe(this, &CrowdFight::OnCleared);
  phase_ = Phase::Done;
}

void CrowdFight::OnCleared() {
  if (firedFrame_ < 0) return;  // once
  Log().Info("crowd: platform cleared " + std::to_string(Time().FrameCount() - firedFrame_) +
             " frames after the shot");
  firedFrame_ = -1;
}

}  // namespace sky
