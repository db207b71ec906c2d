#include "engine/audio/sound_def.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace sky {

namespace {

void Range(std::vector<std::string>& out, const std::string& where, const char* field, float v,
           float min, float max, const char* unit) {
  if (v >= min && v <= max) return;  // NaN fails both
  char text[160];
  std::snprintf(text, sizeof text, "%s: %s: expected %s from %g to %g, found %g", where.c_str(),
                field, unit, static_cast<double>(min), static_cast<double>(max),
                static_cast<double>(v));
  out.emplace_back(text);
}

// The RBJ cookbook biquad, direct form I.
struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  Biquad(FilterKind kind, float cutoffHz, float q, int sampleRate) {
    if (kind == FilterKind::None) return;
    const double w =
        2 * std::numbers::pi * std::min<double>(cutoffHz, 0.45 * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
    double n0 = 0, n1 = 0, n2 = 0;
    switch (kind) {
      case FilterKind::LowPass:
        n0 = (1 - c) / 2, n1 = 1 - c, n2 = (1 - c) / 2;
        break;
      case FilterKind::HighPass:
        n0 = (1 + c) / 2, n1 = -(1 + c), n2 = (1 + c) / 2;
        break;
      case FilterKind::BandPass:
        n0 = alpha, n1 = 0, n2 = -alpha;
        break;
      case FilterKind::None:
        break;
    }
    b0 = static_cast<float>(n0 / a0), b1 = static_cast<float>(n1 / a0);
    b2 = static_cast<float>(n2 / a0);
    a1 = static_cast<float>(-2 * c / a0), a2 = static_cast<float>((1 - alpha) / a0);
  }
  float operator()(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

float Envelope(const SoundLayer& l, float t) {
  float v = l.sustain;
  if (t < l.attack) {
    v = t / l.attack;
  } else if (t < l.attack + l.decay) {
    v = 1 - (1 - l.sustain) * (t - l.attack) / l.decay;
  }
  if (l.release > 0) v *= std::clamp((l.length - t) / l.release, 0.f, 1.f);
  return v;
}

}  // namespace

std::vector<std::string> CheckSound(const SoundDef& sound) {
  std::vector<std::string> out;
  const std::string& n = sound.name;
  if (n.empty()) out.emplace_back("an effect has no name");
  Range(out, n, "level", sound.level, 0.001f, 1, "a peak");
  if (sound.maxPerFrame < 1 || sound.maxPerFrame > 8)
    out.push_back(n + ": maxPerFrame: expected a count from 1 to 8, found " +
                  std::to_string(sound.maxPerFrame));
  if (sound.variants < 1 || sound.variants > kMaxSoundVariants)
    out.push_back(n + ": variants: expected a count from 1 to " +
                  std::to_string(kMaxSoundVariants) + ", found " + std::to_string(sound.variants));
  if (sound.layers.empty() || sound.layers.size() > 6)
    out.push_back(n + ": layers: expected 1 to 6 layers, found " +
                  std::to_string(sound.layers.size()));
  for (size_t i = 0; i < sound.layers.size(); ++i) {
    const SoundLayer& l = sound.layers[i];
    const std::string at = n + ": layer " + std::to_string(i + 1);
    Range(out, at, "delay", l.delay, 0, 2, "seconds");
    Range(out, at, "length", l.length, 0.005f, 3, "seconds");
    Range(out, at, "attack", l.attack, 0.0005f, 2, "seconds");
    Range(out, at, "decay", l.decay, 0.0005f, 3, "seconds");
    Range(out, at, "sustain", l.sustain, 0, 1, "a level");
    Range(out, at, "release", l.release, 0, 3, "seconds");
    Range(out, at, "startHz", l.startHz, 1, 20000, "hertz");
    Range(out, at, "endHz", l.endHz, 1, 20000, "hertz");
    Range(out, at, "noise", l.noise, 0, 1, "a mix");
    Range(out, at, "cutoffHz", l.cutoffHz, 20, 20000, "hertz");
    Range(out, at, "q", l.q, 0.1f, 20, "a resonance");
    Range(out, at, "gain", l.gain, 0, 4, "a gain");
  }
  return out;
}

std::vector<float> RenderSound(const SoundDef& sound, int sampleRate, int variant) {
  // A variant is a few per cent off in pitch, alternately up and down, over noise of its own.
  constexpr double kDetune[kMaxSoundVariants] = {1, 1.035, 0.965, 1.06};
  const int v = std::clamp(variant, 0, kMaxSoundVariants - 1);
  const auto rate = static_cast<float>(sampleRate);
  float seconds = 0;
  for (const SoundLayer& l : sound.layers) seconds = std::max(seconds, l.delay + l.length);
  std::vector<float> out(static_cast<size_t>(std::ceil(seconds * rate)) + 1, 0.f);
  uint32_t noise = 0x9E3779B9u + static_cast<uint32_t>(v) * 0x6D2B79F5u;
  for (const SoundLayer& l : sound.layers) {
    Biquad filter(l.filter, l.cutoffHz, l.q, sampleRate);
    const auto first = static_cast<size_t>(l.delay * rate);
    const auto count = static_cast<size_t>(l.length * rate);
    const double sweep = std::pow(static_cast<double>(l.endHz) / l.startHz, 1.0 / count);
    double hz = l.startHz * kDetune[v], phase = 0;
    for (size_t i = 0; i < count && first + i + 1 < out.size(); ++i) {
      noise = noise * 1664525u + 1013904223u;
      const float white = static_cast<float>(noise >> 8) * (2.f / 16777216.f) - 1;
      const auto p = static_cast<float>(phase);
      float osc = 0;
      switch (l.wave) {
        case Wave::Sine:
          osc = std::sin(2 * std::numbers::pi_v<float> * p);
          break;
        case Wave::Square:
          osc = p < 0.5f ? 1.f : -1.f;
          break;
        case Wave::Saw:
          osc = 2 * p - 1;
          break;
        case Wave::Triangle:
          osc = 4 * std::abs(p - 0.5f) - 1;
          break;
        case Wave::Noise:
          osc = white;
          break;
      }
      osc += (white - osc) * l.noise;
      out[first + i] += filter(osc) * Envelope(l, static_cast<float>(i) / rate) * l.gain;
      phase += hz / sampleRate;
      phase -= std::floor(phase);
      hz *= sweep;
    }
  }
  float peak = 0;
  for (const float s : out) peak = std::max(peak, std::abs(s));
  if (peak > 0)
    for (float& s : out) s *= sound.level / peak;
  out.back() = 0;
  return out;
}

}  // namespace sky
