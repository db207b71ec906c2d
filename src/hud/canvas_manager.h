// The stage's UI panels: shows one of the five at a time with cross-fades, fades the whole
// screen in when the stage opens and out before it is left, and carries the taps that start the
// level, continue to the next stage or restart this one. In a playable build (a sample of the
// game with the full game's address) continuing from its last stage shows the full-game panel,
// whose tap sends the player to the full game.
#pragma once

#include <array>
#include <functional>

#include "core/mono_singleton.h"
#include "core/sound_cue.h"

namespace sky {

class Image;
class PanelGroup;
class Text;

class CanvasManager : public MonoSingleton<CanvasManager> {
 public:
  enum class PanelType { MainMenu = 0, Game = 1, Success = 2, Fail = 3, FullGame = 4 };

  Ref<PanelGroup> mainMenuCanvasGroup;
  Ref<PanelGroup> gameCanvasGroup;
  Ref<PanelGroup> successCanvasGroup;
  Ref<PanelGroup> failCanvasGroup;
  Ref<PanelGroup> fullGameCanvasGroup;
  Ref<Image> screenFader;
  Ref<Text> levelText;
  SoundCue buttonSound{{"button"}};    // start, continue and restart taps
  SoundCue successSound{{"success"}};  // the level is won

  void Reflect(Fields& f) override;
  void OnStart() override;

  void ShowPanel(PanelType panelId);

  // Bound to UI controls in the scene data.
  void OnTapStart();
  void OnTapContinue();
  void OnTapRestart();
  void OnTapFullGame();
  // The full-game panel was asked for: the sample is over.
  bool FullGameShown() const { return fullGameShown_; }

  void FadeOutScreen(std::function<void()> callback, float duration);
  void FadeOutScreen(float duration);
  void FadeInScreen(std::function<void()> callback, float duration);
  void FadeInScreen(float duration);

  // How long the whole screen takes to fade before a stage is left.
  static constexpr float kScreenFadeSeconds = 1;

 private:
  static constexpr float kPanelFadeSeconds = 0.75f;

  void FadePanelIn(PanelGroup& panel);
  void FadePanelOut(PanelGroup& panel);
  void OnLevelSuccess();
  void OnLevelEnded();
  void OnBossPlatformReached();
  void OnPlatformSettled();
  void OnFinalGroupLanded();
  void FadeScreen(float from, float to, float duration, std::function<void()> callback);

  std::array<Ref<PanelGroup>, 5> canvasArray;
  bool fullGameShown_ = false;
};

}  // namespace sky
