#include "flow/game_manager.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/pooling_manager.h"
#include "engine/data/fields.h"
#include "engine/data/stage_needs.h"
#include "engine/scene_manager.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "engine/world.h"
#include "flow/analytics.h"
#include "flow/play_switches.h"

namespace sky {

SKY_REGISTER_COMPONENT(GameManager);

namespace {
// A stage without one leaves the player on a scene that never ends, and the autoplay waiting.
const NeededInEveryStage<GameManager> stageNeed{"it runs the level and leads on to the next stage"};
}  // namespace

namespace {
// Random mode never returns the two stages of the first pass.
constexpr int kFirstRandomStage = 3;
constexpr int kFirstStage = 1;
}  // namespace

void GameManager::Reflect(Fields& f) {
  Component::Reflect(f);
  f("isLevelActive", isLevelActive);
  f("isLevelSuccessful", isLevelSuccessful);
  f.Method("StartGame", &GameManager::StartGame);
  f.Method("NextStage", &GameManager::NextStage);
  f.Method("RestartScene", &GameManager::RestartScene);
}

void GameManager::OnCreate() {
  // Runs on a duplicate too: the switches are class-wide and the writes are idempotent.
  MonoSingleton<GameManager>::OnCreate();
  if (!Settings().HasKey(cumulativeStagePlayedKey)) Settings().SetInt(cumulativeStagePlayedKey, 1);
  GetWorld().Time().SetTargetFrameRate(999);
  PlaySwitches::bossCanAttack = false;
  PlaySwitches::alliesCanMove = true;
}

void GameManager::OnStart() {
  GetWorld().SetCursorVisible(false);
  if (PoolingManager* pools = PoolingManager::instance.Get())
    pools->ReclaimOnLevelChange(LevelAboutToChangeEvent);
}

void GameManager::StartGame() {
  isLevelActive = true;
  LevelStartedEvent.Raise();
  Analytics::LevelStarted(Settings().GetInt(cumulativeStagePlayedKey, 0), &Log());
}

void GameManager::EndGame(bool success) {
  isLevelActive = false;
  isLevelSuccessful = success;
  // The panels show the fail panel on the end and replace it on success: this order is relied on.
  LevelEndedEvent.Raise();
  // A recording of the run is written out at each level's end.
  GetWorld().RequestCheckpoint();
  if (success) {
    LevelSuccessEvent.Raise();
  } else {
    LevelFailedEvent.Raise();
  }
}

void GameManager::NextStage() {
  SettingsStore& settings = Settings();
  const int passed = settings.GetInt(cumulativeStagePlayedKey, 0);
  // The counter, the mode and the stage land together: a counter ahead of its stage would label
  // the stage reopened after a kill with the wrong level. The counter is read and raised inside
  // the write, so another game on the same file cannot make both count the same step.
  SettingsStore::Batch progress(settings);
  progress.AddInt(cumulativeStagePlayedKey, 1, 1);

  int next;
  if (settings.GetInt(randomizeStagesKey, 0) != 0) {
    next = RandomScene();
  } else {
    next = Scenes().ActiveSceneIndex() + 1;
    if (next == Scenes().SceneCount()) {
      next = RandomScene();
      progress.SetInt(randomizeStagesKey, 1);
    }
  }
  LeaveFor(next, progress, passed);
}

void GameManager::GoToStage(int buildIndex) {
  const int count = Scenes().SceneCount();
  if (count <= kFirstStage) {
    Log().Warn("No stage in the build to go to (" + std::to_string(count) + " scenes).");
    return;
  }
  SettingsStore::Batch progress(Settings());
  LeaveFor(std::clamp(buildIndex, kFirstStage, count - 1), progress);
}

void GameManager::LeaveFor(int stage, SettingsStore::Batch& progress, std::optional<int> passed) {
  progress.SetInt(lastPlayedStageKey, stage);
  progress.Commit();
  // Progress is written before the report, whose outbox row must never take its place.
  if (passed) Analytics::LevelPassed(*passed, &Log());
  LevelAboutToChangeEvent.Raise();
  Scenes().LoadScene(stage);
}

void GameManager::RestartScene() {
  Analytics::LevelFailed(Settings().GetInt(cumulativeStagePlayedKey, 0), &Log());
  LevelAboutToChangeEvent.Raise();
  Scenes().LoadScene(Scenes().ActiveSceneIndex());
}

int GameManager::GetTotalStagePlayed() const {
  return Settings().GetInt(cumulativeStagePlayedKey, 1);
}

std::string GameManager::BestStarsKey(int buildIndex) {
  return bestStarsKeyPrefix + std::to_string(buildIndex);
}

int GameManager::GetBestStars(int buildIndex) const {
  // A negative value can only come from a hand-edited store; it counts as never cleared.
  return std::max(0, Settings().GetInt(BestStarsKey(buildIndex), 0));
}

int GameManager::RecordStars(int stars) {
  const int stage = Scenes().ActiveSceneIndex();
  const int best = GetBestStars(stage);
  if (stars <= best) return best;
  Settings().SetInt(BestStarsKey(stage), stars);
  return stars;
}

int GameManager::RandomScene() {
  const int count = Scenes().SceneCount();
  // A build without stages from index 3 up has nothing to draw from: replay the first stage.
  if (count <= kFirstRandomStage) return kFirstStage;
  return Random().Range(kFirstRandomStage, count);
}

}  // namespace sky
