#include "combat/health_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "level/player_view.h"

namespace sky {

std::string FormatHealth(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

float HealthShare(float health, int32_t maxHp) {
  if (maxHp <= 0) return 0;
  return std::clamp(health / static_cast<float>(maxHp), 0.0f, 1.0f);
}

void DrainBar(Image* bar, float target, float maxStep) {
  if (!bar || !std::isfinite(target)) return;
  const float delta = target - bar->fillAmount;
  // Landing exactly on the target stops the fill swinging around it: with a step of 0.1 and a
  // target of 0.4, 0.55 goes to 0.45, then 0.4.
  if (std::fabs(delta) <= maxStep)
    bar->fillAmount = target;
  else
    bar->fillAmount += delta > 0 ? maxStep : -maxStep;
}

bool FacePlayer(SceneObject* cradle) {
  const PlayerView* player = PlayerView::Find();
  if (!player) return false;
  if (cradle) cradle->LookAt(player->Object().Position());
  return true;
}

}  // namespace sky
