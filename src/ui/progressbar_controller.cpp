#include "ui/progressbar_controller.h"

#include <algorithm>

#include "platform/data/fields.h"
#include "platform/scene/clock.h"
#include "platform/ui/image.h"

namespace sky {

SKY_REGISTER_COMPONENT(ProgressbarController);

namespace {
// How fast the fill closes the gap to its target: the whole gap in a third of a second or less.
constexpr float kEaseRate = 3;
// More platforms than any stage builds; the counts are data a stage could be saved with.
constexpr double kMaxPlatforms = 10000;
}  // namespace

void ProgressbarController::Reflect(Fields& f) {
  f("fillImage", fillImage);
  f("platformCount", platformCount, NonNegative().Max(kMaxPlatforms));
  f("currentProgress", currentProgress, NonNegative().Max(kMaxPlatforms));
  f("progressPerIncrement", progressPerIncrement, kUnitInterval);
}

void ProgressbarController::OnUpdate() {
  Image* fill = fillImage.Get();
  if (!fill) return;
  const float t = std::clamp(Time().DeltaTime() * kEaseRate, 0.0f, 1.0f);
  const float eased = fill->fillAmount + (currentProgress - fill->fillAmount) * t;
  // A fill amount means nothing outside 0..1; more increments than platforms stay a full bar.
  fill->fillAmount = std::clamp(eased, 0.0f, 1.0f);
}

void ProgressbarController::Init(int platforms) {
  platformCount = static_cast<float>(platforms);
  // With no platforms there is nothing to step through; 1/0 would fill the bar with infinity.
  progressPerIncrement = platforms > 0 ? 1.0f / platformCount : 0.0f;
  currentProgress = 0;
}

void ProgressbarController::Increment() {
  currentProgress += progressPerIncrement;
}

}  // namespace sky
