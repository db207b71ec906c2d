#include "core/pooling_manager.h"

#include <string>

#include "engine/scene/scene_object.h"
#include "engine/scene_manager.h"
#include "engine/services/log.h"

namespace sky {

SKY_REGISTER_COMPONENT(PoolingManager);

void PoolingManager::Reflect(Fields& f) {
  f("persistent", persistent);
  f("poolRecipes", poolRecipes, MaxItems(256));
}

void PoolingManager::OnCreate() {
  MonoSingleton::OnCreate();
  if (IsStray()) return;  // a duplicate builds no pools
  if (persistent) {
    // Done before any pool exists; the pools' holders are then created as children of this object.
    Object().SetParent(nullptr, true);
    Scenes().KeepAlive(Object());
  }
  // Cleared together, since buildOrder_ holds raw pointers to pools the map owns.
  pools.clear();
  buildOrder_.clear();
  for (size_t i = 0; i < poolRecipes.size(); ++i) {
    const PoolRecipe* recipe = poolRecipes[i].Get();
    // Data checks report these; data built in code gets a log line and no pool.
    if (!recipe) {
      Log().Warn("PoolingManager: poolRecipes[" + std::to_string(i) + "] names no recipe");
      continue;
    }
    if (pools.count(recipe)) {
      Log().Warn("PoolingManager: recipe \"" + recipe->AssetName() +
                 "\" is listed twice in poolRecipes; one pool is built for it");
      continue;
    }
    auto pool = std::make_unique<Pool>(*recipe, Object());
    // The pointer is taken before the move below leaves pool empty.
    buildOrder_.push_back(pool.get());
    pools.emplace(recipe, std::move(pool));
  }
}

void PoolingManager::ReclaimOnLevelChange(Event<>& levelAboutToChange) {
  // The flag keeps a second call from subscribing again, which would reclaim everything twice per
  // level change.
  if (!persistent || IsStray() || watchingLevelChanges_) return;
  watchingLevelChanges_ = true;
  levelAboutToChange.Subscribe(this, &PoolingManager::ReclaimAllPools);
}

void PoolingManager::Validate(Problems& problems) const {
  for (size_t i = 0; i < poolRecipes.size(); ++i) {
    const std::string pointer = "/poolRecipes/" + std::to_string(i);
    if (poolRecipes[i].name.empty()) {
      problems.Error(pointer, "expected a PoolRecipe, found null");
      continue;
    }
    // Looks backwards only and stops at the first match: for A, B, A, A, entries 2 and 3 each
    // report index 0.
    for (size_t j = 0; j < i; ++j)
      if (poolRecipes[j].name == poolRecipes[i].name) {
        problems.Error(pointer, "recipe \"" + poolRecipes[i].name +
                                    "\" is listed twice (first at /poolRecipes/" +
                                    std::to_string(j) + "): a manager holds one pool per recipe");
        break;
      }
  }
}

void PoolingManager::DeclareNeeds(Needs& needs) const {
  needs.AloneOnObject(
      "the second registers as a duplicate and builds no pools, and borrowers find none");
}

Pool* PoolingManager::FindPool(const PoolRecipe* recipe) const {
  auto it = pools.find(recipe);
  return it == pools.end() ? nullptr : it->second.get();
}

const PoolRecipe* PoolingManager::FindRecipe(std::string_view recipeName) const {
  // A matching recipe without a pool is passed over, so the result can always be lent from.
  for (const AssetRef<PoolRecipe>& recipe : poolRecipes)
    if (recipe && recipe.name == recipeName && FindPool(recipe.Get())) return recipe.Get();
  return nullptr;
}

StandardPoolable* PoolingManager::Request(const PoolRecipe* recipe) {
  Pool* pool = FindPool(recipe);
  if (!pool) {
    // Pools are never made on demand; the caller gets nothing and skips its step.
    Log().Warn("PoolingManager: no pool for recipe \"" +
               (recipe ? recipe->AssetName() : std::string("(none)")) + "\" on " + Object().Name() +
               "; nothing lent");
    return nullptr;
  }
  return pool->Request();
}

StandardPoolable* PoolingManager::Request(std::string_view recipeName) {
  if (const PoolRecipe* recipe = FindRecipe(recipeName)) return Request(recipe);
  Log().Warn("PoolingManager: no pool for recipe \"" + std::string(recipeName) + "\" on " +
             Object().Name() + "; nothing lent");
  return nullptr;
}

void PoolingManager::ReclaimPool(const PoolRecipe* recipe) {
  if (Pool* pool = FindPool(recipe)) pool->ReclaimAll();
}

void PoolingManager::OnLateUpdate() {
  // A frame that lent or took back many objects (a landing, a clearing) has done its share of
  // pool work: each of those takes one settling off its budget.
  int budget = kSettlesPerFrame;
  for (const Pool* pool : buildOrder_) budget -= pool->TrafficThisFrame();
  for (Pool* pool : buildOrder_) {
    if (budget <= 0) break;
    budget -= pool->Settle(budget);
  }
}

void PoolingManager::ReclaimAllPools() {
  // Follows the list because the map's order is unspecified; return handlers thus run pool by pool
  // in recipe order.
  for (Pool* pool : buildOrder_) pool->ReclaimAll();
}

}  // namespace sky
