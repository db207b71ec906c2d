// A standing ally: the pooled figure that lands on a platform and fights its enemies. Spikes
// kill it through GetSpiked; the class-wide switch holds every standing ally in place.
#pragma once

#include <cstdint>
#include <vector>

#include "core/standard_poolable.h"

namespace sky {

class StandingAllyPoolable : public StandardPoolable {
 public:
  // Standing allies walk only while this is true; it survives scene loads.
  static inline bool alliesCanMove = true;

  std::vector<Ref<SceneObject>> mutantList;  // the figure's variants; 0 is the plain figure

  void Reflect(Fields& f) override;

  // Removes the ally from play: a spike under it has fired.
  virtual void GetSpiked();
  // Hides every variant, then shows the one at `index`.
  void ChangeMesh(int32_t index);
};

}  // namespace sky
