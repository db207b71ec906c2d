// The physics world (Bullet): layers, colliders, triggers, queries and rigid bodies.
#pragma once

namespace sky {

class World;

class Physics {
 public:
  explicit Physics(World& world);
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // Moves colliders to their objects, steps bodies and reports trigger entries.
  void Step(float dt);

 private:
  World& world_;
};

}  // namespace sky
