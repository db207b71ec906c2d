// Effect settings: a bad value is named with its effect and field, and never reaches the
// synthesiser; a good one renders to its stated peak.
#include "engine/audio/sound_def.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sky {
namespace {

SoundDef Good() {
  SoundLayer l;
  l.wave = Wave::Saw;
  l.filter = FilterKind::LowPass;
  return {"blip", 0.5f, 2, {l, l}};
}

TEST(SoundDefTest, BadValuesNameTheEffectAndTheField) {
  struct Case {
    std::function<void(SoundDef&)> change;
    std::string message;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {[](SoundDef& s) { s.level = 0; }, "blip: level: expected a peak from 0.001 to 1, found 0"},
      {[](SoundDef& s) { s.level = 1.5f; }, "blip: level:"},
      {[](SoundDef& s) { s.maxPerFrame = 0; }, "blip: maxPerFrame: expected a count from 1 to 8"},
      {[](SoundDef& s) { s.layers.clear(); }, "blip: layers: expected 1 to 6 layers, found 0"},
      {[](SoundDef& s) { s.layers[1].attack = -1; }, "blip: layer 2: attack: expected seconds"},
      {[=](SoundDef& s) { s.layers[0].length = nan; }, "blip: layer 1: length:"},
      {[](SoundDef& s) { s.layers[0].length = 100; }, "blip: layer 1: length:"},
      {[](SoundDef& s) { s.layers[0].startHz = 0; }, "blip: layer 1: startHz: expected hertz"},
      {[](SoundDef& s) { s.layers[1].endHz = 1e9f; }, "blip: layer 2: endHz:"},
      {[](SoundDef& s) { s.layers[0].sustain = 2; }, "blip: layer 1: sustain:"},
      {[](SoundDef& s) { s.layers[0].q = 0; }, "blip: layer 1: q:"},
      {[](SoundDef& s) { s.layers[0].delay = -0.1f; }, "blip: layer 1: delay:"},
      {[](SoundDef& s) { s.name.clear(); }, "an effect has no name"},
      {[](SoundDef& s) { s.variants = 0; },
       "blip: variants: expected a count from 1 to 4, found 0"},
      {[](SoundDef& s) { s.variants = 5; }, "blip: variants:"},
  };
  EXPECT_TRUE(CheckSound(Good()).empty());
  for (const Case& c : cases) {
    SoundDef s = Good();
    c.change(s);
    const std::vector<std::string> problems = CheckSound(s);
    ASSERT_EQ(problems.size(), 1u) << c.message;
    EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
  }
}

TEST(SoundDefTest, RendersToItsPeakAndEndsInSilence) {
  struct Case {
    Wave wave;
    FilterKind filter;
    float delay;
  };
  for (const Case c :
       {Case{Wave::Sine, FilterKind::None, 0}, Case{Wave::Noise, FilterKind::BandPass, 0.1f},
        Case{Wave::Square, FilterKind::HighPass, 0},
        Case{Wave::Triangle, FilterKind::LowPass, 0.3f}}) {
    SoundDef s = Good();
    s.layers[0].wave = c.wave;
    s.layers[0].filter = c.filter;
    s.layers[1].delay = c.delay;
    const std::vector<float> out = RenderSound(s, 48000);
    const auto seconds = static_cast<double>(out.size()) / 48000;
    EXPECT_NEAR(seconds, c.delay + 0.2, 0.001);
    float peak = 0;
    for (const float v : out) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.5f, 1e-5f) << static_cast<int>(c.wave);
    EXPECT_EQ(out.back(), 0.f);
  }
}

// The renders of one effect are each their own samples at the effect's peak and length.
TEST(SoundDefTest, EachVariantIsItsOwnRenderAtTheSamePeak) {
  SoundDef s = Good();
  s.layers[1].wave = Wave::Noise;
  s.variants = 4;
  std::vector<std::vector<float>> renders;
  for (int v = 0; v < s.variants; ++v) {
    renders.push_back(RenderSound(s, 48000, v));
    float peak = 0;
    for (const float x : renders.back()) peak = std::max(peak, std::abs(x));
    EXPECT_NEAR(peak, 0.5f, 1e-5f) << "variant " << v;
    EXPECT_EQ(renders.back().size(), renders[0].size()) << "variant " << v;
    for (int w = 0; w < v; ++w) EXPECT_NE(renders.back(), renders[static_cast<size_t>(w)]) << v;
  }
  EXPECT_EQ(RenderSound(s, 48000), renders[0]) << "variant 0 is the effect as written";
}

}  // namespace
}  // namespace sky
