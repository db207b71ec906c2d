// The success panel's rating: when the level is won, lights one to three stars for how it went,
// writes the matching line, keeps the stage's best in the settings store and traces the result.
#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"
#include "engine/ui/image.h"

namespace sky {

class Text;

class LevelStars : public Component {
 public:
  std::vector<Ref<Image>> stars;  // left to right
  Ref<Text> resultText;
  Color earnedColor{1, 0.77f, 0.19f, 1};
  Color missedColor{0.2f, 0.25f, 0.42f, 1};

  // Run time: the last rating shown, for the scene dump.
  int earned = 0;
  int best = 0;

  void Reflect(Fields& f) override;
  void OnStart() override;

 private:
  static constexpr float kPopScale = 1.35f;
  static constexpr float kPopSeconds = 0.45f;

  void OnLevelSuccess();
};

}  // namespace sky
