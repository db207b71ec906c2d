#include "hud/progressbar_controller.h"

#include <algorithm>

#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/ui/image.h"
#include "level/level_manager.h"
#include "player/player_controller.h"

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

void ProgressbarController::OnStart() {
  // The level may have been laid out earlier in this first frame, or be laid out later in it.
  if (LevelManager* level = LevelManager::instance.Get()) {
    if (!level->levelPlatforms.empty()) Init(static_cast<int>(level->levelPlatforms.size()));
    level->LaidOutEvent.Subscribe(this, &ProgressbarController::Init);
  }
  if (PlayerController* player = PlayerController::instance.Get())
    player->PlatformLeftEvent.Subscribe(this, &ProgressbarController::Increment);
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
