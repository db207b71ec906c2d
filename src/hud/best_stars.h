// The main menu's record for the stage it opens: as many lit stars as the stage was ever cleared
// with, the rest dim; hidden for a stage not cleared yet.
#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"
#include "engine/ui/image.h"

namespace sky {

class BestStars : public Component {
 public:
  std::vector<Ref<Image>> stars;  // left to right
  Color earnedColor{1, 0.77f, 0.19f, 1};
  Color missedColor{0.2f, 0.25f, 0.42f, 1};

  // Run time: the best read when the menu opened, for the scene dump.
  int best = 0;

  void Reflect(Fields& f) override;
  void OnStart() override;
};

}  // namespace sky
