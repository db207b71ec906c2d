// A hidden developer overlay: a burst of taps in the bottom-right corner opens it; it shows the
// frame rate and average frame time, and a stage selector that jumps straight to a stage.
#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/ui/gui_style.h"
#include "engine/ui/sprite.h"

namespace sky {

class Cheater : public Component {
 public:
  int minLevelIndex = 0;  // lowest stage (build index) offered; also the selector's start
  int maxLevelIndex = 0;  // highest stage offered
  int tapCount = 10;      // corner taps that open the overlay
  float maxTapDelay = 3;  // seconds allowed between two corner taps
  int frameCount = 3;     // frames timed per measuring window
  Sprite labelBackground = Sprite::Rect;  // behind both areas

  void Reflect(Fields& f) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnGui() override;
  // A live edit of the background shows at once.
  void OnValidate() override { areaStyle_.backgroundSprite = labelBackground; }

  bool Visible() const { return visible_; }
  int Selector() const { return selector_; }
  // The two statistics lines as the overlay writes them.
  std::string FpsText() const;
  std::string FrameTimeText() const;

 private:
  void CountCornerTap();
  void MeasureFrame();
  void GoToScene(int index);
  void Close() { visible_ = false; }

  bool visible_ = false;
  float xMargin_ = 0;  // pixels from the left; taps right of it are in the corner
  float yMargin_ = 0;  // pixels from the bottom; taps below it are in the corner
  int currentTapCount_ = 0;
  float tapTimeCounter_ = 0;
  int selector_ = 0;
  int currentFrameCount_ = 0;
  float accumulatedTime_ = 0;
  float fps_ = 0;
  float avgFrameTime_ = 0;
  GuiStyle buttonStyle_;
  GuiStyle labelStyle_;
  GuiStyle fpsLabelStyle_;
  GuiStyle areaStyle_;
};

}  // namespace sky
