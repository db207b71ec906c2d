// Spikes: what sets one off, who dies with it, that it fires once, and what firing leaves behind
// (the mesh rising, the haptic pulse, the spike gone two seconds later).
#include "combat/spike_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "combat/standing_ally_poolable.h"
#include "engine/audio/audio.h"
#include "engine/data/layers.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_object.h"
#include "engine/services/haptics.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

// A standing ally that only counts how often a spike killed it.
class CountingAlly : public StandingAllyPoolable {
 public:
  int spiked = 0;
  void GetSpiked() override { ++spiked; }
};

enum Layer { kDefault = 0, kStandingAlly = 2, kEnemy = 3, kSpike = 5 };

struct Figure {
  const char* name;
  Vec3 at;  // the spike stands at the origin
  int layer = kStandingAlly;
  bool ally = true;  // carries a standing ally component
};

class SpikeTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every pair touches, so only the spike itself decides what counts.
    Layers layers;
    layers.SetName(kStandingAlly, "StandingAlly");
    layers.SetName(kEnemy, "Enemy");
    layers.SetName(kSpike, "Spike");
    world.Physics().SetLayers(layers);
    world.Haptics().SetObserver([this](HapticStrength s) { pulses.push_back(s); });
    world.Audio().SetObserver([this](std::string_view name) { sounds.emplace_back(name); });
  }

  SpikeController& MakeSpike(float killRadius, uint32_t killMask) {
    SceneObject& root = world.Scene().CreateObject("Spike");
    root.SetLayer(kSpike);
    auto& trigger = root.AddComponent<BoxCollider>();
    trigger.size = Vec3(1.2f, 0.6f, 1.2f);
    trigger.center = Vec3(0, 0.3f, 0);
    trigger.isTrigger = true;
    SceneObject& mesh = world.Scene().CreateObject("Points", &root);
    mesh.SetLocalPosition(Vec3(0, -2, 0));
    auto& spike = root.AddComponent<SpikeController>();
    spike.meshTransform = &mesh;
    spike.killRadius = killRadius;
    spike.killMask = killMask;
    return spike;
  }

  SceneObject& Make(const Figure& f) {
    SceneObject& o = world.Scene().CreateObject(f.name);
    o.SetLayer(f.layer);
    o.SetPosition(f.at);
    o.AddComponent<SphereCollider>().radius = 0.3f;
    if (f.ally) allies.push_back(&o.AddComponent<CountingAlly>());
    return o;
  }

  std::vector<std::string> Spiked() const {
    std::vector<std::string> names;
    for (const CountingAlly* a : allies)
      for (int i = 0; i < a->spiked; ++i) names.push_back(a->Name());
    return names;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }

  World world;
  std::vector<CountingAlly*> allies;
  std::vector<HapticStrength> pulses;
  std::vector<std::string> sounds;
};

constexpr uint32_t kAllyMask = 1u << kStandingAlly;

TEST_F(SpikeTest, WhoSetsItOffAndWhoDiesWithIt) {
  struct Case {
    const char* what;
    float killRadius;
    uint32_t killMask;
    std::vector<Figure> figures;  // the first stands in the trigger; the others only near it
    bool fires;
    std::vector<std::string> dead;
  };
  const Case cases[] = {
      {"an enemy stepping in leaves it armed",
       2,
       kAllyMask,
       {{"Intruder", {0, 0.3f, 0}, kEnemy}, {"Near", {1.5f, 0.3f, 0}}},
       false,
       {}},
      {"an object on the default layer leaves it armed",
       2,
       kAllyMask,
       {{"Crate", {0, 0.3f, 0}, kDefault, false}, {"Near", {1.5f, 0.3f, 0}}},
       false,
       {}},
      {"a standing ally kills itself and those in reach, not those beyond it",
       2,
       kAllyMask,
       {{"Walker", {0, 0.3f, 0}}, {"Near", {1.5f, 0.3f, 0}}, {"Far", {3, 0.3f, 0}}},
       true,
       {"Walker", "Near"}},
      {"a standing ally off the kill mask survives inside the radius",
       2,
       kAllyMask,
       {{"Walker", {0, 0.3f, 0}}, {"Masked", {1.5f, 0.3f, 0}, kEnemy}},
       true,
       {"Walker"}},
      {"the ally that sets it off survives outside a small kill radius",
       0.2f,
       kAllyMask,
       {{"Walker", {0.7f, 0.3f, 0}}, {"Near", {-0.2f, 0.3f, 2}}},
       true,
       {}},
      {"the ally that sets it off survives when its layer is not in the mask",
       2,
       1u << kEnemy,
       {{"Walker", {0, 0.3f, 0}}, {"Masked", {1.5f, 0.3f, 0}, kEnemy}},
       true,
       {"Masked"}},
      {"a figure on the ally layer without the ally component sets it off and is skipped",
       2,
       kAllyMask,
       {{"Dummy", {0, 0.3f, 0}, kStandingAlly, false}, {"Near", {1.5f, 0.3f, 0}}},
       true,
       {"Near"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    allies.clear();
    pulses.clear();
    SpikeController& spike = MakeSpike(c.killRadius, c.killMask);
    std::vector<SceneObject*> made;
    for (const Figure& f : c.figures) made.push_back(&Make(f));
    Step(2);
    EXPECT_EQ(spike.isActive, !c.fires);
    EXPECT_EQ(Spiked(), c.dead);
    EXPECT_EQ(pulses.size(), c.fires ? 1u : 0u);
    world.Scene().Destroy(spike.Object());
    for (SceneObject* o : made) world.Scene().Destroy(*o);
    Step();
  }
}

TEST_F(SpikeTest, FiresOnceEvenWhenMoreAlliesWalkIn) {
  SpikeController& spike = MakeSpike(2, kAllyMask);
  Make({"First", {0, 0.3f, 0}});
  SceneObject& second = Make({"Second", {5, 0.3f, 0}});
  Step(2);
  ASSERT_FALSE(spike.isActive);
  second.SetPosition(Vec3(0.1f, 0.3f, 0));
  Step(2);
  EXPECT_EQ(Spiked(), std::vector<std::string>{"First"});
  EXPECT_EQ(pulses, std::vector<HapticStrength>{HapticStrength::Medium});
  EXPECT_EQ(sounds, std::vector<std::string>{"spike"});
}

TEST_F(SpikeTest, FiringRaisesTheMeshTwoUnitsInAQuarterSecondAndRemovesTheSpikeAfterTwo) {
  SpikeController& spike = MakeSpike(2, kAllyMask);
  Ref<SceneObject> root = &spike.Object();
  Ref<SceneObject> mesh = spike.meshTransform;
  Make({"Walker", {5, 0.3f, 0}});
  Step();
  allies[0]->Object().SetPosition(Vec3(0, 0.3f, 0));
  Step();  // fires in the physics step; the rise has run one frame of 15
  ASSERT_FALSE(spike.isActive);
  int frames = 1;
  Step(5);
  frames += 5;
  // InCubic: after 6 of 15 frames the mesh has covered 0.4^3 of the way.
  EXPECT_NEAR(mesh->LocalPosition().y, -2 + 2 * 0.064f, 1e-3f);
  EXPECT_EQ(mesh->LocalPosition().x, 0);
  Step(15 - frames);
  frames = 15;
  EXPECT_NEAR(mesh->LocalPosition().y, 0, 1e-5f);
  Step(110 - frames);  // 1.82 s after firing
  EXPECT_TRUE(root) << "gone too early";
  Step(12);  // 2.02 s
  EXPECT_FALSE(root);
  EXPECT_FALSE(mesh);
  EXPECT_EQ(pulses, std::vector<HapticStrength>{HapticStrength::Medium});
}

}  // namespace
}  // namespace sky
