// Fires ally groups the way the player controller does, so a small data folder can show a group
// in flight through gates and its landing in a screenshot: a clone of the group template is
// loaded at the cannon point at the start and shot at the target after `fireAt` seconds. A
// developer's showcase, not part of a level.
#pragma once

#include "engine/data/template_ref.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace sky {

class DeployableAllyController;

class GroupShowcase : public Component {
 public:
  TypedTemplateRef<DeployableAllyController> groupPrefab;
  Ref<SceneObject> cannonPoint;  // where the group is loaded and fired from
  Ref<SceneObject> target;       // the aim point
  float height = 0;              // arc height of the shot
  float fireAt = 0;              // seconds since the start

  void Reflect(Fields& f) override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  Ref<DeployableAllyController> loaded_;
  bool fired_ = false;
};

}  // namespace sky
