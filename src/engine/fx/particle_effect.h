// A particle effect: bursts and a steady stream of small meshes that fly, fall, shrink and fade,
// drawn through Graphics each frame, each turned to show the camera its front (-z). Particles live
// in world space, so moving the effect after emission leaves them behind. Storage is sized once
// (maxParticles); a full effect emits no more.
//
// Play starts a round (emission happens at the next late update, where the effect then stands,
// so a pooled effect may be placed right after it is enabled). A non-looping effect stops by
// itself once its duration is over and every particle has died; Stop ends emission early. Either
// way, coming to rest tells every ParticleStopListener on the same object, once per Play.
// Deactivating the object clears the particles without that notice.
#pragma once

#include <string>
#include <vector>

#include "engine/render/asset_name.h"
#include "engine/render/graphics.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace sky {

class ParticleEffect : public Component {
 public:
  // Storage for maxParticles is reserved on creation: data may ask for this many at most.
  static constexpr int kMaxParticles = 10000;

  bool playOnCreate = true;  // plays whenever the object becomes active, pooled reuse included
  float duration = 1;        // seconds of emission per round
  bool looping = false;      // rounds repeat until Stop
  int burstCount = 10;       // emitted at the start of each round
  // The burst comes out over this many frames, a share each: hundreds of effects that start
  // together (a platform's clearing) then weigh on no single frame.
  int burstFrames = 1;
  float rate = 0;  // particles per second during a round
  int maxParticles = 64;
  float lifetime = 1;       // seconds
  float speed = 3;          // units per second at emission
  Vec3 direction{0, 1, 0};  // of emission, in the effect's frame
  float spread = 1;         // 0: along direction; 1: any direction
  float startSize = 0.2f;   // uniform mesh scale, shrinking or growing to endSize
  float endSize = 0;
  Color color{1, 1, 1, 1};  // tint, fading to endColor over a particle's life
  Color endColor{1, 1, 1, 0};
  float gravity = 0;          // downward acceleration, units per second squared
  MeshName mesh{"Particle"};  // a name the mesh library lacks is a load error
  MaterialName material{"Unlit"};
  int layer = 0;

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;

  void Play();
  void Stop();
  // From Play until it has come to rest.
  bool IsPlaying() const { return playing_; }
  int LiveParticles() const { return static_cast<int>(particles_.size()); }

 private:
  size_t Capacity() const;
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
  };

  // `age`: born that long ago, and already moved on as far.
  void Emit(int count, float age = 0);
  void Simulate(float dt);
  void Draw();
  void Resolve();
  void NotifyStopped();

  std::vector<Particle> particles_;
  MeshId meshId_;
  MaterialId materialId_;
  bool playing_ = false;
  bool emitting_ = false;
  bool roundStarting_ = false;  // the burst is due at the next late update
  int burstOwed_ = 0;           // of this round's burst, still to come
  int burstFramesLeft_ = 0;     // frames it is spread over from here
  float burstAge_ = 0;          // time since the burst's first share
  float roundTime_ = 0;
  float rateCarry_ = 0;  // fraction of a particle owed by the stream
};

}  // namespace sky
