#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sky {

Mixer::Mixer(std::vector<std::vector<float>> sounds, int soundRate, int outputRate,
             MusicPlayer music)
    : sounds_(std::move(sounds)),
      rateRatio_(static_cast<double>(soundRate) / outputRate),
      outputRate_(outputRate),
      music_(std::move(music)),
      ramp_(1.f / (0.01f * static_cast<float>(outputRate))),
      limiterRelease_(1 - std::exp(-1.f / (0.15f * static_cast<float>(outputRate)))) {}

int Mixer::ActiveVoices() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.samples; }));
}

void Mixer::PanGains(float pan, float& left, float& right) {
  const float p = pan == pan ? std::clamp(pan, -1.f, 1.f) : 0.f;
  // cos written as the sine of the other side's angle: exactly silent at a full side, and the
  // same number on both channels at the centre.
  constexpr float kQuarter = std::numbers::pi_v<float> / 4;
  left = std::numbers::sqrt2_v<float> * std::sin((1 - p) * kQuarter);
  right = std::numbers::sqrt2_v<float> * std::sin((1 + p) * kQuarter);
}

void Mixer::Start(const PlayCommand& c) {
  if (c.sound >= sounds_.size() || sounds_[c.sound].size() < 2) return;
  // A free voice, else the one with the least left to give: its gain times what remains.
  Voice* chosen = nullptr;
  float quietest = 0;
  for (Voice& v : voices_) {
    if (!v.samples) {
      chosen = &v;
      break;
    }
    const float left = v.gain * static_cast<float>(1 - v.position / v.last);
    if (!chosen || left < quietest) chosen = &v, quietest = left;
  }
  const std::vector<float>& s = sounds_[c.sound];
  chosen->samples = s.data();
  chosen->last = static_cast<uint32_t>(s.size() - 1);
  chosen->position = 0;
  chosen->step = rateRatio_ * c.pitch;
  chosen->gain = c.gain;
  PanGains(c.pan, chosen->left, chosen->right);
  chosen->left *= c.gain;
  chosen->right *= c.gain;
}

void Mixer::Render(float* stereo, int frames) {
  if (const bool wanted = musicWanted_.load(); wanted != musicOn_) {
    musicOn_ = wanted;
    if (wanted) {
      music_.Start();
    } else {
      music_.Stop();
    }
  }
  const double now = clock_.load();
  PlayCommand c;
  while (commands_.Pop(c))
    if (now - c.asked <= kStaleSeconds) Start(c);
  std::array<float, 3> target;
  for (size_t b = 0; b < target.size(); ++b) target[b] = bus_[b].load();
  if (muted_.load()) target[0] = 0;
  for (int done = 0; done < frames; done += kBlock)
    RenderBlock(stereo + 2 * done, std::min(kBlock, frames - done), target);
}

void Mixer::RenderBlock(float* stereo, int frames, const std::array<float, 3>& target) {
  std::fill_n(effectsLeft_.begin(), frames, 0.f);
  std::fill_n(effectsRight_.begin(), frames, 0.f);
  std::fill_n(musicBlock_.begin(), frames, 0.f);
  for (Voice& v : voices_) {
    if (!v.samples) continue;
    for (int i = 0; i < frames; ++i) {
      const auto at = static_cast<uint32_t>(v.position);
      if (at >= v.last) {
        v.samples = nullptr;
        break;
      }
      const auto t = static_cast<float>(v.position - at);
      const float sample = v.samples[at] + (v.samples[at + 1] - v.samples[at]) * t;
      effectsLeft_[i] += sample * v.left;
      effectsRight_[i] += sample * v.right;
      v.position += v.step;
    }
  }
  music_.Render(musicBlock_.data(), frames);
  for (int i = 0; i < frames; ++i) {
    for (size_t b = 0; b < gain_.size(); ++b)
      gain_[b] += std::clamp(target[b] - gain_[b], -ramp_, ramp_);
    const float music = musicBlock_[i] * gain_[2];
    const float left = (effectsLeft_[i] * gain_[1] + music) * gain_[0];
    const float right = (effectsRight_[i] * gain_[1] + music) * gain_[0];
    const float size = std::max(std::abs(left), std::abs(right));
    const float needed = size > kCeiling ? kCeiling / size : 1.f;
    delayedLeft_[delayAt_] = left;
    delayedRight_[delayAt_] = right;
    needed_[delayAt_] = needed;
    delayAt_ = delayAt_ == kLookahead ? 0 : delayAt_ + 1;  // now the oldest frame, leaving
    sinceLoud_ = needed < 1 ? 0 : std::min(sinceLoud_ + 1, kLookahead + 1);
    float allowed = 1;
    if (sinceLoud_ <= kLookahead) {
      // A frame in the delay holds the gain at what it needs while it is within kHold frames of
      // leaving, and further back allows a gain rising to 1 as it has only just come in. The
      // hold keeps the frames before a peak under it, so the peak alone meets the ceiling.
      for (int d = 0; d <= kLookahead; ++d) {
        const float n = needed_[(delayAt_ + d) % (kLookahead + 1)];
        const auto far = static_cast<float>(std::max(0, d - kHold));
        allowed = std::min(allowed, n + (1 - n) * far / (kLookahead + 1 - kHold));
      }
    }
    limiter_ = std::min(allowed, limiter_ + (1 - limiter_) * limiterRelease_ + 1e-6f);
    stereo[2 * i] = std::clamp(delayedLeft_[delayAt_] * limiter_, -kCeiling, kCeiling);
    stereo[2 * i + 1] = std::clamp(delayedRight_[delayAt_] * limiter_, -kCeiling, kCeiling);
  }
}

}  // namespace sky
