// The effects, written as synthesiser settings: a table in code rather than a data file, since
// game code plays them by these exact names and nothing else edits them; the audio tests run
// CheckSound over every entry.
#include "engine/audio/sound_table.h"

namespace sky {

namespace {

using W = Wave;
using F = FilterKind;

SoundLayer Layer(W wave, float length, float startHz, float endHz) {
  SoundLayer l;
  l.wave = wave;
  l.length = length;
  l.startHz = startHz;
  l.endHz = endHz;
  return l;
}

SoundLayer Env(SoundLayer l, float attack, float decay, float sustain, float release) {
  l.attack = attack, l.decay = decay, l.sustain = sustain, l.release = release;
  return l;
}

SoundLayer Filtered(SoundLayer l, FilterKind kind, float cutoffHz, float q = 0.707f) {
  l.filter = kind, l.cutoffHz = cutoffHz, l.q = q;
  return l;
}

SoundLayer At(SoundLayer l, float delay, float gain = 1) {
  l.delay = delay, l.gain = gain;
  return l;
}

// A struck note: quick attack, decays to nothing within its length.
SoundLayer Note(W wave, float hz, float delay, float length, float gain = 1) {
  return At(Env(Layer(wave, length, hz, hz), 0.003f, length * 0.8f, 0, length * 0.2f), delay, gain);
}

std::vector<SoundDef> MakeTable() {
  std::vector<SoundDef> t;
  // A cannon pop: a burst of dark noise over a falling thump.
  t.push_back(
      {"shot",
       0.7f,
       2,
       {Filtered(Env(Layer(W::Noise, 0.12f, 1, 1), 0.001f, 0.08f, 0, 0.03f), F::LowPass, 1400),
        At(Env(Layer(W::Sine, 0.16f, 190, 55), 0.002f, 0.12f, 0, 0.03f), 0, 0.9f)}});
  // A rising chime: three bright notes in a row.
  t.push_back({"gate_good",
               0.5f,
               3,
               {Note(W::Sine, 1046.5f, 0, 0.32f), Note(W::Sine, 1318.5f, 0.06f, 0.32f),
                Note(W::Sine, 1568, 0.12f, 0.4f), Note(W::Triangle, 2093, 0.12f, 0.3f, 0.25f)}});
  // A low buzz.
  t.push_back({"gate_bad",
               0.5f,
               2,
               {Filtered(Env(Layer(W::Saw, 0.34f, 118, 92), 0.005f, 0.1f, 0.7f, 0.08f), F::LowPass,
                         900, 1.2f),
                At(Env(Layer(W::Square, 0.34f, 59, 46), 0.005f, 0.1f, 0.6f, 0.08f), 0, 0.4f)}});
  // A thud.
  t.push_back(
      {"land",
       0.6f,
       3,
       {Env(Layer(W::Sine, 0.18f, 130, 42), 0.002f, 0.14f, 0, 0.03f),
        At(Filtered(Env(Layer(W::Noise, 0.07f, 1, 1), 0.001f, 0.05f, 0, 0.02f), F::LowPass, 450), 0,
           0.6f)}});
  t.push_back(
      {"punch",
       0.6f,
       2,
       {Filtered(Env(Layer(W::Noise, 0.09f, 1, 1), 0.001f, 0.06f, 0, 0.02f), F::LowPass, 2200),
        At(Env(Layer(W::Sine, 0.11f, 220, 75), 0.001f, 0.08f, 0, 0.02f), 0, 0.8f)},
       3});
  t.push_back({"hit",
               0.5f,
               3,
               {Filtered(Env(Layer(W::Noise, 0.07f, 1, 1), 0.001f, 0.05f, 0, 0.015f), F::BandPass,
                         2600, 1.5f),
                At(Env(Layer(W::Square, 0.05f, 640, 300), 0.001f, 0.04f, 0, 0.01f), 0, 0.3f)},
               3});
  t.push_back(
      {"death",
       0.55f,
       2,
       {Filtered(Env(Layer(W::Saw, 0.5f, 420, 80), 0.004f, 0.3f, 0.3f, 0.15f), F::LowPass, 1600),
        At(Filtered(Env(Layer(W::Noise, 0.25f, 1, 1), 0.002f, 0.2f, 0, 0.05f), F::LowPass, 900), 0,
           0.35f)},
       2});
  // A squeal: a high pulse sliding up through a narrow band.
  t.push_back({"spike",
               0.4f,
               2,
               {Filtered(Env(Layer(W::Square, 0.26f, 1800, 2700), 0.01f, 0.1f, 0.7f, 0.08f),
                         F::BandPass, 2300, 2.5f),
                At(Env(Layer(W::Sine, 0.26f, 1800, 2700), 0.01f, 0.1f, 0.7f, 0.08f), 0, 0.5f)}});
  t.push_back({"boss_convert",
               0.6f,
               1,
               {Env(Layer(W::Triangle, 0.6f, 200, 820), 0.02f, 0.3f, 0.6f, 0.2f),
                Note(W::Sine, 880, 0.45f, 0.45f, 0.7f), Note(W::Sine, 1320, 0.55f, 0.5f, 0.6f)}});
  t.push_back(
      {"boss_roar",
       0.8f,
       1,
       {Filtered(Env(Layer(W::Saw, 1.2f, 95, 58), 0.06f, 0.4f, 0.7f, 0.4f), F::LowPass, 700, 3.5f),
        At(Filtered(Env(Layer(W::Noise, 1.1f, 1, 1), 0.08f, 0.5f, 0.5f, 0.4f), F::LowPass, 520), 0,
           0.7f),
        At(Env(Layer(W::Square, 1.2f, 47, 38), 0.06f, 0.4f, 0.6f, 0.4f), 0, 0.3f)}});
  t.push_back(
      {"boss_death",
       0.8f,
       1,
       {Filtered(Env(Layer(W::Saw, 1.5f, 320, 38), 0.01f, 1.0f, 0.2f, 0.4f), F::LowPass, 1200, 2),
        At(Filtered(Env(Layer(W::Noise, 1.3f, 1, 1), 0.005f, 0.9f, 0.1f, 0.3f), F::LowPass, 700), 0,
           0.8f),
        At(Env(Layer(W::Sine, 1.0f, 70, 40), 0.005f, 0.8f, 0, 0.2f), 0, 0.8f)}});
  // A fanfare: a major arpeggio ending on a held note.
  t.push_back(
      {"success",
       0.6f,
       1,
       {Filtered(Note(W::Square, 523.25f, 0, 0.14f), F::LowPass, 3000),
        Filtered(Note(W::Square, 659.25f, 0.12f, 0.14f), F::LowPass, 3000),
        Filtered(Note(W::Square, 783.99f, 0.24f, 0.14f), F::LowPass, 3000),
        Filtered(At(Env(Layer(W::Square, 0.7f, 1046.5f, 1046.5f), 0.005f, 0.2f, 0.5f, 0.3f), 0.36f),
                 F::LowPass, 3000),
        At(Env(Layer(W::Triangle, 0.7f, 523.25f, 523.25f), 0.005f, 0.2f, 0.5f, 0.3f), 0.36f,
           0.6f)}});
  // A soft tap.
  t.push_back({"button",
               0.35f,
               2,
               {Filtered(Env(Layer(W::Sine, 0.05f, 950, 700), 0.001f, 0.035f, 0, 0.012f),
                         F::LowPass, 3000)}});
  // Three falling notes.
  t.push_back({"try_again",
               0.5f,
               1,
               {Note(W::Triangle, 392, 0, 0.28f), Note(W::Triangle, 329.63f, 0.16f, 0.28f),
                Note(W::Triangle, 261.63f, 0.32f, 0.5f)}});
  return t;
}

}  // namespace

const std::vector<SoundDef>& SoundTable() {
  static const std::vector<SoundDef> table = MakeTable();
  return table;
}

int FindSound(std::string_view name) {
  const std::vector<SoundDef>& table = SoundTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace sky
