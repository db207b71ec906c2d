// The "try again" flash of the heads-up display: shown when a platform is reset, it grows to full
// size while fading out over a few seconds, then hides itself.
#pragma once

#include "core/mono_singleton.h"
#include "core/sound_cue.h"

namespace sky {

class Text;

class TryAgainTextController : public MonoSingleton<TryAgainTextController> {
 public:
  SoundCue showSound{"try_again"};

  void Reflect(Fields& f) override;
  void OnStart() override;

  void Show();

 private:
  static constexpr float kShowSeconds = 3;
  static constexpr float kStartScale = 0.75f;

  Ref<Text> text;  // the label of this object
};

}  // namespace sky
