// A standing ally: the pooled figure that lands on a platform and fights its enemies. Spikes
// kill it through GetSpiked; the class-wide switch holds every standing ally in place.
#pragma once

#include "core/standard_poolable.h"

namespace sky {

class StandingAllyPoolable : public StandardPoolable {
 public:
  // Standing allies walk only while this is true; it survives scene loads.
  static inline bool alliesCanMove = true;

  // Removes the ally from play: a spike under it has fired.
  virtual void GetSpiked();
};

}  // namespace sky
