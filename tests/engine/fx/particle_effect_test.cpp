// Particle effects: playing, coming to rest and the stop notice that pooled effects rely on.
#include "engine/fx/particle_effect.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/fx/particle_stop_listener.h"
#include "engine/scene/scene_object.h"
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

}  // namespace
}  // namespace sky
