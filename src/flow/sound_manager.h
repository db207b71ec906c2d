// The game's sound switches: applies the stored mute and starts the music loop when a scene
// opens (the boot scene in a normal run, a stage when a run starts in one). The loop belongs to
// the engine's audio and keeps playing across scene loads, so only the first opening starts it.
#pragma once

#include "engine/scene/component.h"

namespace sky {

class SoundManager : public Component {
 public:
  // 1 while the player has the sound off.
  static constexpr const char* soundMutedKey = "n_soundMuted";

  bool playMusic = true;

  void Reflect(Fields& f) override;
  void OnCreate() override;

  // The stored choice, 0 (or no key) being sound on.
  static bool StoredMute(const SettingsStore& settings);
  // Mutes or unmutes `audio` and keeps the choice for the next launch.
  static void SetMuted(sky::Audio& audio, SettingsStore& settings, bool muted);
};

}  // namespace sky
