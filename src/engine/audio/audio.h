// Sound: short effects played by name and one music loop, mixed on the audio device, into a
// file, or into nothing. Game code only names what to play; the service caps the starts of each
// frame and the mixer owns the voices, so a call never waits on the device and a crowd of
// callers cannot flood it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/id.h"

namespace sky {

class AudioDevice;
class Mixer;

enum class AudioBus { Master, Effects, Music };

struct SoundTag;
// One effect of the game's fixed table, which lives for the whole run (generation 1); the default
// id names none.
using SoundId = Id<SoundTag>;

// How one effect is asked for. Effects placed in the world pass the pan of their place on the
// screen; screen sounds (buttons, panels) leave it centred.
struct SoundParams {
  float volume = 1;           // 0..1
  float pitchVariation = 0;   // ±share of the pitch (0.1 is ±10%), at most 0.5
  float volumeVariation = 0;  // share the level may drop below `volume` (0.3: 70% to 100%)
  float pan = 0;              // -1 hard left, 0 centre, 1 hard right
};

// One start as the caps let it through: what the mixer plays and the trace shows.
struct SoundStart {
  std::string_view name;
  float gain = 1;   // after the level variation
  float pitch = 1;  // playback-rate ratio after the pitch variation
  float pan = 0;
};

class Audio {
 public:
  // Starts of all effects together one frame may ask for; each effect has its own, lower cap.
  static constexpr int kMaxStartsPerFrame = 6;
  // The rate the effects are made at, and the files are written at.
  static constexpr int kSampleRate = 48000;

  explicit Audio(uint64_t seed = 0);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Plays effect `name` at `volume` (0..1), its pitch varied at random by up to
  // ±`pitchVariation` (a ratio: 0.1 is ±10%, at most 0.5). Returns false when the name is
  // unknown or the frame's caps are full; neither is an error. The variation draws from the
  // audio's own generator, so sound never changes what the game's Random gives. Whether a call
  // plays depends on the calls alone, never on the output, so traces match with or without one.
  // Each start also drops its level by a share up to `volumeVariation`, from the same generator,
  // so a fight's many hits do not sound like one sample on a loop.
  bool Play(SoundId sound, const SoundParams& params);
  bool Play(std::string_view name, const SoundParams& params) { return Play(Find(name), params); }
  bool Play(std::string_view name, float volume = 1.f, float pitchVariation = 0.f) {
    return Play(name, SoundParams{volume, pitchVariation});
  }
  bool Has(std::string_view name) const;
  // The effect's id, for callers that play it often; none for a name the table lacks.
  static SoundId Find(std::string_view name);
  // Empty for an id that names none.
  static std::string_view NameOf(SoundId sound);

  void StartMusic();
  void StopMusic();  // fades out
  bool MusicPlaying() const { return musicPlaying_; }

  // Bus volumes in 0..1; mute silences the master bus and keeps the volumes.
  void SetVolume(AudioBus bus, float volume);
  float Volume(AudioBus bus) const;
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }

  // Once per frame, by the world after the frame's calls: closes the frame's caps, and with a
  // sink renders exactly `dt` of the mix into it.
  void EndFrame(float dt);

  // The trace (or a test) watching every effect the caps let start, with what was drawn for it;
  // the second form sees the names alone.
  void SetObserver(std::function<void(const SoundStart& start)> observer) {
    observer_ = std::move(observer);
  }
  void SetObserver(std::function<void(std::string_view name)> observer) {
    if (!observer) {
      observer_ = nullptr;
      return;
    }
    observer_ = [names = std::move(observer)](const SoundStart& start) { names(start.name); };
  }

  // Outputs; with none (a headless run) the calls are capped and observed, and nothing mixes.
  // The SDL device: false with `error` filled when none opens, and the run stays silent.
  bool OpenDevice(std::string& error);
  // Each EndFrame(dt) renders dt of interleaved stereo at `sampleRate` into `sink`, which
  // returns false once it can take no more. The same calls give the same samples. With no sink
  // the mixer waits to be pulled, as by a device (the tests and the bench pull it themselves).
  using Sink = std::function<bool(const float* stereo, int frames)>;
  void RenderInto(Sink sink, int sampleRate = kSampleRate);
  // Holds the device silent (a hidden window) or lets it play on; no effect without a device.
  void SetDevicePaused(bool paused);
  // Lets go of the device or the sink.
  void CloseOutput();

  // The mixer, for the bench and the tests that measure it; null without an output.
  Mixer* MixerForTests() const { return mixer_.get(); }

 private:
  void MakeMixer(int outputRate);
  float NextUnit();

  std::function<void(const SoundStart&)> observer_;
  std::array<float, 3> volumes_{1.f, 1.f, 1.f};
  bool muted_ = false;
  bool musicPlaying_ = false;
  // The frame's starts, per effect in the table's order and in all.
  std::vector<uint8_t> started_;
  // Per effect, the mixer's number of its first render; its variants follow it.
  std::vector<uint16_t> firstRender_;
  int startedAll_ = 0;
  uint64_t random_;
  double clock_ = 0;  // game time, from the frames' dt
  // The sink's clock: frames owed are those up to the time passed, rounded, less those written.
  double sinkSeconds_ = 0;
  int64_t sinkFrames_ = 0;
  Sink sink_;
  std::vector<float> sinkBlock_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<AudioDevice> device_;  // after the mixer: the callback stops before it goes
};

}  // namespace sky
