#include "engine/audio/music_player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sky {

namespace {

float PerSample(float seconds, int rate) {
  return std::exp(-1.f / (seconds * static_cast<float>(rate)));
}

float OnePole(float hz, int rate) {
  return 1 - std::exp(-2 * std::numbers::pi_v<float> * hz / static_cast<float>(rate));
}

}  // namespace

MusicPlayer::MusicPlayer(std::vector<MusicStep> steps, float bpm, int sampleRate)
    : steps_(std::move(steps)),
      stepFrames_(sampleRate * 30.0 / bpm),  // an eighth note
      loopFrames_(std::llround(static_cast<double>(steps_.size()) * stepFrames_)),
      sampleRate_(sampleRate),
      fadeStep_(1.f / (0.5f * static_cast<float>(sampleRate))),
      attack_(1 - PerSample(0.004f, sampleRate)),
      leadDecay_(1 - PerSample(0.25f, sampleRate)),
      release_(1 - PerSample(0.03f, sampleRate)),
      leadCoef_(OnePole(2400, sampleRate)),
      bassCoef_(OnePole(420, sampleRate)),
      kickDecay_(PerSample(0.11f, sampleRate)),
      kickDrop_(PerSample(0.04f, sampleRate)),
      snareDecay_(PerSample(0.06f, sampleRate)),
      hatDecay_(PerSample(0.014f, sampleRate)) {}

float MusicPlayer::Hz(int note) {
  return 440.f * std::exp2(static_cast<float>(note - 69) / 12.f);
}

void MusicPlayer::Start() {
  if (playing_ && stopping_) {
    stopping_ = false;
    return;
  }
  if (playing_ || steps_.empty()) return;
  playing_ = true;
  stopping_ = false;
  fade_ = 1;
  frame_ = 0;
  stepIndex_ = 0;
  nextStepAt_ = 0;
  lead_ = bass_ = Tone{};
  kick_ = snare_ = hat_ = hatLast_ = 0;
  kickHz_ = 0;
  kickPhase_ = 0;
}

void MusicPlayer::Stop() {
  if (playing_) stopping_ = true;
}

void MusicPlayer::BeginStep(size_t index) {
  const MusicStep& s = steps_[index];
  auto begin = [this](Tone& t, int16_t note) {
    if (note == MusicStep::kHold) return;
    if (note == MusicStep::kRest) {
      t.target = 0;
      return;
    }
    t.phase = 0;
    t.step = Hz(note) / sampleRate_;
    t.target = 1;
  };
  begin(lead_, s.lead);
  begin(bass_, s.bass);
  if (s.drums & kKick) kick_ = 1, kickHz_ = 110, kickPhase_ = 0;
  if (s.drums & kSnare) snare_ = 1;
  if (s.drums & kHat) hat_ = 1;
  noise_ = static_cast<uint32_t>(index) * 2654435761u + 1;
}

void MusicPlayer::Render(float* mono, int frames) {
  if (!playing_) return;
  const float rate = static_cast<float>(sampleRate_);
  for (int i = 0; i < frames; ++i) {
    if (frame_ == nextStepAt_) {
      BeginStep(stepIndex_);
      ++stepIndex_;
      nextStepAt_ = std::llround(static_cast<double>(stepIndex_) * stepFrames_);
      if (stepIndex_ == steps_.size()) {
        stepIndex_ = 0;
        nextStepAt_ = 0;
      }
    }
    // Lead: a 25% pulse softened by a low-pass; it swells to the note and sinks to half.
    Tone& l = lead_;
    if (l.target > 0 && l.level < l.target) {
      l.level += (1.05f - l.level) * attack_;
      if (l.level >= 1) l.target = 0.5f, l.level = 1;
    } else if (l.target > 0) {
      l.level += (l.target - l.level) * leadDecay_;
    } else {
      l.level -= l.level * release_;
    }
    const float pulse = l.phase < 0.25 ? 1.f : -0.33f;
    l.lowPass += (pulse - l.lowPass) * leadCoef_;
    l.phase += l.step;
    l.phase -= std::floor(l.phase);

    Tone& b = bass_;
    b.level += ((b.target > 0 ? 1.f : 0.f) - b.level) * (b.target > 0 ? attack_ : release_);
    b.lowPass += (static_cast<float>(2 * b.phase - 1) - b.lowPass) * bassCoef_;
    b.phase += b.step;
    b.phase -= std::floor(b.phase);

    noise_ = noise_ * 1664525u + 1013904223u;
    const float white = static_cast<float>(noise_ >> 8) * (2.f / 16777216.f) - 1;
    const float kick = std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(kickPhase_));
    kickPhase_ += (45 + kickHz_) / rate;
    kickPhase_ -= std::floor(kickPhase_);
    kickHz_ *= kickDrop_;
    const float hat = white - hatLast_;
    hatLast_ = white;

    // About 12 dB under the effects' peaks, so the loop sits beneath them.
    const float v = 0.45f * (0.15f * l.lowPass * l.level + 0.24f * b.lowPass * b.level +
                             0.34f * kick * kick_ + 0.09f * white * snare_ + 0.035f * hat * hat_);
    kick_ *= kickDecay_;
    snare_ *= snareDecay_;
    hat_ *= hatDecay_;
    // Decays left alone sink into denormal floats, which are many times slower to multiply.
    for (float* level : {&kick_, &snare_, &hat_, &l.level, &b.level})
      if (*level < 1e-7f) *level = 0;

    if (stopping_) {
      fade_ -= fadeStep_;
      if (fade_ <= 0) {
        playing_ = stopping_ = false;
        return;
      }
    } else if (fade_ < 1) {
      fade_ = std::min(1.f, fade_ + fadeStep_);  // started again while fading out
    }
    mono[i] += v * fade_;
    if (++frame_ == loopFrames_) frame_ = 0;
  }
}

}  // namespace sky
