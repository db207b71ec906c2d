#include "playtest/aim_showcase.h"

#include "engine/data/fields.h"
#include "flow/game_manager.h"
#include "player/aim_line.h"

namespace sky {

SKY_REGISTER_COMPONENT(AimShowcase);

void AimShowcase::Reflect(Fields& f) {
  f("aimLine", aimLine);
  f("aimCenter", aimCenter);
}

// On the first update rather than at the start: the aim line disables itself on its own start.
void AimShowcase::OnUpdate() {
  if (started_) return;
  started_ = true;
  if (GameManager* game = GameManager::instance.Get()) game->StartGame();
  if (aimLine && aimCenter) aimLine->Enable(*aimCenter);
}

}  // namespace sky
