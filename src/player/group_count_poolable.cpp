#include "player/group_count_poolable.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/pooling_manager.h"
#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/services/input.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/world_text.h"
#include "level/enemy_count_controller.h"
#include "player/count_pop_poolable.h"

namespace sky {

SKY_REGISTER_COMPONENT(GroupCountPoolable);

void GroupCountPoolable::Reflect(Fields& f) {
  StandardPoolable::Reflect(f);
  f("text", text);
  f("popRecipe", popRecipe);
  f("height", height, Range(-100, 100));
  f("screenShare", screenShare, Positive().Max(1));
  f("punchSeconds", punchSeconds, Positive().Max(10));
  f("punchScale", punchScale, Range(1, 10));
  f("helpColor", helpColor, kUnitInterval);
  f("hurtColor", hurtColor, kUnitInterval);
  f("group", group);
  f("avoid", avoid);
  f("shown", shown, Range(0, 2147483647));
  f("punch", punch, Range(0, 10));
}

void GroupCountPoolable::Follow(SceneObject& over, int32_t count,
                                EnemyCountController* enemyCount) {
  group = Ref<SceneObject>(&over);
  avoid = Ref<EnemyCountController>(enemyCount);
  side_ = 0;
  punch = 0;
  Write(count);
  // Sized now: its first late update may come after it was drawn once.
  Place();
}

void GroupCountPoolable::OnPoolReturn() {
  group = {};
  avoid = {};
  side_ = 0;
  shown = 0;
  punch = 0;
}

void GroupCountPoolable::Change(int32_t before, int32_t after) {
  if (after == before) return;
  Write(after);
  punch = punchSeconds;
  PoolingManager* pools = PoolingManager::instance.Get();
  WorldText* label = text.Get();
  if (!pools || !label || !popRecipe) return;
  auto* pop = pools->Request<CountPopPoolable>(popRecipe);
  if (!pop) return;
  const bool more = after > before;
  char change[24];
  std::snprintf(change, sizeof change, "%+lld",
                static_cast<long long>(static_cast<int64_t>(after) - before));
  // Away from the enemy count: below the number when the number is below it on the screen.
  bool down = false;
  if (const WorldText* theirs = Avoided()) {
    Vec2 mine, enemies;
    float ppu = 0;
    down = Ui().WorldToScreen(label->Object().Position(), mine, ppu) &&
           Ui().WorldToScreen(theirs->Object().Position(), enemies, ppu) && mine.y > enemies.y;
  }
  pop->Pop(change, more ? helpColor : hurtColor, label->Object(), down);
}

void GroupCountPoolable::Write(int32_t count) {
  shown = count;
  if (WorldText* t = text.Get()) t->text = std::to_string(count);
}

void GroupCountPoolable::OnLateUpdate() {
  if (insidePool) return;
  // A group destroyed without giving the count back: nothing left to count.
  if (!group) {
    Dispose();
    return;
  }
  punch = std::max(0.0f, punch - Time().DeltaTime());
  Place();
}

void GroupCountPoolable::Place() {
  WorldText* label = text.Get();
  if (!label) return;
  // Above the group whichever way it has turned in its dive.
  const SceneObject* over = group.Get();
  if (!over) return;
  SceneObject& o = label->Object();
  o.SetPosition(over->Position() + Vec3(0, height, 0));
  o.SetRotation(Quat(1, 0, 0, 0));
  // One size on the screen: near the cannon a world-sized number would fill it.
  Vec2 at;
  float ppu = 0;
  const glm::ivec2 screen = Input().ScreenSize();
  const float shorter = static_cast<float>(std::min(screen.x, screen.y));
  if (!(label->size > 0) || shorter <= 0 || !Ui().WorldToScreen(o.Position(), at, ppu) ||
      !(ppu > 0))
    return;
  const float swell = 1 + (punchScale - 1) * (punchSeconds > 0 ? punch / punchSeconds : 0);
  const float parent = o.Parent() ? std::max(std::abs(o.Parent()->LossyScale().y), 1e-4f) : 1;
  const float world = std::clamp(shorter * screenShare * swell / (label->size * ppu), 1e-3f, 1e3f);
  o.SetLocalScale(Vec3(world / parent));
  if (const WorldText* theirs = Avoided()) {
    const Vec3 at = o.Position();
    o.SetPosition(at + Ui().ClearOf(*label, at, *theirs, side_));
  } else {
    side_ = 0;
  }
}

const WorldText* GroupCountPoolable::Avoided() const {
  const EnemyCountController* enemies = avoid.Get();
  return enemies ? enemies->ShownText() : nullptr;
}

}  // namespace sky
