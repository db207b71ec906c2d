// The level's lifecycle in a stage scene: whether the level is being played, the lifecycle events
// other components subscribe to, the choice of the next stage and the progress kept in settings.
#pragma once

#include <optional>
#include <string>

#include "core/mono_singleton.h"
#include "engine/scene/event.h"
#include "engine/services/settings_store.h"

namespace sky {

class GameManager : public MonoSingleton<GameManager> {
 public:
  static constexpr const char* lastPlayedStageKey = "n_lastPlayedStage";
  static constexpr const char* randomizeStagesKey = "n_randomizeStages";
  static constexpr const char* cumulativeStagePlayedKey = "n_cumulativeStages";
  // The most stars a stage was ever cleared with: this prefix and the stage's build index.
  static constexpr const char* bestStarsKeyPrefix = "n_bestStars_";

  bool isLevelActive = false;
  bool isLevelSuccessful = false;

  Event<> LevelStartedEvent{"GameManager.LevelStartedEvent"};
  Event<> LevelEndedEvent{"GameManager.LevelEndedEvent"};
  Event<> LevelSuccessEvent{"GameManager.LevelSuccessEvent"};
  Event<> LevelFailedEvent{"GameManager.LevelFailedEvent"};
  Event<> LevelAboutToChangeEvent{"GameManager.LevelAboutToChangeEvent"};

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnStart() override;

  void StartGame();
  void EndGame(bool success);
  void NextStage();
  // Leaves this stage for the stage at `buildIndex` (clamped to the build's stages) the way
  // NextStage does, remembering it for the next launch; the level number and mode stay as they
  // are. A build without stages leaves nothing to go to: it logs and stays.
  void GoToStage(int buildIndex);
  void RestartScene();
  // The level number shown to the player.
  int GetTotalStagePlayed() const;
  // The best stars kept for the stage at `buildIndex`; 0 when it was never cleared.
  int GetBestStars(int buildIndex) const;
  // Keeps `stars` as this stage's best when they beat the kept one, which is never lowered.
  // Returns the best after the call.
  int RecordStars(int stars);
  static std::string BestStarsKey(int buildIndex);

 private:
  int RandomScene();
  // Stores `stage` as the one to reopen with the writes already in `progress`, reports the level
  // `passed` if there is one (after the progress, whose place its outbox row must never take),
  // then announces the change and loads it.
  void LeaveFor(int stage, SettingsStore::Batch& progress, std::optional<int> passed = {});
};

}  // namespace sky
