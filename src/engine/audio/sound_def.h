// An effect as a short parameter set: up to a few layers of oscillator or noise, each with its
// own envelope, pitch sweep and filter. The synthesiser turns one into samples at start-up.
#pragma once

#include <string>
#include <vector>

namespace sky {

// Renders an effect may have, each a few per cent off in pitch over noise of its own.
inline constexpr int kMaxSoundVariants = 4;

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterKind { None, LowPass, HighPass, BandPass };

struct SoundLayer {
  Wave wave = Wave::Sine;
  float delay = 0;      // seconds after the effect starts
  float length = 0.2f;  // seconds from the layer's start to the end of its release
  float attack = 0.004f, decay = 0.08f, sustain = 0.5f, release = 0.05f;
  float startHz = 440, endHz = 440;  // swept exponentially over the length
  float noise = 0;                   // 0..1 of white noise mixed into the oscillator
  FilterKind filter = FilterKind::None;
  float cutoffHz = 2000, q = 0.707f;
  float gain = 1;  // relative to the effect's other layers
};

struct SoundDef {
  std::string name;
  float level = 0.5f;   // the rendered effect's peak, 0..1 of full scale
  int maxPerFrame = 2;  // starts of this effect one frame may ask for
  std::vector<SoundLayer> layers;
  // Renders of the effect, each with its own noise and a slightly shifted pitch; every start
  // picks one, so the many blows of a fight are not one sample over and over. 1 to
  // kMaxSoundVariants.
  int variants = 1;
};

// One line per bad value, naming the effect and the field ("shot: layer 1: attack: ..."); empty
// when the set can be rendered.
std::vector<std::string> CheckSound(const SoundDef& sound);

// The effect's render number `variant` (0 is the effect as written) as mono samples at
// `sampleRate`, peaking at its level, followed by one zero sample (so a reader interpolating past
// the end reads silence). Only for a set CheckSound passes.
std::vector<float> RenderSound(const SoundDef& sound, int sampleRate, int variant = 0);

}  // namespace sky
