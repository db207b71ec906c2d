#include "engine/fx/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <span>

#include "engine/data/fields.h"
#include "engine/fx/particle_stop_listener.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/services/random.h"

namespace sky {

SKY_REGISTER_COMPONENT(ParticleEffect);

namespace {
Color MixColor(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
}  // namespace

void ParticleEffect::Reflect(Fields& f) {
  f("playOnCreate", playOnCreate);
  f("duration", duration, Range(0, 3600));
  f("looping", looping);
  f("burstCount", burstCount, Range(0, kMaxParticles));
  f("burstFrames", burstFrames, Range(1, 600));
  f("rate", rate, Range(0, 100000));
  f("maxParticles", maxParticles, Range(0, kMaxParticles));
  f("lifetime", lifetime, Range(0, 3600));
  f("speed", speed, Range(-10000, 10000));
  f("direction", direction, kWorldPosition);
  f("spread", spread, kUnitInterval);
  f("startSize", startSize, Range(0, 10000));
  f("endSize", endSize, Range(0, 10000));
  f("color", color, kUnitInterval);
  f("endColor", endColor, kUnitInterval);
  f("gravity", gravity, Range(-10000, 10000));
  f("mesh", mesh);
  f("material", material);
  f("layer", layer, Range(0, 31));
}

void ParticleEffect::OnCreate() {
  particles_.reserve(Capacity());
  Resolve();
}

void ParticleEffect::OnEnable() {
  if (playOnCreate) Play();
}

size_t ParticleEffect::Capacity() const {
  // Data cannot ask for more; a value set in code is held to the same cap rather than reserving
  // gigabytes.
  return static_cast<size_t>(std::clamp(maxParticles, 0, kMaxParticles));
}

void ParticleEffect::OnDisable() {
  particles_.clear();
  playing_ = emitting_ = roundStarting_ = false;
  burstOwed_ = burstFramesLeft_ = 0;
}

void ParticleEffect::Resolve() {
  const sky::Graphics& graphics = Graphics();
  meshId_ = graphics.FindMesh(mesh.name);
  materialId_ = graphics.FindMaterial(material.name);
}

void ParticleEffect::Play() {
  if (emitting_) return;
  // Names and capacity are settled here, never per frame.
  if (!meshId_) Resolve();
  particles_.reserve(Capacity());
  playing_ = emitting_ = roundStarting_ = true;
  roundTime_ = 0;
  rateCarry_ = 0;
}

void ParticleEffect::Stop() {
  emitting_ = roundStarting_ = false;
  burstOwed_ = burstFramesLeft_ = 0;
}

void ParticleEffect::OnLateUpdate() {
  if (!playing_) return;
  const float dt = Time().DeltaTime();
  Simulate(dt);
  if (emitting_ && roundStarting_) {
    roundStarting_ = false;
    // What a looping round's spread burst still owed comes out before the next one.
    Emit(burstOwed_);
    burstOwed_ = std::max(0, burstCount);
    burstFramesLeft_ = std::max(1, burstFrames);
    burstAge_ = -1;
  }
  // A spread burst comes out whole, even when its round is shorter than its frames. A later
  // share starts as old as the first, where the first has got to: the same burst, and it dies
  // with it.
  if (burstFramesLeft_ > 0) {
    burstAge_ = burstAge_ < 0 ? 0 : burstAge_ + dt;
    // An even share of what is left, rounded up, so the last frame gets the rest.
    const int share = (burstOwed_ + burstFramesLeft_ - 1) / burstFramesLeft_;
    --burstFramesLeft_;
    burstOwed_ -= share;
    Emit(share, burstAge_);
  }
  if (emitting_) {
    rateCarry_ += std::max(0.0f, rate) * dt;
    const int stream = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(stream);
    Emit(stream);
    roundTime_ += dt;
    if (roundTime_ >= duration) {
      if (looping) {
        roundTime_ = std::max(0.0f, roundTime_ - duration);
        roundStarting_ = true;
      } else {
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && burstFramesLeft_ == 0 && particles_.empty()) {
    playing_ = false;
    NotifyStopped();
    return;
  }
  Draw();
}

void ParticleEffect::Simulate(float dt) {
  const Vec3 fall(0, -gravity * dt, 0);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += fall;
    p.position += p.velocity * dt;
    ++i;
  }
}

void ParticleEffect::Emit(int count, float age) {
  if (count <= 0) return;
  const SceneObject& self = Object();
  const Vec3 origin = self.Position();
  const Vec3 aim = Normalized(self.Rotation() * direction);
  const float mix = std::clamp(spread, 0.0f, 1.0f);
  // Never beyond the storage reserved up front, so emitting never allocates.
  const size_t limit =
      std::min(particles_.capacity(), static_cast<size_t>(std::max(0, maxParticles)));
  // Looked up once: a platform's clearing bursts thousands of particles in one frame.
  sky::Random& rng = EffectsRandom();
  const float life = std::max(lifetime, 0.0f);
  // Where a particle born `age` ago has flown and fallen to.
  const Vec3 fall(0, -gravity * age, 0);
  const Vec3 fallen = origin + fall * (0.5f * age);
  for (int k = 0; k < count && particles_.size() < limit; ++k) {
    const Vec3 random = rng.OnUnitSphere();
    // Any direction at full spread: the random one is already of unit length.
    const Vec3 heading = mix >= 1.0f ? random : Normalized(glm::mix(aim, random, mix));
    const Vec3 velocity = heading * speed;
    particles_.push_back({fallen + velocity * age, velocity + fall, age, life});
  }
}

void ParticleEffect::Draw() {
  if (!meshId_ || particles_.empty()) return;
  const std::span<ParticleInstance> out =
      Graphics().DrawParticles(meshId_, materialId_, layer, static_cast<int>(particles_.size()));
  for (size_t i = 0; i < out.size(); ++i) {
    const Particle& p = particles_[i];
    const float f = p.lifetime > 0 ? p.age / p.lifetime : 1;
    out[i] = {p.position, startSize + (endSize - startSize) * f, MixColor(color, endColor, f)};
  }
}

void ParticleEffect::NotifyStopped() {
  // By index: a listener may add components or hand the object back to its pool.
  const SceneObject& self = Object();
  for (size_t i = 0; i < self.Components().size(); ++i)
    if (auto* listener = dynamic_cast<ParticleStopListener*>(self.Components()[i]))
      listener->OnParticleSystemStopped();
}

}  // namespace sky
