#include "level/enemy_controller.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(EnemyController);

void EnemyController::Reflect(Fields&) {}

}  // namespace sky
