// Plays the parsed score note by note inside the mixer: a pulse lead, a filtered saw bass and
// soft drums, all made per sample, so the loop costs no buffer however long it is. Each note
// starts its oscillator afresh and each step reseeds the noise, so every pass of the loop gives
// the same samples.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/music_score.h"

namespace sky {

class MusicPlayer {
 public:
  MusicPlayer(std::vector<MusicStep> steps, float bpm, int sampleRate);

  // From the top when stopped; a loop fading out fades back in where it is.
  void Start();
  // Fades out over half a second, then rests at the top.
  void Stop();
  bool Playing() const { return playing_; }
  // Adds the music into `mono`.
  void Render(float* mono, int frames);
  int64_t LoopFrames() const { return loopFrames_; }

 private:
  struct Tone {
    double phase = 0, step = 0;
    float level = 0, target = 0;
    float lowPass = 0;
  };
  void BeginStep(size_t index);
  static float Hz(int note);

  std::vector<MusicStep> steps_;
  double stepFrames_;
  int64_t loopFrames_;
  int sampleRate_;
  bool playing_ = false, stopping_ = false;
  float fade_ = 1, fadeStep_;
  int64_t frame_ = 0;  // within the loop
  size_t stepIndex_ = 0;
  int64_t nextStepAt_ = 0;
  Tone lead_, bass_;
  float attack_, leadDecay_, release_;
  float leadCoef_, bassCoef_;
  // Drums: levels decaying from each hit.
  float kick_ = 0, kickHz_ = 0, snare_ = 0, hat_ = 0;
  double kickPhase_ = 0;
  float kickDecay_, kickDrop_, snareDecay_, hatDecay_;
  float hatLast_ = 0;
  uint32_t noise_ = 1;
};

}  // namespace sky
