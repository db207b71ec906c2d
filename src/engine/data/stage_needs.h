// What every stage scene (each scene of the build after the first, the boot scene) must hold,
// declared by the game, since the engine knows no game types. The check refuses a stage without
// it, and a build whose only scene holds it: there is no stage to go on to.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/data/field_types.h"

namespace sky {

struct StageNeed {
  const ComponentRefType* type;
  std::string why;
};

// Every need declared so far, in declaration order.
std::vector<StageNeed>& StageNeeds();

// Declares at namespace scope: `const NeededInEveryStage<GameManager> need{"why"};`.
template <class T>
struct NeededInEveryStage {
  explicit NeededInEveryStage(std::string why) {
    StageNeeds().push_back(
        {&static_cast<const ComponentRefType&>(FieldTypeOf<Ref<T>>()), std::move(why)});
  }
};

}  // namespace sky
