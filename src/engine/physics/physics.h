// The physics world (Bullet): layers, colliders, triggers, queries, rigid bodies and the joints
// of ragdolls.
//
// Each step moves colliders to where their objects are now (only those that moved), moves
// dynamic bodies under gravity and forces, writes their poses back, and reports trigger entries.
// Queries between steps see colliders where the last step (or SyncTransforms) put them, as the
// usual engines do; SetAutoSyncTransforms(true) makes every query sync first, at a price.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/data/layers.h"
#include "engine/fwd.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/math.h"

namespace sky {

class Ragdoll;

class Physics {
 public:
  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // Moves colliders to their objects, steps bodies and reports trigger entries.
  void Step(float dt);
  // Milliseconds the last Step took before the trigger callbacks it ran: the frame's own share
  // of physics, for benchmarks and the frame statistics.
  double LastStepMs() const { return lastStepMs_; }

  // The layer table (names and collision matrix); the data loader sets it from layers.json.
  void SetLayers(const sky::Layers& layers);
  const sky::Layers& Layers() const;

  Vec3 Gravity() const;
  void SetGravity(Vec3 gravity);

  // Brings every collider to its object's current pose now.
  void SyncTransforms();
  void SetAutoSyncTransforms(bool on) { autoSync_ = on; }

  // Every collider on a layer of `layerMask` that overlaps the sphere, written to `out` (cleared
  // first) in a stable order: the order colliders became live. Returns the count.
  int OverlapSphere(Vec3 center, float radius, uint32_t layerMask, std::vector<Collider*>& out,
                    bool includeTriggers = true);
  // Whether any collider on a layer of `layerMask` overlaps the sphere: what OverlapSphere's count
  // would say is above 0, found without collecting, so it stops at the first it meets.
  bool AnyOverlap(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers = true);
  using AcceptFn = bool (*)(const Collider& candidate, void* context);
  // The first collider in OverlapSphere's order that `accept` takes (all, without one); null
  // when there is none. Stops there, so a strike in a dense crowd costs little more than in a
  // sparse one.
  Collider* FirstOverlap(Vec3 center, float radius, uint32_t layerMask, AcceptFn accept = nullptr,
                         void* context = nullptr, bool includeTriggers = true);
  template <class F>
  Collider* FirstOverlap(Vec3 center, float radius, uint32_t layerMask, F&& accept,
                         bool includeTriggers = true) {
    using Fn = std::remove_reference_t<F>;
    return FirstOverlap(
        center, radius, layerMask,
        [](const Collider& c, void* f) -> bool { return (*static_cast<Fn*>(f))(c); },
        const_cast<void*>(static_cast<const void*>(&accept)), includeTriggers);
  }
  // The collider on a layer of `layerMask` whose centre is nearest `point`, no farther than
  // `maxDistance`, that `accept` takes (all, without one); null when there is none. Walks the
  // nearest candidates first, so it costs about as little as a small overlap query.
  Collider* FindNearest(Vec3 point, uint32_t layerMask, float maxDistance,
                        AcceptFn accept = nullptr, void* context = nullptr,
                        bool includeTriggers = true);
  template <class F>
  Collider* FindNearest(Vec3 point, uint32_t layerMask, float maxDistance, F&& accept) {
    using Fn = std::remove_reference_t<F>;
    return FindNearest(
        point, layerMask, maxDistance,
        [](const Collider& c, void* f) -> bool { return (*static_cast<Fn*>(f))(c); },
        const_cast<void*>(static_cast<const void*>(&accept)));
  }
  // The hit nearest `from` on the segment to `to`; false when nothing is hit. A collider that
  // contains `from` is not hit.
  bool Linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask = kAllLayers,
                bool hitTriggers = true);
  // Every hit on the segment, nearest first, written to `out` (cleared first). Returns the count.
  int LinecastAll(Vec3 from, Vec3 to, std::vector<RaycastHit>& out, uint32_t layerMask = kAllLayers,
                  bool hitTriggers = true);

  int ColliderCount() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Ragdoll;
  struct Impl;

  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  // A removed collider's or body's proxy stays with it until it is destroyed.
  void ForgetCollider(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void ForgetBody(Rigidbody& body);
  void AddRagdoll(Ragdoll& ragdoll);
  void RemoveRagdoll(Ragdoll& ragdoll);
  void ForgetRagdoll(Ragdoll& ragdoll);

  std::unique_ptr<Impl> impl_;
  double lastStepMs_ = 0;
  bool autoSync_ = false;
};

}  // namespace sky
