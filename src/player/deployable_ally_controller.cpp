#include "player/deployable_ally_controller.h"

#include "core/standard_poolable.h"
#include "level/platform_controller.h"
#include "platform/data/field_limits.h"
#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(DeployableAllyController);

void DeployableAllyController::Reflect(Fields& f) {
  f("travelTime", travelTime, Positive().Max(60));
  f("curve", curve);
  f("cannonAlly", cannonAlly);
  f("flyingAllyRecipe", flyingAllyRecipe);
  f("standingAllyRecipe", standingAllyRecipe);
  f("allyCounterRecipe", allyCounterRecipe);
  f("mutantList", mutantList);
  f("maxAllies", maxAllies, Range(1, 10000));
}

void DeployableAllyController::OnCreate() {}

void DeployableAllyController::OnTriggerEnter(Collider&) {}

void DeployableAllyController::Shoot(Vec3, Vec3, float) {}

void DeployableAllyController::SortAllies() {}

void DeployableAllyController::ChangeMesh(int32_t) {}

void DeployableAllyController::AddAlly() {}

void DeployableAllyController::RemoveAlly() {}

void DeployableAllyController::RemoveAllAllies() {}

void DeployableAllyController::CleanUp() {}

}  // namespace sky
