#include "hud/mute_button.h"

#include "engine/audio/audio.h"
#include "engine/data/fields.h"
#include "engine/ui/image.h"
#include "flow/sound_manager.h"

namespace sky {

SKY_REGISTER_COMPONENT(MuteButton);

void MuteButton::Reflect(Fields& f) {
  f("icon", icon);
  f("soundOnSprite", soundOnSprite);
  f("soundOffSprite", soundOffSprite);
  f("tapSound", tapSound);
  f.Method("Toggle", &MuteButton::Toggle);
}

void MuteButton::OnStart() {
  ShowState();
}

void MuteButton::OnUpdate() {
  ShowState();
}

void MuteButton::Toggle() {
  SoundManager::SetMuted(Audio(), Settings(), !Audio().Muted());
  // After the switch: turning the sound back on is heard, turning it off is not.
  tapSound.PlayCentred(*this);
  ShowState();
}

void MuteButton::ShowState() {
  Image* image = icon.Get();
  if (!image) return;
  const Sprite& shown = Audio().Muted() ? soundOffSprite : soundOnSprite;
  if (image->sprite != shown) image->sprite = shown;
}

}  // namespace sky
