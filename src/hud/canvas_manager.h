// The stage's UI panels: shows one of the four at a time with cross-fades, fades the whole
// screen in when the stage opens and out before it is left, and carries the taps that start the
// level, continue to the next stage or restart this one.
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
  enum class PanelType { MainMenu = 0, Game = 1, Success = 2, Fail = 3 };

  Ref<PanelGroup> mainMenuCanvasGroup;
  Ref<PanelGroup> gameCanvasGroup;
  Ref<PanelGroup> successCanvasGroup;
  Ref<PanelGroup> failCanvasGroup;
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

  std::array<Ref<PanelGroup>, 4> canvasArray;
};

}  // namespace sky
