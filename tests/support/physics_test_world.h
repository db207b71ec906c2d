// A small world for the physics tests: named layers, objects with one collider each, and a
// recorder of trigger entries.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "engine/world.h"

namespace sky::test {

inline constexpr float kStep = 1.0f / 60;

// Writes "self<-other" for every entry it hears into a shared log.
class EntryLog : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& other) override {
    if (log) log->push_back(Name() + "<-" + other.Name());
  }
};

class PhysicsWorld {
 public:
  enum Layer { kDefault = 0, kAlly = 1, kEnemy = 2, kGate = 3, kLonely = 4 };

  PhysicsWorld() {
    Layers layers;
    layers.SetName(kAlly, "Ally");
    layers.SetName(kEnemy, "Enemy");
    layers.SetName(kGate, "Gate");
    layers.SetName(kLonely, "Lonely");
    for (int other = 0; other < 5; ++other) layers.SetCollision(kLonely, other, false);
    world.Physics().SetLayers(layers);
  }

  SceneObject& Sphere(const std::string& name, Vec3 at, float radius, int layer = kDefault,
                      bool trigger = false) {
    SceneObject& o = world.Scene().CreateObject(name);
    o.SetLayer(layer);
    o.SetPosition(at);
    auto& c = o.AddComponent<SphereCollider>();
    c.radius = radius;
    c.isTrigger = trigger;
    o.AddComponent<EntryLog>().log = &log;
    return o;
  }

  SceneObject& Box(const std::string& name, Vec3 at, Vec3 size, int layer = kDefault,
                   bool trigger = false) {
    SceneObject& o = world.Scene().CreateObject(name);
    o.SetLayer(layer);
    o.SetPosition(at);
    auto& c = o.AddComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    o.AddComponent<EntryLog>().log = &log;
    return o;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kStep);
  }
  sky::Physics& Physics() { return world.Physics(); }

  World world;
  std::vector<std::string> log;
};

}  // namespace sky::test
