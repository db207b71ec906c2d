#include "hud/canvas_manager.h"

#include <string>
#include <utility>

#include "engine/data/fields.h"
#include "engine/scene_manager.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "hud/deploy_all_indicator.h"
#include "level/level_manager.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(CanvasManager);

void CanvasManager::Reflect(Fields& f) {
  f("mainMenuCanvasGroup", mainMenuCanvasGroup);
  f("gameCanvasGroup", gameCanvasGroup);
  f("successCanvasGroup", successCanvasGroup);
  f("failCanvasGroup", failCanvasGroup);
  f("fullGameCanvasGroup", fullGameCanvasGroup);
  f("screenFader", screenFader);
  f("levelText", levelText);
  f("buttonSound", buttonSound);
  f("successSound", successSound);
  f.Method("OnTapStart", &CanvasManager::OnTapStart);
  f.Method("OnTapContinue", &CanvasManager::OnTapContinue);
  f.Method("OnTapRestart", &CanvasManager::OnTapRestart);
  f.Method("OnTapFullGame", &CanvasManager::OnTapFullGame);
}

void CanvasManager::OnStart() {
  canvasArray = {mainMenuCanvasGroup, gameCanvasGroup, successCanvasGroup, failCanvasGroup,
                 fullGameCanvasGroup};
  for (const Ref<PanelGroup>& panel : canvasArray) {
    if (!panel) continue;
    panel->Object().SetActive(true);
    panel->alpha = 0;
  }
  FadeInScreen(kScreenFadeSeconds);
  ShowPanel(PanelType::MainMenu);

  if (LevelManager* level = LevelManager::instance.Get())
    level->PlatformSettledEvent.Subscribe(this, &CanvasManager::OnPlatformSettled);
  GameManager* game = GameManager::instance.Get();
  if (!game) return;
  if (levelText) {
    levelText->text = "Level " + std::to_string(game->GetTotalStagePlayed());
    // The level the menu offers, for runs that read the trace instead of the screen.
    TraceLine("level", {{"text", levelText->text}});
  }
  game->LevelSuccessEvent.Subscribe(this, &CanvasManager::OnLevelSuccess);
  game->LevelEndedEvent.Subscribe(this, &CanvasManager::OnLevelEnded);
  if (PlayerController* player = PlayerController::instance.Get()) {
    player->BossPlatformReachedEvent.Subscribe(this, &CanvasManager::OnBossPlatformReached);
    player->FinalGroupLandedEvent.Subscribe(this, &CanvasManager::OnFinalGroupLanded);
  }
}

void CanvasManager::OnPlatformSettled() {
  if (PanelGroup* hud = gameCanvasGroup.Get()) hud->alpha = 1;
}

void CanvasManager::OnBossPlatformReached() {
  if (DeployAllIndicator* indicator = DeployAllIndicator::instance.Get()) indicator->Show();
}

void CanvasManager::OnFinalGroupLanded() {
  // The boss fight is watched without the game panel.
  if (PanelGroup* hud = gameCanvasGroup.Get()) hud->alpha = 0;
  if (DeployAllIndicator* indicator = DeployAllIndicator::instance.Get()) indicator->Hide();
}

void CanvasManager::ShowPanel(PanelType panelId) {
  for (size_t i = 0; i < canvasArray.size(); ++i) {
    PanelGroup* panel = canvasArray[i].Get();
    if (!panel) continue;
    if (static_cast<size_t>(panelId) == i) {
      FadePanelIn(*panel);
    } else {
      FadePanelOut(*panel);
    }
  }
}

// Older fades are left running: the newer tween is applied after them each frame, so the last
// request decides what is seen, and the input flag set last holds.
void CanvasManager::FadePanelIn(PanelGroup& panel) {
  Tweens().Alpha(panel, 1, kPanelFadeSeconds);
  panel.takesInput = true;
}

void CanvasManager::FadePanelOut(PanelGroup& panel) {
  Tweens().Alpha(panel, 0, kPanelFadeSeconds);
  panel.takesInput = false;
}

void CanvasManager::OnLevelSuccess() {
  ShowPanel(PanelType::Success);
  successSound.PlayCentred(*this);
}

void CanvasManager::OnLevelEnded() {
  ShowPanel(PanelType::Fail);
}

void CanvasManager::OnTapStart() {
  buttonSound.PlayCentred(*this);
  if (GameManager* game = GameManager::instance.Get()) game->StartGame();
  ShowPanel(PanelType::Game);
}

void CanvasManager::OnTapContinue() {
  buttonSound.PlayCentred(*this);
  // A playable build's last stage leads to the full game, not round to its first again.
  const std::string& url = Scenes().FullGameUrl();
  if (!url.empty() && Scenes().ActiveSceneIndex() == Scenes().SceneCount() - 1) {
    if (fullGameShown_) return;
    fullGameShown_ = true;
    TraceLine("full_game", {{"url", url}});
    ShowPanel(PanelType::FullGame);
    return;
  }
  FadeOutScreen(
      [] {
        if (GameManager* game = GameManager::instance.Get()) game->NextStage();
      },
      kScreenFadeSeconds);
}

void CanvasManager::OnTapRestart() {
  buttonSound.PlayCentred(*this);
  FadeOutScreen(
      [] {
        if (GameManager* game = GameManager::instance.Get()) game->RestartScene();
      },
      kScreenFadeSeconds);
}

void CanvasManager::OnTapFullGame() {
  const std::string& url = Scenes().FullGameUrl();
  if (!fullGameShown_ || url.empty()) return;
  buttonSound.PlayCentred(*this);
  GetWorld().OpenUrl(url);
}

void CanvasManager::FadeOutScreen(std::function<void()> callback, float duration) {
  FadeScreen(0, 1, duration, std::move(callback));
}

void CanvasManager::FadeOutScreen(float duration) {
  FadeScreen(0, 1, duration, {});
}

void CanvasManager::FadeInScreen(std::function<void()> callback, float duration) {
  FadeScreen(1, 0, duration, std::move(callback));
}

void CanvasManager::FadeInScreen(float duration) {
  FadeScreen(1, 0, duration, {});
}

void CanvasManager::FadeScreen(float from, float to, float duration,
                               std::function<void()> callback) {
  Image* fader = screenFader.Get();
  if (!fader) {
    if (callback) callback();
    return;
  }
  TweenHandle tween = Tweens().Alpha(*fader, to, duration).From(from);
  if (callback) tween.OnComplete(std::move(callback));
}

}  // namespace sky
