#include "core/pool.h"

#include <algorithm>

#include "core/logger.h"
#include "core/pool_recipe.h"
#include "core/standard_poolable.h"
#include "engine/scene/scene_object.h"
#include "engine/services/log.h"
#include "engine/world.h"

namespace sky {

Pool::Pool(const PoolRecipe& recipe, SceneObject& manager) : world_(manager.GetWorld()) {
  const SceneObject* prototype = recipe.poolablePrefab.Prototype();
  holderName_ = (prototype ? prototype->Name() : recipe.poolablePrefab.name) + "_Parent";
  poolableParent = &world_.Scene().CreateObject(holderName_, &manager);
  poolType = recipe.poolType;
  poolablePrefab = recipe.poolablePrefab;
  for (int i = 0; i < recipe.startingPoolSize; ++i)
    if (StandardPoolable* p = CreatePoolable()) queue.push_back(p);
}

Pool::~Pool() {
  // A borrower may keep an object beyond its manager; its Dispose must then do nothing.
  for (auto* list : {&queue, &actives})
    for (const Ref<StandardPoolable>& p : *list)
      if (p) p->ForgetPool(*this);
}

StandardPoolable* Pool::CreatePoolable() {
  const SceneObject* prototype = poolablePrefab.Prototype();
  if (!prototype || !prototype->GetComponent<StandardPoolable>()) {
    // Checked before cloning: a clone the pool cannot manage would be an object nobody owns.
    world_.Log().Error("Pool " + holderName_ + ": template \"" + poolablePrefab.name +
                       (prototype ? "\" has no StandardPoolable" : "\" is missing") +
                       "; nothing cloned");
    return nullptr;
  }
  SceneObject& clone = world_.Instantiate(*prototype);
  StandardPoolable* poolable = clone.GetComponent<StandardPoolable>();
  poolable->InitPoolable(*this, *poolableParent);
  return poolable;
}

StandardPoolable* Pool::Request() {
  // Objects destroyed by someone else read as none and are passed over.
  StandardPoolable* poolable = nullptr;
  while (!poolable && !queue.empty()) {
    poolable = queue.front().Get();
    queue.pop_front();
  }
  if (!poolable) {
    if (!exhaustionLogged_) {
      exhaustionLogged_ = true;
      // A dynamic pool growing works as meant; a static one takes an object from its borrower.
      Logger::Log("No more inactive objects inside pool with parent: " + holderName_ +
                      ". Pool type: " + std::string(EnumName(poolType)),
                  poolType == PoolType::Static ? Logger::LogLevel::Warning : Logger::LogLevel::Info,
                  poolableParent.Get());
    }
    if (poolType == PoolType::Static) {
      while (!poolable && !actives.empty()) {
        poolable = actives.front().Get();
        actives.pop_front();
      }
    }
    // A Static pool with nothing lent (size 0) grows by one rather than lending nothing.
    if (!poolable) poolable = CreatePoolable();
    if (!poolable) return nullptr;
  }
  CountTraffic();
  if (poolable->Prepared()) --prepared_;
  // Whatever its last return left is tidied before it is seen again.
  poolable->Settle();
  // Listed first, so a leave handler that gives the object straight back finds it lent.
  actives.push_back(poolable);
  poolable->HandlePoolLeave();
  return poolable;
}

void Pool::Reclaim(StandardPoolable& poolable, bool hidden) {
  if (poolable.insidePool || !poolable.BelongsTo(*this)) return;
  CountTraffic();
  poolable.HandlePoolReturn(hidden);
  poolable.returnFrame_ = world_.Time().FrameCount();
  queue.push_back(&poolable);
  // Still waiting from an earlier return: its entry is already in line.
  if (!poolable.awaitsSettling_) unsettled.push_back(&poolable);
  poolable.awaitsSettling_ = true;
  auto it = std::find(actives.begin(), actives.end(), &poolable);
  if (it != actives.end()) actives.erase(it);
}

int Pool::Settle(int budget) {
  int settled = 0;
  const int64_t frame = world_.Time().FrameCount();
  while (settled < budget && !unsettled.empty()) {
    StandardPoolable* p = unsettled.front().Get();
    // What came back in this frame waits for the next: a bulk return's frame has enough to do.
    if (p && p->awaitsSettling_ && p->returnFrame_ == frame) break;
    unsettled.pop_front();
    // Lent again meanwhile (settled then) or destroyed: nothing left to do.
    if (!p || !p->awaitsSettling_) continue;
    p->Settle();
    ++settled;
  }
  return settled;
}

void Pool::CountTraffic() {
  const int64_t frame = world_.Time().FrameCount();
  if (frame != trafficFrame_) {
    trafficFrame_ = frame;
    traffic_ = 0;
  }
  ++traffic_;
}

int Pool::TrafficThisFrame() const {
  return trafficFrame_ == world_.Time().FrameCount() ? traffic_ : 0;
}

void Pool::Expect(int change) {
  expected_ = std::max(0, expected_ + change);
}

int Pool::Prepare(int budget, Dress dress, int32_t look) {
  // The queue lends from its front: the first `expected_` objects waiting are the ones wanted.
  int position = 0, ready = 0;
  for (const Ref<StandardPoolable>& ref : queue) {
    if (position >= expected_ && prepared_ == ready) break;  // nothing further to give up
    StandardPoolable* p = ref.Get();
    if (!p) continue;  // destroyed elsewhere; Request passes over it
    if (position++ < expected_) {
      if (!p->Prepared() && budget > 0) {
        --budget;
        if (p->Prepare(dress, look)) ++prepared_;
      }
      if (p->Prepared()) ++ready;
    } else if (p->Prepared()) {
      p->Unprepare(world_.Time().FrameCount());
      --prepared_;
      unsettled.push_back(p);
    }
  }
  return ready;
}

void Pool::ReclaimAll() {
  // Only what was lent when this began: a return handler that borrows from this same pool
  // would otherwise keep the loop going for ever.
  std::vector<Ref<StandardPoolable>> lent;
  lent.swap(lentScratch_);
  lent.assign(actives.begin(), actives.end());
  for (const Ref<StandardPoolable>& p : lent)
    if (p) Reclaim(*p);
  actives.EraseIf([](const Ref<StandardPoolable>& p) { return !p; });
  // A nested ReclaimAll (from a return handler) may have left its own scratch behind.
  lent.clear();
  if (lentScratch_.capacity() < lent.capacity()) lentScratch_.swap(lent);
}

}  // namespace sky
