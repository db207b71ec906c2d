// The floating head-count of a landed group: a pooled label that counts the standing allies it
// was given. Following them and dropping the dead come with the fight.
#pragma once

#include <vector>

#include "core/standard_poolable.h"

namespace sky {

class WorldText;

class AllyCounterPoolable : public StandardPoolable {
 public:
  Ref<WorldText> text;
  std::vector<Ref<StandardPoolable>> currentAllies;  // every entry a StandingAllyPoolable

  void Reflect(Fields& f) override;

  void SetAllies(const std::vector<Ref<StandardPoolable>>& allies);
};

}  // namespace sky
