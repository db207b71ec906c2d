#include "playtest/group_showcase.h"

#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"
#include "player/deployable_ally_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(GroupShowcase);

void GroupShowcase::Reflect(Fields& f) {
  f("groupPrefab", groupPrefab);
  f("cannonPoint", cannonPoint);
  f("target", target);
  f("height", height, Range(-100, 100));
  f("fireAt", fireAt, NonNegative().Max(3600));
}

void GroupShowcase::OnStart() {
  const SceneObject* prototype = groupPrefab.Prototype();
  SceneObject* point = cannonPoint.Get();
  if (!prototype || !point) return;
  SceneObject& group = GetWorld().Instantiate(*prototype, point);
  group.SetLocalPosition(Vec3(0));
  group.SetLocalRotation(Quat(1, 0, 0, 0));
  loaded_ = group.GetComponent<DeployableAllyController>();
}

void GroupShowcase::OnUpdate() {
  if (fired_ || Time().Time() < fireAt) return;
  DeployableAllyController* group = loaded_.Get();
  const SceneObject* aim = target.Get();
  if (!group || !aim) return;
  fired_ = true;
  group->Shoot(group->Object().Position(), aim->Position(), height);
}

}  // namespace sky
