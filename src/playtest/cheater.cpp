#include "playtest/cheater.h"

#include <cstdio>

#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/services/input.h"
#include "engine/services/log.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_system.h"
#include "flow/game_manager.h"
#include "hud/canvas_manager.h"

namespace sky {

SKY_REGISTER_COMPONENT(Cheater);

namespace {

std::string Format(const char* format, float value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, static_cast<double>(value));
  return text;
}

// Font sizes follow the screen height, in whole pixels.
float FontFor(int screenHeight, float fraction) {
  return static_cast<float>(static_cast<int>(static_cast<float>(screenHeight) * fraction));
}

}  // namespace

void Cheater::Reflect(Fields& f) {
  Component::Reflect(f);
  f("minLevelIndex", minLevelIndex, NonNegative().Max(10000));
  f("maxLevelIndex", maxLevelIndex, NonNegative().Max(10000));
  f("tapCount", tapCount, Positive().Max(1000));
  f("maxTapDelay", maxTapDelay, Positive().Max(3600));
  // At least one timed frame, so a window's average never divides by zero.
  f("frameCount", frameCount, Positive().Max(100000));
  f("labelBackground", labelBackground);
}

void Cheater::OnStart() {
  selector_ = minLevelIndex;
  // The corner is the one of the first frame's screen, even if the screen changes later.
  const glm::ivec2 screen = Input().ScreenSize();
  xMargin_ = static_cast<float>(screen.x) * 0.8f;
  yMargin_ = static_cast<float>(screen.y) * 0.2f;

  buttonStyle_ = GuiStyle{};
  buttonStyle_.fontSize = FontFor(screen.y, 0.025f);
  labelStyle_ = GuiStyle{};
  labelStyle_.fontSize = FontFor(screen.y, 0.025f);
  labelStyle_.alignment = TextAlign::MiddleCenter;
  labelStyle_.textColor = Color{1, 0, 0, 1};
  fpsLabelStyle_ = GuiStyle{};
  fpsLabelStyle_.fontSize = FontFor(screen.y, 0.0175f);
  fpsLabelStyle_.alignment = TextAlign::MiddleCenter;
  fpsLabelStyle_.textColor = Color{0, 0, 1, 1};
  // Only the background: the picture as it is, untinted.
  areaStyle_ = GuiStyle{};
  areaStyle_.backgroundSprite = labelBackground;
  areaStyle_.background = Color{1, 1, 1, 1};
}

void Cheater::OnUpdate() {
  if (!visible_) CountCornerTap();
  MeasureFrame();
}

void Cheater::CountCornerTap() {
  tapTimeCounter_ += Time().DeltaTime();
  const sky::Input& input = Input();
  if (input.Pressed()) {
    // The pointer is measured from the top-left; the corner from the bottom-left.
    const float x = input.Position().x;
    const float y = static_cast<float>(input.ScreenSize().y) - input.Position().y;
    // A pointer reported off the screen (y = 1e9 is "in" every bottom corner) is no tap on it.
    const glm::vec2 screen = input.ScreenSize();
    const bool onScreen = input.Position().x >= 0 && input.Position().x < screen.x &&
                          input.Position().y >= 0 && input.Position().y < screen.y;
    if (onScreen && x > xMargin_ && y < yMargin_) {
      tapTimeCounter_ = 0;
      if (++currentTapCount_ == tapCount) {
        visible_ = true;
        currentTapCount_ = 0;
      }
    }
  }
  if (tapTimeCounter_ > maxTapDelay) currentTapCount_ = 0;
}

void Cheater::MeasureFrame() {
  // A window spans frameCount + 1 frames: the last one closes it without being timed.
  if (++currentFrameCount_ > frameCount) {
    const float average = accumulatedTime_ / static_cast<float>(frameCount);
    fps_ = average > 0 ? 1 / average : 0;
    avgFrameTime_ = average;
    currentFrameCount_ = 0;
    accumulatedTime_ = 0;
  } else {
    // The engine has no time scale: the frame time is the unscaled one.
    accumulatedTime_ += Time().DeltaTime();
  }
}

std::string Cheater::FpsText() const {
  return "FPS: " + Format("%.2f", fps_);
}

std::string Cheater::FrameTimeText() const {
  return "Avg. Frame Time (ms): " + Format("%.3f", avgFrameTime_ * 1000);
}

void Cheater::OnGui() {
  if (!visible_) return;
  const glm::ivec2 screen = Input().ScreenSize();
  const float W = static_cast<float>(screen.x), H = static_cast<float>(screen.y);
  const float w = W * 0.3f, h = H * 0.6f, row = H * 0.1f;
  const float x = static_cast<float>(screen.x / 2) - w / 2;
  const float y = static_cast<float>(screen.y / 2) - h / 2;
  Gui& gui = Ui().Gui();

  bool goTo = false, close = false;
  gui.BeginArea(Rect{{x, y}, {x + w, y + h}}, areaStyle_);
  gui.Label("Go To: " + std::to_string(selector_), labelStyle_, row);
  gui.BeginHorizontal(2);
  if (gui.Button("+", buttonStyle_, row) && selector_ < maxLevelIndex) ++selector_;
  if (gui.Button("-", buttonStyle_, row) && selector_ > minLevelIndex) --selector_;
  gui.EndHorizontal();
  gui.Label("\n", labelStyle_, row);
  goTo = gui.Button("Go To Stage", buttonStyle_, row);
  close = gui.Button("Close", buttonStyle_, row);
  gui.EndArea();

  const float statsY = H * 0.05f;
  gui.BeginArea(Rect{{x, statsY}, {x + w, statsY + h / 5}}, areaStyle_);
  gui.Label(FpsText(), fpsLabelStyle_);
  gui.Label(FrameTimeText(), fpsLabelStyle_);
  gui.EndArea();

  // Acted on once both areas are closed, so leaving the stage never cuts the pass short.
  if (goTo) GoToScene(selector_);
  if (close) Close();
}

void Cheater::GoToScene(int index) {
  visible_ = false;
  if (!GameManager::instance.Get()) {
    Log().Warn("Cheater: no GameManager in this scene to go to stage " + std::to_string(index));
    return;
  }
  // The same way out as Continue: the screen fades, then the stage is left.
  auto leave = [index] {
    if (GameManager* game = GameManager::instance.Get()) game->GoToStage(index);
  };
  if (CanvasManager* canvas = CanvasManager::instance.Get()) {
    canvas->FadeOutScreen(leave, CanvasManager::kScreenFadeSeconds);
  } else {
    leave();
  }
}

}  // namespace sky
