#include "level/enemy_count_controller.h"

#include <string>

#include "engine/data/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/world_text.h"
#include "level/player_view.h"

namespace sky {

const WorldText* EnemyCountController::ShownText() const {
  const WorldText* label = text.Get();
  return label && label->Enabled() && label->Object().ActiveInHierarchy() ? label : nullptr;
}

SKY_REGISTER_COMPONENT(EnemyCountController);

void EnemyCountController::Reflect(Fields& f) {
  f("text", text);
}

void EnemyCountController::OnUpdate() {
  WorldText* label = text.Get();
  const PlayerView* player = PlayerView::Find();
  if (!label || !player) return;
  label->Object().LookAt(player->Object().Position());
}

void EnemyCountController::UpdateEnemyCount(int32_t count) {
  if (WorldText* label = text.Get()) label->text = std::to_string(count);
}

}  // namespace sky
