#include "ui/tutorial_controller.h"

#include "flow/game_manager.h"
#include "platform/data/fields.h"
#include "platform/scene/scene_object.h"
#include "platform/services/input.h"
#include "platform/ui/panel_group.h"
#include "platform/ui/ui_system.h"

namespace sky {

SKY_REGISTER_COMPONENT(TutorialController);

void TutorialController::Reflect(Fields& f) {
  f.Method("Show", &TutorialController::Show);
}

void TutorialController::OnCreate() {
  canvas = Ref<PanelGroup>(Object().GetComponent<PanelGroup>());
  if (PanelGroup* panel = canvas.Get()) panel->alpha = 0;
}

void TutorialController::OnStart() {
  if (GameManager* game = GameManager::instance.Get())
    game->LevelStartedEvent.Subscribe(this, &TutorialController::OnLevelStarted);
}

void TutorialController::OnLevelStarted() {
  Invoke("Show", kShowDelay);
}

void TutorialController::Show() {
  if (PanelGroup* panel = canvas.Get()) panel->alpha = 1;
  isShown = true;
}

void TutorialController::OnUpdate() {
  // A press and release inside one frame leave the pointer up at the frame's end; it still counts.
  // A tap on a button (the sound switch) is not the shot the tutorial asks for.
  const bool pointerDown = (Input().Held() || Input().Pressed()) && !Ui().PressStartedOnUi();
  if (!isShown || !pointerDown) return;
  isShown = false;
  if (PanelGroup* panel = canvas.Get()) panel->alpha = 0;
  Destroy(Object(), kDestroyDelay);
}

}  // namespace sky
