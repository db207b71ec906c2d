#include "core/pool_recipe.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_ASSET(PoolRecipe);

void PoolRecipe::Reflect(Fields& f) {
  f("startingPoolSize", startingPoolSize, Range(0, 10000));
  f("poolType", poolType);
  f("poolablePrefab", poolablePrefab);
}

void PoolRecipe::Validate(Problems& problems) const {
  // Size -1 on a Static recipe gets only this error, size 0 only the next.
  if (startingPoolSize < 0)
    problems.Error("/startingPoolSize", "a pool cannot start with fewer than 0 objects, found " +
                                            std::to_string(startingPoolSize));
  // An empty Static pool has nothing to take back when it runs out.
  if (startingPoolSize == 0 && poolType == Pool::PoolType::Static)
    problems.Error("/startingPoolSize",
                   "a Static pool needs at least 1 object to recycle when it runs out, found 0");
  // Only the name is checked; a named template that is missing is logged by Pool when it clones.
  if (poolablePrefab.name.empty())
    problems.Error("/poolablePrefab", "a pool needs a template to clone, found null");
}

}  // namespace sky
