// One shot of the cannon: a group of allies loaded at the cannon's starting point, fired along
// the shot curve, changed in head-count and figure variant by the gates it flies through, and on
// landing turned into standing allies on the platform with a head-count above them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/pool_recipe.h"
#include "core/sound_cue.h"
#include "engine/data/asset_ref.h"
#include "engine/data/curve.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"
#include "engine/scene/routine.h"
#include "engine/tween/tween_handle.h"

namespace sky {

class GateController;
class GroupCountPoolable;
class Pool;
class PlatformController;
class StandardPoolable;

class DeployableAllyController : public Component {
 public:
  // Tuning.
  float travelTime = 2.0f;      // seconds of flight
  Curve curve;                  // share of the flight (0..1) -> parameter of the shot curve
  Ref<SceneObject> cannonAlly;  // the figure shown while loaded; destroyed at launch
  AssetRef<PoolRecipe> flyingAllyRecipe;
  AssetRef<PoolRecipe> standingAllyRecipe;
  AssetRef<PoolRecipe> allyCounterRecipe;
  std::vector<Ref<SceneObject>> mutantList;  // the group's own per-variant objects
  int32_t maxAllies = 300;       // figures a group may hold, so no gate chain can stall a frame
  SoundCue landSound{{"land"}};  // the group comes down on the platform in play
  // The head-count shown over the group in flight.
  AssetRef<PoolRecipe> countRecipe;

  // Run time.
  Ref<SceneObject> cradle;  // the child at meshIndex that holds the flying allies
  std::vector<Ref<StandardPoolable>> flyingAllyList;  // oldest first; its length is the head-count
  RoutineHandle flyRoutine;
  Ref<PlatformController> targetPlatform;
  TweenHandle tween;      // the cannon figure's grow-in
  int32_t meshIndex = 0;  // 0 basic, 1..5 the mutant variants
  // Lent from countRecipe for the flight.
  Ref<GroupCountPoolable> countLabel;

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnDestroy() override;

  // Starts the flight; its first step runs within the call.
  void Shoot(Vec3 startPos, Vec3 endPos, float height);
  // Lays the flying allies out in their formation.
  void SortAllies();
  // Hides every variant object, then shows the one at `index`.
  void ChangeMesh(int32_t index);
  int32_t HeadCount() const { return static_cast<int32_t>(flyingAllyList.size()); }

  // The group's pose `elapsed` seconds into a flight from `start` to `end` that left facing
  // `startingForward` with `startingUp`: what the flight sets each frame, and what the aim line
  // follows to find the gates the group will meet.
  struct Pose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
  };
  Pose FlightPose(Vec3 start, Vec3 end, float height, Vec3 startingForward, Vec3 startingUp,
                  float elapsed) const;
  // The trigger sphere that meets the gates, from the group's own collider: its centre in the
  // group's frame and its radius in flight (the group flies at unit scale). A group without
  // one meets gates as a point.
  struct Sphere {
    Vec3 center{0};
    float radius = 0;
  };
  Sphere TriggerSphere() const;

  // The head-count a gate leaves of `before` figures, held to the group's cap: the rule of the
  // flight, and of the aim line that foresees it.
  int32_t CountAfter(const GateController& gate, int32_t before) const;
  void AddAlly();
  // A hidden removal leaves switching the figure off to its pool's settling.
  void RemoveAlly(bool hidden = false);
  void RemoveAllAllies();
  void CleanUp();

 private:
  // What a group could not find; each is logged once per group.
  enum Missing : uint8_t {
    kNoPlayer = 1,
    kNoPools = 2,
    kNoFlyingAlly = 4,
    kNoStandingAlly = 8,
    kNoCounter = 16,
    kNoCradle = 32
  };

  Routine FlyRoutine(Vec3 start, Vec3 end, float height);
  void Land();
  // The standing allies' pool, when there is one.
  Pool* LandingPool() const;
  // Tells the standing allies' pool how many of its figures this group will ask for (0: none
  // any more, and what was prepared for it is given up), and prepares some of them for the
  // landing within a frame's budget, so that the landing frame only shows and places them.
  void PrepareLanding(int32_t heads);
  int32_t expecting_ = 0;  // what the pool was last told
  // The figures of the landing under way; one list for every group (each shot's group is new),
  // so a warm landing allocates nothing.
  inline static std::vector<Ref<StandardPoolable>> landing_;
  // The landing as the player controller and the trace see it; `landed` says whether anyone
  // was put on the platform.
  void ReportLanding(bool landed, int32_t allies);
  void WarnOnce(Missing what, const char* message);

  uint8_t warned_ = 0;
  bool cleanedUp_ = false;
};

}  // namespace sky
