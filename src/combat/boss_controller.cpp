#include "combat/boss_controller.h"

#include <string>

#include "combat/health_display.h"
#include "core/logger.h"
#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "level/level_manager.h"
#include "level/player_view.h"

namespace sky {

SKY_REGISTER_COMPONENT(BossController);

void BossController::Reflect(Fields& f) {
  f("hpBarCradle", hpBarCradle);
  f("hpBar", hpBar);
  f("hpText", hpText);
  // Run-time state, listed so the scene dump shows where a fight stands.
  f("maxHp", maxHp, Range(0, 100000000));
  f("currentHp", currentHp, Range(0, 100000000));
  f("active", active);
}

void BossController::Init(int32_t hp) {
  maxHp = hp;
  currentHp = hp;
}

void BossController::OnStart() {
  if (PlayerView* player = PlayerView::Find())
    player->FinalGroupLandedEvent.Subscribe(this, &BossController::OnFinalGroupLanded);
  else
    Logger::Log("BossController on " + Name() + ": no PlayerController; the bar never becomes live",
                Logger::LogLevel::Warning, &Object());
  if (Image* bar = hpBar.Get()) bar->fillAmount = 1;
}

void BossController::OnUpdate() {
  if (!FacePlayer(hpBarCradle.Get()) && !warnedNoPlayer_) {
    warnedNoPlayer_ = true;
    Logger::Log(
        "BossController on " + Name() + ": no PlayerController; the health bar does not turn",
        Logger::LogLevel::Warning, &Object());
  }
  ShowCurrentHp();
  // Until the landing, a change of currentHp shows in the label alone. Afterwards the bar catches
  // up at a quarter of its length a second: a drop from 100 to 50 out of 100 takes two seconds.
  if (active)
    DrainBar(hpBar.Get(), HealthShare(static_cast<float>(currentHp), maxHp),
             kBarDrainSpeed * Time().DeltaTime());
}

void BossController::ResetBoss() {
  active = false;
  // Only currentHp is taken from the level; the bar is still measured against the maxHp of the
  // last Init.
  if (const LevelManager* level = Object().GetComponentInParent<LevelManager>())
    currentHp = level->bossPhase.enemyCount;
  else
    Logger::Log("BossController on " + Name() + ": no LevelManager above it; its health stays",
                Logger::LogLevel::Warning, &Object());
  if (Image* bar = hpBar.Get()) bar->fillAmount = 1;
  ShowCurrentHp();
}

void BossController::ShowCurrentHp() {
  if (Text* text = hpText.Get()) text->text = std::to_string(currentHp);
}

}  // namespace sky
