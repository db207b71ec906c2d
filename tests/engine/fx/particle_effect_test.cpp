// Particle effects: playing, coming to rest and the stop notice that pooled effects rely on.
#include "engine/fx/particle_effect.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/fx/particle_stop_listener.h"
#include "engine/scene/scene_object.h"
#include "engine/services/random.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

class StopCounter : public Component, public ParticleStopListener {
 public:
  int stops = 0;
  void OnParticleSystemStopped() override { ++stops; }
};

class ParticleEffectTest : public testing::Test {
 protected:
  // The listener first, as a pooled effect's object carries it; the effect plays on creation.
  ParticleEffect& MakeEffect(bool looping) {
    SceneObject& o = world.Scene().CreateObject("effect");
    counter = &o.AddComponent<StopCounter>();
    auto& effect = o.AddComponent<ParticleEffect>();
    effect.looping = looping;
    effect.duration = 0.2f;
    effect.burstCount = 8;
    effect.lifetime = 0.5f;
    effect.gravity = 9.8f;
    return effect;
  }
  void StepSeconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) world.Step(kDt);
  }

  World world;
  StopCounter* counter = nullptr;
};

TEST_F(ParticleEffectTest, FinishedBurstStopsAndNotifiesOnce) {
  ParticleEffect& effect = MakeEffect(false);
  EXPECT_TRUE(effect.IsPlaying());
  world.Step(kDt);
  EXPECT_EQ(effect.LiveParticles(), 8);
  StepSeconds(0.3f);
  EXPECT_TRUE(effect.IsPlaying()) << "emission over, particles still alive";
  EXPECT_EQ(counter->stops, 0);
  StepSeconds(0.5f);
  EXPECT_FALSE(effect.IsPlaying());
  EXPECT_EQ(effect.LiveParticles(), 0);
  EXPECT_EQ(counter->stops, 1);
  StepSeconds(2);
  EXPECT_EQ(counter->stops, 1);

  // Lent out again by a pool: plays anew and reports again.
  effect.Object().SetActive(false);
  effect.Object().SetActive(true);
  StepSeconds(1);
  EXPECT_EQ(counter->stops, 2);
}

TEST_F(ParticleEffectTest, LoopingEffectNeverStopsByItselfButDoesAfterStop) {
  ParticleEffect& effect = MakeEffect(true);
  StepSeconds(5);
  EXPECT_TRUE(effect.IsPlaying());
  EXPECT_GT(effect.LiveParticles(), 0);
  EXPECT_EQ(counter->stops, 0);
  effect.Stop();
  StepSeconds(1);
  EXPECT_FALSE(effect.IsPlaying());
  EXPECT_EQ(counter->stops, 1);
}

TEST_F(ParticleEffectTest, EmitsNoMoreThanItsStorageAndLeavesParticlesBehind) {
  ParticleEffect& effect = MakeEffect(false);
  effect.burstCount = 1000;
  effect.maxParticles = 16;  // changed before the first play reaches a frame
  effect.Stop();
  effect.Play();
  world.Step(kDt);
  EXPECT_LE(effect.LiveParticles(), 16);
  EXPECT_GT(effect.LiveParticles(), 0);

  // Deactivation clears without a stop notice (the pool does that itself).
  effect.Object().SetActive(false);
  EXPECT_EQ(effect.LiveParticles(), 0);
  StepSeconds(1);
  EXPECT_EQ(counter->stops, 0);
}

TEST_F(ParticleEffectTest, CountSetInCodeBeyondTheDataCapReservesOnlyTheCap) {
  SceneObject& o = world.Scene().CreateObject("huge");
  o.SetActive(false);
  auto& effect = o.AddComponent<ParticleEffect>();
  effect.maxParticles = std::numeric_limits<int>::max();
  effect.burstCount = ParticleEffect::kMaxParticles + 1000;
  o.SetActive(true);
  world.Step(kDt);
  EXPECT_EQ(effect.LiveParticles(), ParticleEffect::kMaxParticles);
}

// A burst spread over frames comes out whole, a share a frame, and its later shares start as old
// as the first: the effect stops on the frame the unspread burst would have, which is when its
// pool takes it back.
TEST_F(ParticleEffectTest, ASpreadBurstComesOutWholeAndStopsWithTheUnspreadOne) {
  struct Case {
    int burstCount, burstFrames;
    std::vector<int> live;  // particles alive after each of the first frames
  };
  const Case cases[] = {
      {8, 1, {8, 8, 8}}, {8, 2, {4, 8, 8}},          {8, 3, {3, 6, 8}},
      {7, 3, {3, 5, 7}}, {2, 5, {1, 2, 2, 2, 2, 2}},
  };
  // How many frames the unspread burst plays before it stops.
  auto framesToStop = [this](ParticleEffect& effect, std::vector<int>* live) {
    const int before = counter->stops;
    int frames = 0;
    while (counter->stops == before && frames < 600) {
      world.Step(kDt);
      ++frames;
      if (live) live->push_back(effect.LiveParticles());
    }
    return frames;
  };
  ParticleEffect& reference = MakeEffect(false);
  const int unspread = framesToStop(reference, nullptr);
  ASSERT_LT(unspread, 600);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.burstCount << " over " << c.burstFrames << " frames");
    ParticleEffect& effect = MakeEffect(false);
    effect.burstCount = c.burstCount;
    effect.burstFrames = c.burstFrames;
    std::vector<int> live;
    EXPECT_EQ(framesToStop(effect, &live), unspread);
    live.resize(c.live.size());
    EXPECT_EQ(live, c.live);
    effect.Object().SetActive(false);
  }
}

TEST_F(ParticleEffectTest, AStopEndsASpreadBurstAndALaterPlayStartsAFreshOne) {
  ParticleEffect& effect = MakeEffect(false);
  effect.burstCount = 12;
  effect.burstFrames = 4;
  world.Step(kDt);
  EXPECT_EQ(effect.LiveParticles(), 3);
  effect.Stop();
  world.Step(kDt);
  EXPECT_EQ(effect.LiveParticles(), 3) << "nothing more after a stop";
  StepSeconds(1);
  EXPECT_EQ(counter->stops, 1);
  effect.Play();
  StepSeconds(0.1f);
  EXPECT_EQ(effect.LiveParticles(), 12);
}

// Sparks draw from the effects' own stream: a burst, however big, leaves play's numbers as a
// fresh source of the same seed gives them.
TEST(ParticleRandomTest, ABurstLeavesPlaysRandomSourceUntouched) {
  constexpr uint64_t kSeed = 42;
  World world(WorldOptions{.seed = kSeed});
  SceneObject& o = world.Scene().CreateObject("sparks");
  o.SetActive(false);
  auto& effect = o.AddComponent<ParticleEffect>();
  effect.burstCount = 500;
  effect.maxParticles = 500;
  effect.burstFrames = 2;
  effect.rate = 200;
  o.SetActive(true);
  for (int i = 0; i < 10; ++i) world.Step(kDt);
  ASSERT_EQ(effect.LiveParticles(), 500) << "the burst and its stream were emitted";
  Random fresh(kSeed);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(world.Random().Range(0, 1 << 30), fresh.Range(0, 1 << 30));
}

}  // namespace
}  // namespace sky
