#include "player/count_pop_poolable.h"

#include <algorithm>
#include <string>

#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/world_text.h"

namespace sky {

SKY_REGISTER_COMPONENT(CountPopPoolable);

namespace {
constexpr float kSwellShare = 0.2f;  // of the life spent swelling in from nothing
constexpr float kSwellOver = 1.3f;   // the swell overshoots before it settles
}  // namespace

void CountPopPoolable::Reflect(Fields& f) {
  StandardPoolable::Reflect(f);
  f("text", text);
  f("lifetime", lifetime, Positive().Max(60));
  f("lift", lift, Range(-100, 100));
  f("rise", rise, Range(-100, 100));
  f("follow", follow);
  f("age", age, Range(0, 3600));
}

void CountPopPoolable::Pop(std::string_view label, Color color, SceneObject& from, bool down) {
  follow = Ref<SceneObject>(&from);
  age = 0;
  sense_ = down ? -1.0f : 1.0f;
  letter_ = 1;
  if (const WorldText* source = from.GetComponent<WorldText>()) letter_ = source->size;
  if (WorldText* t = text.Get()) {
    t->text.assign(label);
    t->color = color;
  }
  anchor_ = from.Position();
  scale_ = from.LossyScale().y;
  Place();
}

void CountPopPoolable::OnLateUpdate() {
  if (insidePool) return;
  age += Time().DeltaTime();
  if (age >= lifetime) {
    Dispose();
    return;
  }
  if (const SceneObject* label = follow.Get()) {
    anchor_ = label->Position();
    scale_ = label->LossyScale().y;
  }
  Place();
}

void CountPopPoolable::Place() {
  const float k = std::clamp(age / lifetime, 0.0f, 1.0f);
  const float swell =
      k < kSwellShare ? kSwellOver * k / kSwellShare
                      : 1 + (kSwellOver - 1) * std::max(0.0f, 1 - (k - kSwellShare) / kSwellShare);
  const float unit = letter_ * scale_;
  SceneObject& self = Object();
  self.SetPosition(anchor_ + Vec3(0, sense_ * unit * (lift + rise * k), 0));
  self.SetLocalScale(Vec3(std::max(scale_ * swell, 1e-4f)));
  // Full for most of its life, then gone over the last third.
  if (WorldText* t = text.Get()) t->color.a = std::clamp(3 * (1 - k), 0.0f, 1.0f);
}

void CountPopPoolable::OnPoolReturn() {
  follow = {};
  age = 0;
}

}  // namespace sky
