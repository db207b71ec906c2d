#include "player/flying_ally_poolable.h"

#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(FlyingAllyPoolable);

void FlyingAllyPoolable::Reflect(Fields& f) {
  StandardPoolable::Reflect(f);
  f("mutantList", mutantList);
}

void FlyingAllyPoolable::ChangeMesh(int32_t index) {
  for (const Ref<SceneObject>& variant : mutantList)
    if (SceneObject* o = variant.Get()) o->SetActive(false);
  shownLook_ = {};
  if (index >= 0 && static_cast<size_t>(index) < mutantList.size())
    if (SceneObject* o = mutantList[static_cast<size_t>(index)].Get()) {
      o->SetActive(true);
      shownLook_ = o;
    }
}

bool FlyingAllyPoolable::OnPoolHide() {
  // Nothing of a flying figure acts or is found: what is drawn of it stops.
  bool fits = hidden_.Add(Object(), this);
  if (SceneObject* shown = shownLook_.Get()) {
    if (fits && shown->ActiveSelf()) fits = hidden_.Add(*shown, this);
  } else {
    for (const Ref<SceneObject>& variant : mutantList)
      if (SceneObject* o = variant.Get(); fits && o && o->ActiveSelf())
        fits = hidden_.Add(*o, this);
  }
  if (!fits) {
    hidden_.Forget();
    return false;
  }
  hidden_.Hide();
  return true;
}

void FlyingAllyPoolable::OnPoolSettle() {
  hidden_.Restore();
}

}  // namespace sky
