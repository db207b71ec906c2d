// The head-count riding over a flying group, lent from its pool at launch and given back when the
// group ends: it swells whenever a gate changes the count while the change pops out above it from
// a pool of its own ("+5" in the helpful gates' blue, "-3" in the hurtful gates' red). It keeps
// one size on the screen however near the cannon the group still is, and keeps clear of the
// enemy count of the platform it flies at.
#pragma once

#include <cstdint>

#include "core/pool_recipe.h"
#include "core/standard_poolable.h"
#include "engine/data/asset_ref.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"

namespace sky {

class EnemyCountController;
class WorldText;

class GroupCountPoolable : public StandardPoolable {
 public:
  // Tuning.
  Ref<WorldText> text;
  AssetRef<PoolRecipe> popRecipe;  // CountPopPoolable labels for the changes
  float height = 3.2f;             // world units above the group's centre: over the figures' heads
  float screenShare = 0.045f;      // letter height as a share of the shorter screen side
  float punchSeconds = 0.3f;       // how long a change keeps the number swollen
  float punchScale = 1.5f;         // how big it swells at the change
  Color helpColor{0.25f, 0.66f, 0.96f, 1};  // the blue gates' frame (sRGB)
  Color hurtColor{0.95f, 0.33f, 0.33f, 1};  // the red gates' frame

  // Run time.
  Ref<SceneObject> group;           // the group it rides over; none while in its pool
  Ref<EnemyCountController> avoid;  // the enemy count of the platform it flies at, kept clear of
  int32_t shown = 0;                // the count on the label
  float punch = 0;                  // seconds left of the swelling

  void Reflect(Fields& f) override;
  void OnLateUpdate() override;
  void OnPoolReturn() override;

  // Rides over `over`, which leaves the cannon with `count` figures, clear of `enemyCount`.
  void Follow(SceneObject& over, int32_t count, EnemyCountController* enemyCount = nullptr);
  // A gate took the group from `before` to `after` figures.
  void Change(int32_t before, int32_t after);

 private:
  void Write(int32_t count);
  // Over the group, at its size on the screen, clear of the enemy count.
  void Place();
  // The enemy count it keeps clear of, while it shows.
  const WorldText* Avoided() const;
  int side_ = 0;  // the side it keeps while in the enemy count's way: 1 below, -1 above
};

}  // namespace sky
