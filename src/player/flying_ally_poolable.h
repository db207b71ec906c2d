// One flying ally of a fired group: a pooled figure that can show one of its variants.
#pragma once

#include <cstdint>
#include <vector>

#include "core/standard_poolable.h"

namespace sky {

class FlyingAllyPoolable : public StandardPoolable {
 public:
  std::vector<Ref<SceneObject>> mutantList;  // one object per figure variant

  void Reflect(Fields& f) override;

  // Hides every variant, then shows the one at `index`.
  void ChangeMesh(int32_t index);
};

}  // namespace sky
