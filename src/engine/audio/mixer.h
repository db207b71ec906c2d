// The audio thread's side of the sound: a fixed pool of voices playing the effects' samples, the
// music loop, the bus volumes and a limiter. Effect starts come through a lock-free ring; the
// volumes, mute and whether music plays are published as atomic values instead, so they are
// never lost to a full ring while the device is not pulling (a browser page before its first
// tap). Render never allocates, locks or waits; everything it uses is made when the mixer is.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/audio/command_ring.h"
#include "engine/audio/music_player.h"

namespace sky {

struct PlayCommand {
  uint16_t sound = 0;
  float gain = 0;
  float pitch = 1;   // a playback-rate ratio
  float pan = 0;     // -1 left .. 1 right
  double asked = 0;  // the game clock when the start was asked for
};

class Mixer {
 public:
  static constexpr int kVoices = 32;
  // Peak of the mix after the limiter: 1 dB under full scale.
  static constexpr float kCeiling = 0.891f;
  // A start waiting longer than this on the game clock is dropped, not played late.
  static constexpr double kStaleSeconds = 0.25;

  // `sounds` are mono samples at `soundRate`, each ending in a zero sample.
  Mixer(std::vector<std::vector<float>> sounds, int soundRate, int outputRate, MusicPlayer music);

  // Producer side (the game's thread). Play is false when the ring is full and the start was
  // dropped; the rest always take.
  bool Play(const PlayCommand& command) { return commands_.Push(command); }
  void SetBus(int bus, float volume) {
    if (bus >= 0 && bus < 3) bus_[static_cast<size_t>(bus)].store(volume);
  }
  void SetMuted(bool muted) { muted_.store(muted); }
  void SetMusic(bool playing) { musicWanted_.store(playing); }
  void SetClock(double seconds) { clock_.store(seconds); }

  // The equal-power pan law, scaled so a centred voice plays at its gain on both channels as a
  // mono mix would: left² + right² stays 2 wherever the voice sits.
  static void PanGains(float pan, float& left, float& right);

  // Consumer side (the audio thread): takes the published state and the waiting starts, then
  // writes `frames` interleaved stereo frames.
  void Render(float* stereo, int frames);

  int OutputRate() const { return outputRate_; }
  int ActiveVoices() const;  // on the rendering thread, or between Render calls
  int64_t MusicLoopFrames() const { return music_.LoopFrames(); }

 private:
  struct Voice {
    const float* samples = nullptr;
    uint32_t last = 0;  // index of the closing zero sample
    double position = 0, step = 1;
    float gain = 0;             // the start's level, which the choice of a voice to take weighs
    float left = 0, right = 0;  // gain times the pan law's share of each channel
  };
  static constexpr int kBlock = 256;

  void Start(const PlayCommand& c);
  void RenderBlock(float* stereo, int frames, const std::array<float, 3>& target);

  CommandRing<PlayCommand, 256> commands_;
  std::array<std::atomic<float>, 3> bus_{1.f, 1.f, 1.f};
  std::atomic<bool> muted_{false}, musicWanted_{false};
  std::atomic<double> clock_{0};
  bool musicOn_ = false;
  std::vector<std::vector<float>> sounds_;
  double rateRatio_;
  int outputRate_;
  MusicPlayer music_;
  std::array<Voice, kVoices> voices_{};
  std::array<float, kBlock> effectsLeft_{}, effectsRight_{}, musicBlock_{};
  // Bus gains (master, effects, music) move to their targets in a straight ramp of 10 ms, so a
  // change never clicks and a muted mix reaches exact silence.
  std::array<float, 3> gain_{1, 1, 1};
  float ramp_;
  // The limiter looks kLookahead frames ahead: the gain slopes down in a straight line to meet
  // each peak before it leaves the delay, so loud moments get quieter instead of flat-topped.
  static constexpr int kLookahead = 64, kHold = 24;
  // Both channels share one gain, so a loud sound on one side never shifts the stereo picture.
  std::array<float, kLookahead + 1> delayedLeft_{}, delayedRight_{}, needed_{};
  int delayAt_ = 0;
  int sinceLoud_ = kLookahead + 1;  // frames since a frame needing gain reduction came in
  float limiter_ = 1, limiterRelease_;
};

}  // namespace sky
