// The scene's pools: builds one Pool per recipe on creation and lends objects by recipe. A
// persistent manager survives scene loads with its pools and takes everything back before the
// level changes.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/mono_singleton.h"
#include "core/pool.h"
#include "core/pool_recipe.h"
#include "core/standard_poolable.h"
#include "engine/data/asset_ref.h"
#include "engine/data/checked_placement.h"
#include "engine/data/checked_values.h"
#include "engine/scene/event.h"

namespace sky {

class PoolingManager : public MonoSingleton<PoolingManager>,
                       public CheckedValues,
                       public CheckedPlacement {
 public:
  // Built on creation; the recipe asset itself is the key.
  std::unordered_map<const PoolRecipe*, std::unique_ptr<Pool>> pools;

  void Reflect(Fields& f) override;
  void OnCreate() override;
  // Settles a few of the objects that came back (oldest pools first), so a platform's clearing
  // does not leave all its tidying to one frame: kSettlesPerFrame, less one for each object lent
  // or given back in the frame.
  void OnLateUpdate() override;
  static constexpr int kSettlesPerFrame = 64;
  // Data faults: a recipe listed twice or not at all.
  void Validate(Problems& problems) const override;
  void DeclareNeeds(Needs& needs) const override;

  // Null, with a warning in the log, for a recipe this manager has no pool for.
  StandardPoolable* Request(const PoolRecipe* recipe);
  StandardPoolable* Request(const AssetRef<PoolRecipe>& recipe) { return Request(recipe.Get()); }
  StandardPoolable* Request(std::string_view recipeName);
  // The object as T, or null when it is not a T (it stays lent all the same).
  template <class T, class Recipe>
  T* Request(const Recipe& recipe) {
    return dynamic_cast<T*>(Request(recipe));
  }

  void ReclaimPool(const PoolRecipe* recipe);
  void ReclaimPool(const AssetRef<PoolRecipe>& recipe) { ReclaimPool(recipe.Get()); }
  void ReclaimAllPools();
  // A persistent manager takes everything back when the level is about to change. The level's
  // owner hands its event over on its first frame; only the first one handed over is kept.
  void ReclaimOnLevelChange(Event<>& levelAboutToChange);

  // The pool built for `recipe`, or null.
  Pool* FindPool(const PoolRecipe* recipe) const;
  const PoolRecipe* FindRecipe(std::string_view recipeName) const;

 private:
  bool persistent = false;
  bool watchingLevelChanges_ = false;
  std::vector<AssetRef<PoolRecipe>> poolRecipes;

  std::vector<Pool*> buildOrder_;
};

}  // namespace sky
