// The audio thread's side of the sound: a fixed pool of voices playing the effects' samples, the
// music loop, the bus volumes and a limiter, fed by commands through a lock-free ring. Render
// never allocates, locks or waits; everything it uses is made when the mixer is.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/audio/command_ring.h"
#include "platform/audio/music_player.h"

namespace sky {

struct MixerCommand {
  enum class Kind : uint8_t { Play, Volume, Mute, MusicStart, MusicStop };
  Kind kind = Kind::Play;
  uint16_t sound = 0;  // Play; the bus for Volume
  float gain = 0;      // Play, Volume; Mute: 1 muted, 0 not
  float pitch = 1;     // Play: a playback-rate ratio
};

class Mixer {
 public:
  static constexpr int kVoices = 32;
  // Peak of the mix after the limiter: 1 dB under full scale.
  static constexpr float kCeiling = 0.891f;

  // `sounds` are mono samples at `soundRate`, each ending in a zero sample.
  Mixer(std::vector<std::vector<float>> sounds, int soundRate, int outputRate,
        MusicPlayer music);

  // Producer side (the game's thread): false when the ring is full and the command was dropped.
  bool Send(const MixerCommand& command) { return commands_.Push(command); }

  // Consumer side (the audio thread): applies the waiting commands, then writes `frames`
  // interleaved stereo frames.
  void Render(float* stereo, int frames);

  int OutputRate() const { return outputRate_; }
  int ActiveVoices() const;
  int64_t MusicLoopFrames() const { return music_.LoopFrames(); }

 private:
  struct Voice {
    const float* samples = nullptr;
    uint32_t last = 0;  // index of the closing zero sample
    double position = 0, step = 1;
    float gain = 0;
  };
  static constexpr int kBlock = 256;

  void Apply(const MixerCommand& c);
  void Start(const MixerCommand& c);
  void RenderBlock(float* stereo, int frames);

  CommandRing<MixerCommand, 256> commands_;
  std::vector<std::vector<float>> sounds_;
  double rateRatio_;
  int outputRate_;
  MusicPlayer music_;
  std::array<Voice, kVoices> voices_{};
  std::array<float, kBlock> effects_{}, musicBlock_{};
  // Bus gains (master, effects, music) move to their targets in a straight ramp of 10 ms, so a
  // change never clicks and a muted mix reaches exact silence.
  std::array<float, 3> gain_{1, 1, 1}, target_{1, 1, 1};
  bool muted_ = false;
  float ramp_;
  // The limiter looks kLookahead frames ahead: the gain slopes down in a straight line to meet
  // each peak before it leaves the delay, so loud moments get quieter instead of flat-topped.
  static constexpr int kLookahead = 64, kHold = 24;
  std::array<float, kLookahead + 1> delayed_{}, needed_{};
  int delayAt_ = 0;
  int sinceLoud_ = kLookahead + 1;  // frames since a frame needing gain reduction came in
  float limiter_ = 1, limiterRelease_;
};

}  // namespace sky
