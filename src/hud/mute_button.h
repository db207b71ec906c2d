// The sound switch of the menu and the game panel: a tap turns the sound off or back on, keeps
// the choice in the settings store, and the icon shows a speaker with waves (on) or with a cross
// (off). Each copy follows the audio's state, so a tap on one shows on the other.
#pragma once

#include "core/sound_cue.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/sprite.h"

namespace sky {

class Image;

class MuteButton : public Component {
 public:
  Ref<Image> icon;
  Sprite soundOnSprite{"SoundOn"};
  Sprite soundOffSprite{"SoundOff"};
  SoundCue tapSound{{"button"}};

  void Reflect(Fields& f) override;
  void OnStart() override;
  void OnUpdate() override;

  // Bound to the button's tap in the scene data.
  void Toggle();

 private:
  void ShowState();
};

}  // namespace sky
