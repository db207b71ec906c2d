#include "level/enemy_count_controller.h"

#include "platform/data/fields.h"
#include "platform/ui/world_text.h"

namespace sky {

SKY_REGISTER_COMPONENT(EnemyCountController);

void EnemyCountController::Reflect(Fields& f) {
  f("text", text);
}

void EnemyCountController::OnUpdate() {}

void EnemyCountController::UpdateEnemyCount(int32_t) {}

}  // namespace sky
