#include "flow/sound_manager.h"

#include "engine/audio/audio.h"
#include "engine/data/fields.h"
#include "engine/services/settings_store.h"

namespace sky {

SKY_REGISTER_COMPONENT(SoundManager);

void SoundManager::Reflect(Fields& f) {
  Component::Reflect(f);
  f("playMusic", playMusic);
}

void SoundManager::OnCreate() {
  Audio().SetMuted(StoredMute(Settings()));
  if (playMusic && !Audio().MusicPlaying()) Audio().StartMusic();
}

bool SoundManager::StoredMute(const SettingsStore& settings) {
  return settings.GetInt(soundMutedKey, 0) != 0;
}

void SoundManager::SetMuted(sky::Audio& audio, SettingsStore& settings, bool muted) {
  audio.SetMuted(muted);
  settings.SetInt(soundMutedKey, muted ? 1 : 0);
}

}  // namespace sky
