// Sound: short effects played by name and one music loop, mixed on the audio device, into a
// file, or into nothing. Game code only names what to play; the mixer owns voices and caps, so
// a call never waits on the device and a crowd of callers cannot flood it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace sky {

enum class AudioBus { Master, Effects, Music };

class Audio {
 public:
  explicit Audio(uint64_t seed = 0);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Plays effect `name` at `volume` (0..1), its pitch varied at random by up to
  // ±`pitchVariation` (a ratio: 0.1 is ±10%). Returns false when the name is unknown or the
  // effect's caps for this frame are full; neither is an error. The variation draws from the
  // audio's own generator, so sound never changes what the game's Random gives.
  bool Play(std::string_view name, float volume = 1.f, float pitchVariation = 0.f);
  bool Has(std::string_view name) const;

  void StartMusic();
  void StopMusic();
  bool MusicPlaying() const { return musicPlaying_; }

  // Bus volumes in 0..1; mute silences the master bus and keeps the volumes.
  void SetVolume(AudioBus bus, float volume);
  float Volume(AudioBus bus) const;
  void SetMuted(bool muted) { muted_ = muted; }
  bool Muted() const { return muted_; }

  // Once per frame, by the world after the frame's calls: closes the frame's caps.
  void EndFrame(float dt);

  // The trace (or a test) watching every effect that started a voice.
  void SetObserver(std::function<void(std::string_view name)> observer) {
    observer_ = std::move(observer);
  }

 private:
  std::function<void(std::string_view)> observer_;
  float volumes_[3] = {1.f, 1.f, 1.f};
  bool muted_ = false;
  bool musicPlaying_ = false;
};

}  // namespace sky
