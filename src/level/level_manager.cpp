#include "level/level_manager.h"

#include "core/logger.h"
#include "engine/data/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"
#include "level/aim_ring.h"

namespace sky {

SKY_REGISTER_COMPONENT(LevelManager);

void LevelManager::Reflect(Fields& f) {
  f("levelTheme", levelTheme);
  f("phases", phases, MaxItems(100));
  f("bossPhase", bossPhase);
  f("baseGateSize", baseGateSize);
  f("platformPrefab", platformPrefab);
}

void LevelManager::Validate(Problems& problems) const {
  if (phases.empty())
    problems.Error("/phases",
                   "expected at least one regular phase, found none: the first platform is "
                   "played as a regular one");
  // A regular platform is cleared by its last enemy's death: without one it never clears.
  for (size_t i = 0; i < phases.size(); ++i)
    if (phases[i].enemyCount <= 0)
      problems.Error("/phases/" + std::to_string(i) + "/enemyCount",
                     "expected at least one enemy on a regular platform, found " +
                         std::to_string(phases[i].enemyCount) + ": it would never be cleared");
  if (platformPrefab.name.empty())
    problems.Error("/platformPrefab",
                   "expected a PlatformController template, found none: every platform is a "
                   "clone of it");
}

void LevelManager::DeclareNeeds(Needs& needs) const {
  // Only the aim line is an aim ring that data can place.
  needs.InScene<AimRing>("an AimLine: the platforms place their spikes in its ring");
}

void LevelManager::OnStart() {
  LayOut();
}

void LevelManager::LayOut() {
  SceneObject* prototype = platformPrefab.Prototype();
  if (!prototype) {
    Logger::Log(
        "LevelManager on " + Object().Name() + ": no platformPrefab; the level is not laid out",
        Logger::LogLevel::Warning, &Object());
    return;
  }
  const size_t count = phases.size() + 1;
  levelPlatforms.clear();
  levelPlatforms.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    SceneObject& clone = GetWorld().Instantiate(*prototype);
    PlatformController* platform = clone.GetComponent<PlatformController>();
    if (!platform) {
      // Only a template made in code can lack it: nothing to lay out with.
      Logger::Log("LevelManager on " + Object().Name() +
                      ": the platformPrefab clone has no PlatformController; the level is not "
                      "laid out",
                  Logger::LogLevel::Warning, &Object());
      Destroy(clone);
      levelPlatforms.clear();
      return;
    }
    const float step = static_cast<float>(i);
    clone.SetPosition(kForward * step * kPlatformStepForward);
    clone.SetPosition(clone.Position() + Vec3(-1, 0, 0) * step * kPlatformStepLeft);
    if (i < phases.size()) {
      platform->InitAsRegularPhase(phases[i], baseGateSize, levelTheme);
    } else {
      platform->InitAsBossPhase(bossPhase, baseGateSize, levelTheme);
    }
    levelPlatforms.emplace_back(platform);
    clone.SetParent(&Object(), true);
  }
  LaidOutEvent.Raise(static_cast<int32_t>(count));
}

}  // namespace sky
