#include "hud/tutorial_controller.h"

#include "engine/data/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/services/settings_store.h"
#include "engine/ui/panel_group.h"
#include "flow/game_manager.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(TutorialController);

void TutorialController::Reflect(Fields& f) {
  f("isShown", isShown);
  f.Method("Show", &TutorialController::Show);
}

void TutorialController::OnCreate() {
  canvas = Ref<PanelGroup>(Object().GetComponent<PanelGroup>());
  if (PanelGroup* panel = canvas.Get()) panel->alpha = 0;
}

void TutorialController::OnStart() {
  if (Settings().GetInt(tutorialSeenKey, 0) != 0) {
    Destroy(Object());
    return;
  }
  if (GameManager* game = GameManager::instance.Get())
    game->LevelStartedEvent.Subscribe(this, &TutorialController::OnLevelStarted);
  if (PlayerController* player = PlayerController::instance.Get())
    player->ShotEvent.Subscribe(this, &TutorialController::OnShot);
}

void TutorialController::OnLevelStarted() {
  Invoke("Show", kShowDelay);
}

void TutorialController::Show() {
  if (PanelGroup* panel = canvas.Get()) panel->alpha = 1;
  isShown = true;
}

// A shot fired before the hint came up taught the same: it is never shown then.
void TutorialController::OnShot() {
  if (Settings().GetInt(tutorialSeenKey, 0) == 0) Settings().SetInt(tutorialSeenKey, 1);
  CancelInvoke("Show");
  if (PlayerController* player = PlayerController::instance.Get())
    player->ShotEvent.Unsubscribe(this, &TutorialController::OnShot);
  isShown = false;
  if (PanelGroup* panel = canvas.Get()) panel->alpha = 0;
  Destroy(Object(), kDestroyDelay);
}

}  // namespace sky
