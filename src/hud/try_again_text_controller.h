// The "try again" flash of the heads-up display: shown when a platform is reset, the label on its
// dark plate gives a short shake, grows to full size and fades out over a few seconds, then both
// hide again.
#pragma once

#include "core/mono_singleton.h"
#include "core/sound_cue.h"

namespace sky {

class Image;
class RectTransform;
class Text;

class TryAgainTextController : public MonoSingleton<TryAgainTextController> {
 public:
  SoundCue showSound{{"try_again"}};

  void Reflect(Fields& f) override;
  void OnStart() override;

  void Show();

 private:
  static constexpr float kShowSeconds = 3;
  static constexpr float kStartScale = 0.75f;
  // A side-to-side shake that dies away: its reach in canvas units, its swings and its length.
  static constexpr float kShakeReach = 14;
  static constexpr int kShakeSwings = 4;
  static constexpr float kShakeSeconds = 0.35f;

  Ref<Text> text;    // the label of this object
  Ref<Image> plate;  // the dark plate behind it, on this object too
  Ref<RectTransform> box;
  float plateAlpha_ = 1;  // the plate's alpha as the data gives it: where each show starts
  float restX_ = 0;       // where the shake comes back to
};

}  // namespace sky
