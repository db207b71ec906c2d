// The sound service: caps on what one frame may start, the rendered mix (audible, under full
// scale, the same for the same calls), the buses and mute, and the music loop's length.
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/music_score.h"
#include "engine/audio/sound_table.h"

namespace sky {
namespace {

const char* const kGameSounds[] = {
    "shot",  "gate_good",    "gate_bad",  "land",       "punch",   "hit",    "death",
    "spike", "boss_convert", "boss_roar", "boss_death", "success", "button", "try_again"};

TEST(AudioTest, EveryEffectTheGameNamesExistsAndIsWellFormed) {
  Audio audio;
  for (const char* name : kGameSounds) EXPECT_TRUE(audio.Has(name)) << name;
  for (const char* name : {"", "Shot", "shot ", "music", "nope"}) EXPECT_FALSE(audio.Has(name));
  for (const SoundDef& s : SoundTable()) {
    const std::vector<std::string> problems = CheckSound(s);
    EXPECT_TRUE(problems.empty()) << s.name << ": " << (problems.empty() ? "" : problems[0]);
  }
}

TEST(AudioTest, EachFrameCapsStartsPerEffectAndInAll) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> frames;  // the calls of each frame
    std::vector<int> played;                       // how many of them played, per frame
  };
  std::vector<std::string> everything(std::begin(kGameSounds), std::end(kGameSounds));
  const Case cases[] = {
      {"one effect, many calls", {{"shot", "shot", "shot", "shot", "shot"}}, {2}},
      {"an effect with a higher cap", {std::vector<std::string>(6, "gate_good")}, {3}},
      {"an effect with a cap of one", {{"boss_roar", "boss_roar"}}, {1}},
      {"every effect at once", {everything}, {Audio::kMaxStartsPerFrame}},
      {"the caps open again next frame",
       {{"shot", "shot", "shot"}, {"shot", "shot", "shot"}},
       {2, 2}},
      {"unknown names use up nothing",
       {{"nope", "", "Shot", "shot ", "nope", "nope", "nope", "shot", "shot"}},
       {2}},
  };
  for (const Case& c : cases) {
    Audio audio(7);
    std::vector<std::string> observed, accepted;
    audio.SetObserver([&](std::string_view name) { observed.emplace_back(name); });
    for (size_t f = 0; f < c.frames.size(); ++f) {
      int played = 0;
      for (const std::string& name : c.frames[f]) {
        if (audio.Play(name, 1, 0.1f)) {
          ++played;
          accepted.push_back(name);
        }
      }
      EXPECT_EQ(played, c.played[f]) << c.what << ", frame " << f;
      audio.EndFrame(1.f / 60);
    }
    EXPECT_EQ(observed, accepted) << c.what;
  }
}

// Callers that play an effect often hold its id; ids come only from the table, so a made-up
// one plays nothing and uses up no cap, and a real one plays under the table's name.
TEST(AudioTest, EffectIdsNameTableEntriesOnly) {
  for (const char* name : kGameSounds) {
    const SoundId id = Audio::Find(name);
    ASSERT_TRUE(id) << name;
    EXPECT_EQ(Audio::NameOf(id), name);
  }
  EXPECT_FALSE(Audio::Find("Shot"));
  EXPECT_FALSE(Audio::Find(""));

  Audio audio(7);
  std::vector<std::string> observed;
  audio.SetObserver([&](std::string_view name) { observed.emplace_back(name); });
  const SoundId shot = Audio::Find("shot");
  const SoundId forged[] = {SoundId{}, SoundId{shot.index, 2},
                            SoundId{static_cast<uint32_t>(SoundTable().size()), 1}};
  for (const SoundId id : forged) {
    EXPECT_EQ(Audio::NameOf(id), "") << id.index << "/" << id.generation;
    for (int i = 0; i < Audio::kMaxStartsPerFrame; ++i) EXPECT_FALSE(audio.Play(id, {}));
  }
  EXPECT_TRUE(audio.Play(shot, {}));
  EXPECT_TRUE(audio.Play("shot", {}));
  EXPECT_EQ(observed, (std::vector<std::string>{"shot", "shot"}));
}

// Renders `frames` frames of 1/60 s; `frame(audio, i)` makes frame i's calls.
template <class Calls>
std::vector<float> Render(uint64_t seed, int frames, Calls frame, int rate = 48000) {
  Audio audio(seed);
  std::vector<float> out;
  audio.RenderInto(
      [&](const float* s, int n) {
        out.insert(out.end(), s, s + 2 * n);
        return true;
      },
      rate);
  for (int i = 0; i < frames; ++i) {
    frame(audio, i);
    audio.EndFrame(1.f / 60);
  }
  return out;
}

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

float Rms(const std::vector<float>& s) {
  double sum = 0;
  for (const float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// A short scene: music, a shot or two, gates, a landing and the fanfare.
void Scene(Audio& audio, int frame) {
  if (frame == 0) audio.StartMusic();
  if (frame % 20 == 5) audio.Play("shot", 1, 0.1f);
  if (frame % 12 == 3) audio.Play("gate_good", 0.8f, 0.15f);
  if (frame == 40) audio.Play("land", 1, 0.2f);
  if (frame == 90) audio.Play("success");
}

TEST(AudioTest, RenderedMixIsAudibleUnderFullScaleAndTheSameForTheSameSeed) {
  const std::vector<float> a = Render(11, 150, Scene);
  const std::vector<float> b = Render(11, 150, Scene);
  const std::vector<float> other = Render(12, 150, Scene);
  ASSERT_EQ(a.size(), 2u * 150 * 800);  // exactly 1/60 s of 48 kHz stereo per frame
  EXPECT_GT(Rms(a), 0.02f);
  EXPECT_LT(Peak(a), 1.f);
  EXPECT_LE(Peak(a), Mixer::kCeiling);
  ASSERT_EQ(b.size(), a.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  // The pitch variation draws from the seed, so another seed is another mix.
  ASSERT_EQ(other.size(), a.size());
  EXPECT_NE(std::memcmp(a.data(), other.data(), a.size() * sizeof(float)), 0);
}

TEST(AudioTest, AFullPoolOfLoudVoicesStaysUnderTheCeiling) {
  Audio* seen = nullptr;
  int mostVoices = 0;
  const std::vector<float> out = Render(3, 120, [&](Audio& audio, int frame) {
    seen = &audio;
    if (frame == 0) audio.StartMusic();
    for (const char* name : kGameSounds) audio.Play(name, 1, 0.3f);
    if (frame > 0) mostVoices = std::max(mostVoices, audio.MixerForTests()->ActiveVoices());
  });
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(mostVoices, Mixer::kVoices);  // the pool fills and new starts take old voices
  EXPECT_GT(Peak(out), 0.5f);
  EXPECT_LE(Peak(out), Mixer::kCeiling);
  // The limiter lowers loud passages rather than flattening their tops at the ceiling: runs of
  // three frames or more held there are what clipping looks like.
  int flatRuns = 0, run = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    run = std::abs(out[i]) >= Mixer::kCeiling * 0.99999f ? run + 1 : 0;
    if (run == 3) ++flatRuns;
  }
  EXPECT_EQ(flatRuns, 0);
}

TEST(AudioTest, EachFrameRendersExactlyItsTimeOfSamples) {
  struct Case {
    int rate;
    float dt;
    int frames;
  };
  for (const Case c : {Case{48000, 1.f / 60, 7}, Case{44100, 1.f / 60, 61}, Case{48000, 0.013f, 33},
                       Case{8000, 0.1f, 5}}) {
    Audio audio;
    int64_t written = 0;
    audio.RenderInto(
        [&](const float*, int n) {
          written += n;
          return true;
        },
        c.rate);
    for (int i = 0; i < c.frames; ++i) audio.EndFrame(c.dt);
    EXPECT_EQ(written, std::llround(static_cast<double>(c.dt) * c.frames * c.rate))
        << c.rate << " Hz, dt " << c.dt;
  }
}

TEST(AudioTest, BusesAndMuteSilenceTheirPartAndKeepTheVolumes) {
  struct Case {
    const char* what;
    bool music, effects;
    AudioBus bus;
    float volume;
    bool mute;
    bool silent;
  };
  const Case cases[] = {
      {"mute", true, true, AudioBus::Master, 1, true, true},
      {"master at zero", true, true, AudioBus::Master, 0, false, true},
      {"effects at zero, effects only", false, true, AudioBus::Effects, 0, false, true},
      {"effects at zero, with music", true, true, AudioBus::Effects, 0, false, false},
      {"music at zero, music only", true, false, AudioBus::Music, 0, false, true},
      {"music at zero, with effects", true, true, AudioBus::Music, 0, false, false},
  };
  constexpr int kChange = 30, kFrames = 90;
  for (const Case& c : cases) {
    Audio* kept = nullptr;
    float volumeWhileMuted = -1;
    const std::vector<float> out = Render(5, kFrames, [&](Audio& audio, int frame) {
      kept = &audio;
      if (frame == 0 && c.music) audio.StartMusic();
      if (c.effects && frame % 6 == 0) audio.Play("gate_bad");
      if (frame == kChange) {
        audio.SetVolume(AudioBus::Effects, 0.7f);
        if (c.mute) {
          audio.SetMuted(true);
        } else {
          audio.SetVolume(c.bus, c.volume);
        }
      }
      if (frame == kChange + 1) volumeWhileMuted = audio.Volume(AudioBus::Effects);
    });
    const size_t changed = 2u * 800 * kChange;
    EXPECT_GT(Peak(out, 0, changed), 0.05f) << c.what;
    // 10 ms of ramp, then the part is exactly silent (or still playing).
    const float after = Peak(out, changed + 2 * 600);
    if (c.silent) {
      EXPECT_EQ(after, 0.f) << c.what;
    } else {
      EXPECT_GT(after, 0.02f) << c.what;
    }
    ASSERT_NE(kept, nullptr);
    if (c.mute) {
      EXPECT_TRUE(kept->Muted());
      EXPECT_EQ(volumeWhileMuted, 0.7f) << "mute keeps the volumes";
    }
  }
  // Unmuted, the same volumes sound again.
  const std::vector<float> back = Render(5, 60, [](Audio& audio, int frame) {
    if (frame == 0) audio.Play("gate_bad");
    if (frame == 1) audio.SetMuted(true);
    if (frame == 20) audio.SetMuted(false);
    if (frame == 20) audio.Play("gate_bad");
  });
  EXPECT_EQ(Peak(back, 2 * 800 * 10, 2 * 800 * 20), 0.f);
  EXPECT_GT(Peak(back, 2 * 800 * 21), 0.1f);
}

TEST(AudioTest, VolumesAndPitchVariationAreHeldInRange) {
  Audio audio;
  const float nan = std::nanf("");
  struct Case {
    float given, kept;
  };
  for (const Case c : {Case{-1, 0}, Case{2, 1}, Case{nan, 0}, Case{0.25f, 0.25f}}) {
    audio.SetVolume(AudioBus::Music, c.given);
    EXPECT_EQ(audio.Volume(AudioBus::Music), c.kept) << c.given;
  }
  // Out-of-range calls still play, and the mix stays finite.
  const std::vector<float> out = Render(1, 30, [&](Audio& a, int frame) {
    if (frame == 0) {
      EXPECT_TRUE(a.Play("hit", nan, nan));
      EXPECT_TRUE(a.Play("punch", 5, 40));
      EXPECT_TRUE(a.Play("land", -3, -2));
    }
  });
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }));
  EXPECT_GT(Peak(out), 0.1f);
}

// Energy of each channel of an interleaved stereo mix.
void ChannelEnergy(const std::vector<float>& s, double& left, double& right) {
  left = right = 0;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    left += static_cast<double>(s[i]) * s[i];
    right += static_cast<double>(s[i + 1]) * s[i + 1];
  }
}

// Equal power: the left channel takes cos² of the quarter turn the pan spans, the right the
// rest, and the two together hold what a centred start gives, wherever it sits.
TEST(AudioTest, APannedEffectSitsOnItsSideWithItsPowerKept) {
  struct Case {
    float pan;
    double leftShare;  // of the two channels' energy
  };
  const float nan = std::nanf("");
  const Case cases[] = {{-1, 1}, {-0.5f, 0.853553}, {0, 0.5},  {0.5f, 0.146447}, {1, 0},
                        {4, 0},  {-9, 1},           {nan, 0.5}};
  auto render = [](float pan) {
    return Render(2, 20, [pan](Audio& audio, int frame) {
      if (frame == 0) audio.Play("hit", SoundParams{.volume = 1, .pan = pan});
    });
  };
  double centreL = 0, centreR = 0;
  ChannelEnergy(render(0), centreL, centreR);
  ASSERT_GT(centreL, 1.0);
  for (const Case& c : cases) {
    double left = 0, right = 0;
    ChannelEnergy(render(c.pan), left, right);
    EXPECT_NEAR(left / (left + right), c.leftShare, 1e-4) << "pan " << c.pan;
    EXPECT_NEAR((left + right) / (centreL + centreR), 1.0, 1e-3) << "pan " << c.pan;
    if (c.leftShare == 0) {
      EXPECT_EQ(left, 0.0) << "pan " << c.pan;
    }
    if (c.leftShare == 1) {
      EXPECT_EQ(right, 0.0) << "pan " << c.pan;
    }
  }
  // Centred, both channels carry the mono mix at its own level, as before there was a pan.
  const std::vector<float> centred = render(0);
  for (size_t i = 0; i + 1 < centred.size(); i += 2) ASSERT_EQ(centred[i], centred[i + 1]) << i;
  EXPECT_NEAR(Peak(centred), SoundTable()[static_cast<size_t>(FindSound("hit"))].level, 0.01f);
}

// Each start draws its pitch and level from the audio's own generator within the ranges asked
// for: the same seed gives the same starts, another seed others, and no variation draws nothing.
TEST(AudioTest, StartsVaryPitchAndLevelWithinTheirRangesAndRepeatPerSeed) {
  struct Case {
    const char* what;
    SoundParams asked;
    float lowPitch, highPitch, lowGain, highGain;
  };
  const Case cases[] = {
      {"a fight's punch", {0.5f, 0.2f, 0.3f, 0}, 0.8f, 1.2f, 0.35f, 0.5f},
      {"no variation", {0.7f, 0, 0, 0}, 1, 1, 0.7f, 0.7f},
      {"pitch alone", {1, 0.1f, 0, 0}, 0.9f, 1.1f, 1, 1},
      {"past the ranges, held to them", {1, 0.9f, 3, 0}, 0.5f, 1.5f, 0, 1},
  };
  auto starts = [](uint64_t seed, const SoundParams& asked) {
    Audio audio(seed);
    std::vector<SoundStart> seen;
    audio.SetObserver([&seen](const SoundStart& s) { seen.push_back(s); });
    for (int frame = 0; frame < 400; ++frame) {
      EXPECT_TRUE(audio.Play("punch", asked));
      audio.EndFrame(1.f / 60);
    }
    return seen;
  };
  for (const Case& c : cases) {
    const std::vector<SoundStart> a = starts(4, c.asked), b = starts(4, c.asked);
    const std::vector<SoundStart> other = starts(5, c.asked);
    ASSERT_EQ(a.size(), 400u) << c.what;
    float lowPitch = 9, highPitch = 0, lowGain = 9, highGain = 0;
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
      lowPitch = std::min(lowPitch, a[i].pitch), highPitch = std::max(highPitch, a[i].pitch);
      lowGain = std::min(lowGain, a[i].gain), highGain = std::max(highGain, a[i].gain);
      EXPECT_EQ(a[i].name, "punch");
      EXPECT_TRUE(a[i].pitch == b[i].pitch && a[i].gain == b[i].gain) << c.what << ", start " << i;
      differs = differs || a[i].pitch != other[i].pitch || a[i].gain != other[i].gain;
    }
    EXPECT_GE(lowPitch, c.lowPitch) << c.what;
    EXPECT_LE(highPitch, c.highPitch) << c.what;
    EXPECT_GE(lowGain, c.lowGain) << c.what;
    EXPECT_LE(highGain, c.highGain) << c.what;
    // 400 draws spread over most of each range.
    EXPECT_GE(highPitch - lowPitch, 0.9f * (c.highPitch - c.lowPitch)) << c.what;
    EXPECT_GE(highGain - lowGain, 0.9f * (c.highGain - c.lowGain)) << c.what;
    EXPECT_EQ(differs, c.highPitch > c.lowPitch || c.highGain > c.lowGain) << c.what;
  }
}

// An effect with several renders picks one per start from the audio's generator: a blow played
// with no variation at all still differs from seed to seed, among no more renders than it has.
TEST(AudioTest, AnEffectWithVariantsStartsOneOfThemPerSeed) {
  const SoundDef& punch = SoundTable()[static_cast<size_t>(FindSound("punch"))];
  ASSERT_GT(punch.variants, 1);
  std::vector<std::vector<float>> heard;
  for (uint64_t seed = 0; seed < 24; ++seed) {
    const std::vector<float> out = Render(seed, 12, [](Audio& audio, int frame) {
      if (frame == 0) audio.Play("punch");
    });
    ASSERT_GT(Peak(out), 0.1f);
    if (std::find(heard.begin(), heard.end(), out) == heard.end()) heard.push_back(out);
  }
  EXPECT_EQ(heard.size(), static_cast<size_t>(punch.variants));
}

// The loop, rendered alone at a low rate, differs from itself at every shift of whole eighth
// notes under 30 s, and matches itself one loop on, so the measure would see a repeat.
TEST(AudioTest, TheMusicDoesNotRepeatWithinThirtySeconds) {
  constexpr int kRate = 8000;
  const std::vector<float> stereo = Render(
      0, 60 * 75,
      [](Audio& audio, int frame) {
        if (frame == 0) audio.StartMusic();
      },
      kRate);
  std::vector<float> m(stereo.size() / 2);
  for (size_t i = 0; i < m.size(); ++i) m[i] = stereo[2 * i];
  ASSERT_GT(Rms(m), 0.01f);
  const double eighth = kRate * 30.0 / GameMusic().bpm;
  // Relative difference between the music and itself `lag` samples on, over `window` samples.
  auto difference = [&](size_t from, size_t lag, size_t window) {
    double diff = 0, power = 0;
    for (size_t i = from; i < from + window; ++i) {
      const double d = m[i] - m[i + lag];
      diff += d * d;
      power += static_cast<double>(m[i]) * m[i];
    }
    return std::sqrt(diff / power);
  };
  const size_t window = 30 * kRate;
  for (int k = 1; k * eighth < 30 * kRate; ++k) {
    const auto lag = static_cast<size_t>(std::llround(k * eighth));
    EXPECT_GT(difference(0, lag, window), 0.3) << "the music repeats after " << k << " eighths";
  }
  const auto loop = static_cast<size_t>(std::llround(GameMusic().lead.size() * 8 * eighth));
  EXPECT_GE(loop, 30u * kRate);
  ASSERT_LT(2 * loop + 5 * kRate, m.size());
  EXPECT_LT(difference(loop, loop, 5 * kRate), 0.01);
}

TEST(AudioTest, StoppedMusicFadesToSilenceAndStartsAgainFromTheTop) {
  const std::vector<float> out = Render(0, 180, [](Audio& audio, int frame) {
    if (frame == 0 || frame == 120) audio.StartMusic();
    if (frame == 60) audio.StopMusic();
  });
  const size_t second = 2 * 48000;
  EXPECT_GT(Peak(out, 0, second), 0.05f);
  EXPECT_EQ(Peak(out, second * 3 / 2 + 2 * 480, second * 2), 0.f);  // half a second of fade
  // From the top: the same samples as the first start.
  const size_t restart = second * 2;
  ASSERT_GE(out.size(), restart + second);
  EXPECT_EQ(std::memcmp(out.data(), out.data() + restart, 2 * 24000 * sizeof(float)), 0);
}

TEST(AudioTest, MusicStartedAgainWhileFadingComesBackToFullLevel) {
  const std::vector<float> steady = Render(0, 180, [](Audio& audio, int frame) {
    if (frame == 0) audio.StartMusic();
  });
  const std::vector<float> dipped = Render(0, 180, [](Audio& audio, int frame) {
    if (frame == 0 || frame == 75) audio.StartMusic();
    if (frame == 60) audio.StopMusic();
  });
  ASSERT_EQ(dipped.size(), steady.size());
  const size_t second = 2 * 48000;
  EXPECT_LT(Peak(dipped, second * 5 / 4, second * 5 / 4 + 2 * 2400),
            Peak(steady, second * 5 / 4, second * 5 / 4 + 2 * 2400));
  // Half a second after the dip the loop is where and as loud as it would have been.
  EXPECT_EQ(std::memcmp(dipped.data() + 2 * second, steady.data() + 2 * second,
                        (steady.size() - 2 * second) * sizeof(float)),
            0);
}

// While nobody pulls the mix (a browser page before its first tap), starts pile up in the ring
// and the settings change: once pulled again, the settings hold and the old starts stay unplayed.
TEST(AudioTest, SettingsOutlastAStalledDeviceAndOldStartsAreDropped) {
  struct Case {
    const char* what;
    bool muteWhileStalled;
    bool expectSound;
  };
  for (const Case c : {Case{"muted while stalled", true, false},
                       Case{"music started while stalled", false, true}}) {
    Audio audio;
    audio.RenderInto({});
    Mixer& mixer = *audio.MixerForTests();
    for (int frame = 0; frame < 120; ++frame) {
      for (const char* name : kGameSounds) audio.Play(name);
      if (frame == 100) audio.StartMusic();
      if (frame == 110 && c.muteWhileStalled) audio.SetMuted(true);
      audio.EndFrame(1.f / 60);
    }
    std::vector<float> out(2 * 9600);
    mixer.Render(out.data(), 9600);
    EXPECT_EQ(mixer.ActiveVoices(), 0) << c.what << ": starts from the stalled frames played late";
    if (c.expectSound) {
      EXPECT_GT(Peak(out), 0.02f) << c.what;
    } else {
      EXPECT_EQ(Peak(out, 2 * 960), 0.f) << c.what;
    }
    // A start made now plays.
    EXPECT_TRUE(audio.Play("boss_roar"));
    mixer.Render(out.data(), 480);
    EXPECT_EQ(mixer.ActiveVoices(), 1) << c.what;
  }
}

}  // namespace
}  // namespace sky
