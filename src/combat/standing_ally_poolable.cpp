#include "combat/standing_ally_poolable.h"

#include "platform/data/fields.h"
#include "platform/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(StandingAllyPoolable);

void StandingAllyPoolable::Reflect(Fields& f) {
  StandardPoolable::Reflect(f);
  f("mutantList", mutantList);
}

void StandingAllyPoolable::OnPoolLeave() {}

void StandingAllyPoolable::OnPoolReturn() {}

void StandingAllyPoolable::Regdol(Vec3) {}

void StandingAllyPoolable::GetCollided(EnemyController&) {}

void StandingAllyPoolable::GetSpiked() {
  // The standing ally's own behaviour (hand back its enemy, return to the pool) fills this.
}

void StandingAllyPoolable::ChangeMesh(int32_t index) {
  for (const Ref<SceneObject>& variant : mutantList)
    if (SceneObject* o = variant.Get()) o->SetActive(false);
  if (index >= 0 && static_cast<size_t>(index) < mutantList.size())
    if (SceneObject* o = mutantList[static_cast<size_t>(index)].Get()) o->SetActive(true);
}

}  // namespace sky
