#include "hud/ammo_canvas_controller.h"

#include <string>

#include "engine/data/fields.h"
#include "engine/ui/text.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(AmmoCanvasController);

void AmmoCanvasController::Reflect(Fields& f) {
  f("text", text);
}

void AmmoCanvasController::OnStart() {
  PlayerController* player = PlayerController::instance.Get();
  if (!player) return;
  UpdateCounter(player->currentAmmo);
  player->AmmoChangedEvent.Subscribe(this, &AmmoCanvasController::UpdateCounter);
}

void AmmoCanvasController::UpdateCounter(int count) {
  if (Text* label = text.Get()) label->text = std::to_string(count);
}

}  // namespace sky
