// Ragdolls: a built figure's bones stay joined and within their limits when pushed and spun,
// return to rest when made kinematic, copies carry their own joints, and the animator keeps its
// hands off dynamic bones.
#include "engine/physics/ragdoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art/procedural_model.h"
#include "engine/anim/animator.h"
#include "engine/data/assets.h"
#include "engine/data/clone.h"
#include "engine/game_data.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

constexpr float kStep = 1.0f / 60;
constexpr int kGround = 1;
constexpr int kRagdoll = 9;

float Degrees(Quat q) {
  return glm::degrees(glm::angle(glm::normalize(q)));
}

// A ground box (top at y = 0) and a figure built as a ragdoll standing on it.
class RagdollTest : public testing::Test {
 protected:
  RagdollTest() {
    Layers layers;
    layers.SetName(kGround, "Ground");
    layers.SetName(kRagdoll, "Ragdoll");
    layers.SetCollision(kRagdoll, kRagdoll, false);
    layers.SetCollision(kRagdoll, 0, false);
    world.Physics().SetLayers(layers);
    SceneObject& ground = world.Scene().CreateObject("ground");
    ground.SetLayer(kGround);
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {40, 1, 40};
  }

  SceneObject& Figure(const char* name, Vec3 at, bool animated = false) {
    SceneObject& o = world.Scene().CreateObject(name);
    o.SetActive(false);  // built on creation, as data would make it
    o.SetPosition(at);
    o.AddComponent<ProceduralModel>().ragdoll = true;
    if (animated) o.AddComponent<Animator>();
    o.SetActive(true);
    return o;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kStep);
  }

  // How far each bone's origin is from the joint its parent holds it at.
  static float WorstJointGap(const Ragdoll& ragdoll) {
    float worst = 0;
    for (const RagdollBone& bone : ragdoll.bones) {
      if (!bone.connectedBody) continue;
      const SceneObject& child = bone.body->Object();
      const Vec3 joint = bone.connectedBody->Object().TransformPoint(bone.restPosition);
      worst = std::max(worst, glm::length(child.Position() - joint));
    }
    return worst;
  }

  // Each bone's turn from rest relative to its parent, against its joint's limits (degrees over).
  static float WorstLimitExcess(const Ragdoll& ragdoll) {
    float worst = 0;
    for (const RagdollBone& bone : ragdoll.bones) {
      if (!bone.connectedBody) continue;
      const Quat rest = bone.connectedBody->Object().Rotation() * bone.restRotation;
      const Quat turn = glm::inverse(rest) * bone.body->Object().Rotation();
      const RagdollJoint& j = bone.joint;
      const Vec3 axis = Normalized(j.axis);
      if (j.kind == JointKind::ConeTwist) {
        const float swing =
            glm::degrees(std::acos(glm::clamp(glm::dot(turn * axis, axis), -1.f, 1.f)));
        worst = std::max(worst, swing - j.swing);
      } else {
        // Off the hinge's axis it should not turn at all; about it, only within [low, high].
        const float off =
            glm::degrees(std::acos(glm::clamp(glm::dot(turn * axis, axis), -1.f, 1.f)));
        const Vec3 q(turn.x, turn.y, turn.z);
        const float about = glm::degrees(2 * std::atan2(glm::dot(q, axis), turn.w));
        const float wrapped = about > 180 ? about - 360 : (about < -180 ? about + 360 : about);
        worst = std::max({worst, off, j.low - wrapped, wrapped - j.high});
      }
    }
    return worst;
  }

  World world;
};

TEST_F(RagdollTest, FigureBonesAreKinematicCapsulesOnTheRagdollLayer) {
  SceneObject& figure = Figure("figure", {0, 0, 0});
  const Ragdoll* ragdoll = figure.GetComponent<Ragdoll>();
  ASSERT_NE(ragdoll, nullptr);
  ASSERT_EQ(ragdoll->bones.size(), 7u);
  int roots = 0;
  for (const RagdollBone& bone : ragdoll->bones) {
    ASSERT_TRUE(bone.body);
    EXPECT_TRUE(bone.body->isKinematic);
    EXPECT_EQ(bone.body->Object().Layer(), kRagdoll);
    EXPECT_NE(bone.body->Object().GetComponent<Collider>(), nullptr);
    if (!bone.connectedBody) ++roots;
  }
  EXPECT_EQ(roots, 1) << "only the pelvis hangs from nothing";
  EXPECT_EQ(figure.Find("Pelvis/Torso/Helmet"), nullptr);
  EXPECT_FALSE(ragdoll->IsDynamic());
  Step(30);
  EXPECT_EQ(figure.Find("Pelvis")->Position(), Vec3(0, figure.Find("Pelvis")->LocalPosition().y, 0))
      << "kinematic bones do not fall";
}

TEST_F(RagdollTest, PushedAndSpunBonesStayJoinedAndWithinTheirLimits) {
  struct Case {
    const char* what;
    Vec3 impulse;
    float spin;  // radians per second given to each bone, each about a different axis
  };
  const Case cases[] = {
      {"up, as a fallen figure is pushed", {0, 17, 0}, 7},
      {"hard, sideways and up", {60, 40, -40}, 7},
      {"dropped", {0, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& figure = Figure(c.what, {0, 0, 0});
    Ragdoll& ragdoll = *figure.GetComponent<Ragdoll>();
    Step();
    const Vec3 pelvisRest = figure.Find("Pelvis")->Position();
    const float torsoGap = glm::length(figure.Find("Pelvis/Torso")->Position() - pelvisRest);
    ragdoll.Collapse(c.impulse);
    for (size_t i = 0; i < ragdoll.bones.size(); ++i) {
      const float s = static_cast<float>(i) + 1;
      ragdoll.bones[i].body->maxAngularVelocity = 20;
      ragdoll.bones[i].body->SetAngularVelocity(c.spin * Normalized(Vec3(s, 2 - s, s * s - 7)));
    }
    EXPECT_TRUE(ragdoll.IsDynamic());
    float worstGap = 0, worstExcess = 0, travelled = 0;
    for (int frame = 0; frame < 240; ++frame) {
      Step();
      worstGap = std::max(worstGap, WorstJointGap(ragdoll));
      worstExcess = std::max(worstExcess, WorstLimitExcess(ragdoll));
      travelled = std::max(travelled, glm::length(figure.Find("Pelvis")->Position() - pelvisRest));
    }
    EXPECT_LT(worstGap, 0.05f);
    EXPECT_LT(worstExcess, 15) << "degrees beyond a joint's limit";
    const float torsoNow =
        glm::length(figure.Find("Pelvis/Torso")->Position() - figure.Find("Pelvis")->Position());
    EXPECT_NEAR(torsoNow, torsoGap, 0.02f);
    EXPECT_GT(travelled, 0.3f) << "it did move";
    EXPECT_GT(figure.Find("Pelvis")->Position().y, -0.1f) << "it lies on the ground";
    world.Scene().Destroy(figure);
    Step();
  }
}

TEST_F(RagdollTest, MadeKinematicAgainEveryBoneIsBackAtRestAndCanCollapseAgain) {
  SceneObject& figure = Figure("figure", {2, 0, 0});
  Ragdoll& ragdoll = *figure.GetComponent<Ragdoll>();
  Step();
  std::vector<std::pair<Vec3, Quat>> rest;
  for (const RagdollBone& bone : ragdoll.bones)
    rest.emplace_back(bone.body->Object().LocalPosition(), bone.body->Object().LocalRotation());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ragdoll.Collapse({200, 300, 0});
    for (size_t i = 0; i < ragdoll.bones.size(); ++i)
      ragdoll.bones[i].body->AddTorque({3000, 0, 1000.0f * (i % 3) - 1000},
                                       ForceMode::Acceleration);
    Step(90);
    float bent = 0;
    for (const RagdollBone& bone : ragdoll.bones)
      bent = std::max(bent, Degrees(bone.body->Object().LocalRotation()));
    ASSERT_GT(bent, 20) << "the spin bent it";
    // A pooled figure goes back to its pool while lying there, and is lent out again.
    figure.SetActive(false);
    Step();
    figure.SetActive(true);
    ragdoll.SetDynamic(false);
    EXPECT_FALSE(ragdoll.IsDynamic());
    Step(30);
    for (size_t i = 0; i < ragdoll.bones.size(); ++i) {
      const SceneObject& part = ragdoll.bones[i].body->Object();
      EXPECT_NEAR(glm::length(part.LocalPosition() - rest[i].first), 0, 1e-5f) << part.Name();
      EXPECT_LT(Degrees(glm::inverse(rest[i].second) * part.LocalRotation()), 0.01f) << part.Name();
      EXPECT_TRUE(ragdoll.bones[i].body->isKinematic);
      EXPECT_EQ(ragdoll.bones[i].body->Velocity(), Vec3(0));
    }
    EXPECT_NEAR(figure.Find("Pelvis")->Position().x, 2, 1e-5f) << "standing where it stood";
  }
  ragdoll.Collapse({0, 500, 0});
  Step(60);
  EXPECT_LT(WorstJointGap(ragdoll), 0.05f) << "joined again after reuse";
}

TEST_F(RagdollTest, CopiesCollapseOnTheirOwnBones) {
  SceneObject& original = Figure("original", {0, 0, 0});
  Step();
  SceneObject& copy = CloneObject(original, nullptr);
  copy.SetPosition({5, 0, 0});
  Ragdoll& ragdoll = *copy.GetComponent<Ragdoll>();
  ASSERT_EQ(ragdoll.bones.size(), 7u);
  for (const RagdollBone& bone : ragdoll.bones) {
    EXPECT_TRUE(bone.body->Object().IsDescendantOf(copy));
    if (bone.connectedBody) {
      EXPECT_TRUE(bone.connectedBody->Object().IsDescendantOf(copy));
    }
  }
  ragdoll.Collapse({0, 600, 0});
  Step(120);
  EXPECT_LT(WorstJointGap(ragdoll), 0.05f);
  EXPECT_FALSE(original.GetComponent<Ragdoll>()->IsDynamic());
  EXPECT_EQ(original.Find("Pelvis")->Position().x, 0);
}

TEST_F(RagdollTest, AnimatorLeavesDynamicBonesAlone) {
  world.Physics().SetGravity(Vec3(0));  // freed bones with nothing pushing them stay about put
  SceneObject& figure = Figure("figure", {0, 0, 0}, true);
  Animator& animator = *figure.GetComponent<Animator>();
  animator.SetTrigger(Animator::kRun);
  Step(5);
  ASSERT_EQ(animator.State(), AnimState::Run);
  SceneObject& armR = *figure.Find("Pelvis/Torso/ArmR");
  SceneObject& armL = *figure.Find("Pelvis/Torso/ArmL");
  Ragdoll& ragdoll = *figure.GetComponent<Ragdoll>();
  ragdoll.SetDynamic(true);
  Step();
  // The run swings the arms by tens of degrees in a quarter second; physics barely moves them.
  const Quat fromR = armR.LocalRotation(), fromL = armL.LocalRotation();
  Step(15);
  EXPECT_LT(Degrees(glm::inverse(fromR) * armR.LocalRotation()), 3);
  EXPECT_LT(Degrees(glm::inverse(fromL) * armL.LocalRotation()), 3);

  ragdoll.Restore();
  const Quat restored = armR.LocalRotation();
  Step(15);
  EXPECT_GT(Degrees(glm::inverse(restored) * armR.LocalRotation()), 10) << "animated again";
}

TEST_F(RagdollTest, BrokenJointsAreReportedByTheDataCheck) {
  // Written as scene data would be; the figure-built bones of the other tests must pass too.
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["Stage"]})");
  dir.Write("scenes/Stage.json", R"({"objects": [{"name": "Doll", "components": [
    {"type": "Ragdoll", "bones": [
      {"body": "Doll/Pelvis"},
      {"body": "Doll/Pelvis/Torso", "connectedBody": "Doll/Pelvis",
       "joint": {"kind": "ConeTwist", "swing": 200}},
      {"body": "Doll/Pelvis/Torso/Head", "connectedBody": "Doll/Pelvis/Torso",
       "joint": {"axis": [0, 0, 0]}},
      {"body": "Doll/Pelvis/LegL", "connectedBody": "Doll/Pelvis",
       "joint": {"kind": "Hinge", "low": 30, "high": 10}},
      {"body": "Doll/Pelvis/LegR", "connectedBody": "Doll/Pelvis",
       "joint": {"kind": "Hinge", "low": -90, "high": 20}}]}],
    "children": [{"name": "Pelvis", "components": [{"type": "Rigidbody"}], "children": [
      {"name": "Torso", "components": [{"type": "Rigidbody"}], "children": [
        {"name": "Head", "components": [{"type": "Rigidbody"}]}]},
      {"name": "LegL", "components": [{"type": "Rigidbody"}]},
      {"name": "LegR", "components": [{"type": "Rigidbody"}]}]}]},
    {"name": "Odd", "components": [{"type": "Rigidbody"},
      {"type": "Ragdoll", "bones": [{"body": "Odd", "joint": {"kind": "Knee"}}]}]}]})");
  std::vector<std::string> found;
  for (const Problem& p : CheckData(dir.Path())) found.push_back(p.pointer);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "/objects/0/components/0/bones/1/joint",
                       "/objects/0/components/0/bones/2/joint",
                       "/objects/0/components/0/bones/3/joint",
                       "/objects/1/components/1/bones/0/joint/kind",
                   }));

  // A bone hanging from its own body, which only built objects can show.
  Ragdoll& ragdoll = *Figure("figure", {0, 0, 0}).GetComponent<Ragdoll>();
  struct Sink : CheckedValues::Problems {
    std::vector<std::string> pointers;
    void Error(std::string_view pointer, std::string) override { pointers.emplace_back(pointer); }
  } sound, broken;
  ragdoll.Validate(sound);
  EXPECT_TRUE(sound.pointers.empty());
  ragdoll.bones[6].connectedBody = ragdoll.bones[6].body;
  ragdoll.Validate(broken);
  EXPECT_EQ(broken.pointers, (std::vector<std::string>{"/bones/6/connectedBody"}));
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

// The way the game gets its ragdolls: a template whose model says "ragdoll". The bones are made
// with the template, on the data's "Ragdoll" layer, and every clone brings its own.
TEST(RagdollData, ATemplateFigureIsBuiltAsARagdollEachCloneOwnsItsBonesAndDataMayTuneThem) {
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("layers.json",
            R"({"layers": ["Default", "Ground", "", "", "", "", "", "", "", "Ragdoll"]})");
  dir.Write("templates/Doll.json",
            R"({"name": "Doll", "components": [{"type": "ProceduralModel", "ragdoll": true}]})");
  // The check knows the bones' bodies, so data may tune one on an instance.
  dir.Write("scenes/S.json", R"({"objects": [{"template": "Doll", "name": "Heavy", "overrides": [
      {"path": "Pelvis/Torso", "type": "Rigidbody", "fields": {"mass": 3}}]}]})");
  const std::vector<Problem> checked = CheckData(dir.Path());
  ASSERT_TRUE(checked.empty()) << checked.front().ToString();
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dir.Path(), problems);
  ASSERT_NE(assets, nullptr);
  ASSERT_TRUE(problems.empty()) << problems.front().ToString();
  SceneObject* prototype = assets->FindTemplate("Doll").Prototype();
  ASSERT_NE(prototype, nullptr);
  ASSERT_NE(prototype->GetComponent<Ragdoll>(), nullptr) << "built with the template";
  EXPECT_EQ(prototype->Find("Pelvis")->Layer(), 9);

  SceneObject& a = world.Instantiate(*prototype);
  SceneObject& b = world.Instantiate(*prototype);
  for (SceneObject* clone : {&a, &b}) {
    const Ragdoll* ragdoll = clone->GetComponent<Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    const auto ragdolls = std::count_if(clone->Components().begin(), clone->Components().end(),
                                        [](Component* c) { return dynamic_cast<Ragdoll*>(c); });
    EXPECT_EQ(ragdolls, 1) << "not built a second time";
    for (const RagdollBone& bone : ragdoll->bones)
      EXPECT_TRUE(bone.body->Object().IsDescendantOf(*clone));
  }
  EXPECT_EQ(world.Physics().Layers().NameToLayer("Ragdoll"), 9);

  world.Scenes().SetSource(assets.get());
  ASSERT_TRUE(world.Scenes().LoadNow(0));
  EXPECT_EQ(world.Scene().Find("Heavy/Pelvis/Torso")->GetComponent<Rigidbody>()->mass, 3);
}

}  // namespace
}  // namespace sky::test
