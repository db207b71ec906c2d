// Describes one object pool: how many objects to clone in advance, what to do when none is left,
// and the template to clone. A data asset: data/assets/PoolRecipe/<Name>.json.
#pragma once

#include "core/pool.h"
#include "core/standard_poolable.h"
#include "engine/data/asset_record.h"
#include "engine/data/template_ref.h"

namespace sky {

class PoolRecipe : public AssetRecord {
 public:
  int startingPoolSize = 0;
  Pool::PoolType poolType = Pool::PoolType::Static;
  TypedTemplateRef<StandardPoolable> poolablePrefab;

  void Reflect(Fields& f) override;
  void Validate(Problems& problems) const override;
};

}  // namespace sky
