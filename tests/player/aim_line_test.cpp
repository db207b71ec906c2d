// The aim line: the drag kept in the ring around the aim centre, the cannon's turn and pitch, the
// shot curve and the gates it lights, the release event, and when aiming listens at all.
#include "player/aim_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "flow/game_manager.h"
#include "level/gate_controller.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"
#include "support/data_test_types.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

constexpr int kGateLayer = 9;
// 72 px is a tenth of the 720-px screen: with a gain of 10, one world unit of aim.
constexpr float kUnitPx = 72;
constexpr float kGain = 10;
const Vec2 kFinger{360, 640};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ShotRecorder : public Component {
 public:
  struct Shot {
    Vec3 start, end;
    float height;
  };
  std::vector<Shot> shots;
  void OnAim(Vec3 start, Vec3 end, float height) { shots.push_back({start, end, height}); }
};

// A helicopter 10 units short of a platform at the origin, with the cannon on it and the
// landing marker beside, in a world whose level has not started yet.
class AimWorld : public UiTestWorld {
 public:
  explicit AimWorld(float inner = 1, float outer = 5) {
    {
      Scene::CreationBatch batch(world.Scene());
      Scene& scene = world.Scene();
      game = &scene.CreateObject("GameManager").AddComponent<GameManager>();
      platform = &scene.CreateObject("Platform");
      helo = &scene.CreateObject("Helicopter");
      helo->SetPosition({0, 8, -10});
      line = &helo->AddComponent<LineRenderer>();
      aim = &helo->AddComponent<AimLine>();
      base = &scene.CreateObject("CannonBase", helo);
      base->SetLocalPosition({1, -1, 0});
      barrel = &scene.CreateObject("Cannon", base);
      barrel->SetLocalPosition({0, 0.34f, 0});
      muzzle = &scene.CreateObject("StartingPoint", barrel);
      muzzle->SetLocalPosition({0, 0, 0.95f});
      marker = &scene.CreateObject("LandingMarker");
      recorder = &scene.CreateObject("Recorder").AddComponent<ShotRecorder>();

      aim->innerRadius = inner;
      aim->outerRadius = outer;
      aim->resolution = 8;
      aim->lineHeight = 6;
      aim->inputCoeff = kGain;
      aim->outlineColliderMask = LayerMask(1u << kGateLayer);
      aim->startingPoint = Ref<SceneObject>(muzzle);
      aim->cannonBase = Ref<SceneObject>(base);
      aim->cannon = Ref<SceneObject>(barrel);
      aim->landingPointIndicator = Ref<SceneObject>(marker);
    }
    aim->AimEvent.Subscribe(recorder, &ShotRecorder::OnAim);
    Step();
  }

  // The level under way and aiming allowed around the platform.
  void Start() {
    game->StartGame();
    aim->Enable(*platform);
  }

  // A gate with its collider on its rigid body's object, as the gate template has it.
  GateController& AddGate(const char* name, Vec3 at, int layer = kGateLayer, bool body = true) {
    SceneObject& o = world.Scene().CreateObject(name);
    o.SetPosition(at);
    o.SetLayer(layer);
    o.AddComponent<BoxCollider>().size = Vec3(0.4f);
    o.GetComponent<BoxCollider>()->isTrigger = true;
    if (body) {
      auto& rb = o.AddComponent<Rigidbody>();
      rb.isKinematic = true;
      rb.useGravity = false;
    }
    return o.AddComponent<GateController>();
  }

  GameManager* game = nullptr;
  SceneObject* platform = nullptr;
  SceneObject* helo = nullptr;
  LineRenderer* line = nullptr;
  AimLine* aim = nullptr;
  SceneObject* base = nullptr;
  SceneObject* barrel = nullptr;
  SceneObject* muzzle = nullptr;
  SceneObject* marker = nullptr;
  ShotRecorder* recorder = nullptr;
};

TEST(AimLineParabola, StraightPartClampedHeightTermNot) {
  const Vec3 start{0, 2, 0}, end{4, 0, 8};
  const float h = 6;
  struct Case {
    float t;
    Vec3 expected;
  } cases[] = {
      {0, start},
      {0.5f, {2, 1 + h / 2, 4}},  // peaks at half the height above the straight line
      {1, end},
      {1.5f, end + Vec3(0, -1.5f * h, 0)},     // 2h(1.5) - 2h(2.25)
      {-0.5f, start + Vec3(0, -1.5f * h, 0)},  // 2h(-0.5) - 2h(0.25)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    ExpectNear(AimLine::Parabola(start, end, h, c.t), c.expected);
  }
}

TEST(AimLineRing, DragIsKeptInTheRingOuterBoundFirst) {
  struct Case {
    const char* name;
    float inner, outer;
    std::vector<Vec2> moves;  // finger offsets from the press, in aim units, one per frame
    Vec3 expected;            // x to the left, z away from the helicopter
  } cases[] = {
      {"no drag stays at the centre", 1, 5, {}, Vec3(0)},
      {"a short drag reaches the inner radius", 1, 5, {{0.5f, 0}}, {-1, 0, 0}},
      {"a drag inside the ring is taken as is", 1, 5, {{2, 0}}, {-2, 0, 0}},
      {"the outer radius itself is inside", 1, 5, {{3, -4}}, {-3, 0, 4}},
      {"a long drag stops at the outer radius", 1, 5, {{6, -8}}, {-3, 0, 4}},
      {"dragging down comes nearer", 1, 5, {{0, 10}}, {0, 0, -5}},
      {"measured frame to frame", 1, 5, {{2, 0}, {0.5f, 0}}, {-1, 0, 0}},
      {"radii crossed: the outer wins", 5, 3, {{4, 0}}, {-3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AimWorld w(c.inner, c.outer);
    w.Start();
    w.Press(kFinger);
    for (Vec2 m : c.moves) w.MoveTo(kFinger + m * kUnitPx);
    ExpectNear(w.aim->localAimPosition, c.expected);
    w.Release(kFinger);
    ASSERT_EQ(w.recorder->shots.size(), 1u);
    // The shot goes to the aim point of the frame before the release: the one the drag left.
    ExpectNear(w.recorder->shots[0].end, Vec3(-c.expected.x, 0, c.expected.z));
  }
}

TEST(AimLineRing, AWanderingFingerNeverLeavesTheRing) {
  AimWorld w(1.5f, 4);
  w.Start();
  w.Press(kFinger);
  for (int i = 1; i < 240; ++i) {
    const float a = 0.21f * static_cast<float>(i);
    w.MoveTo({360 + 340 * std::sin(a), 640 + 600 * std::sin(1.7f * a + 0.4f)});
    const float m = glm::length(w.aim->localAimPosition);
    ASSERT_GE(m, 1.5f - 1e-4f) << "frame " << i;
    ASSERT_LE(m, 4 + 1e-4f) << "frame " << i;
    ASSERT_EQ(w.aim->localAimPosition.y, 0);
  }
}

TEST(AimLineCannon, BarrelPitchFollowsTheAimDistance) {
  struct Case {
    Vec2 drag;  // aim units
    float pitch;
  } cases[] = {{{2, 0}, -20}, {{0, -10}, -35}, {{0, 10}, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    AimWorld w;
    w.Start();
    w.Drag(kFinger, kFinger + c.drag * kUnitPx);
    const Quat expected = AngleAxis(c.pitch, kRight);
    EXPECT_NEAR(std::abs(glm::dot(w.barrel->LocalRotation(), expected)), 1, 1e-5f);
    // Negative angles raise the muzzle.
    const Vec3 muzzle = w.barrel->LocalRotation() * kForward;
    EXPECT_NEAR(muzzle.y, std::sin(glm::radians(-c.pitch)), 1e-4f);
  }
}

TEST(AimLineCannon, BaseLooksAtTheAimPointAlongTheHelicoptersPlane) {
  const Vec2 drags[] = {{3, 0}, {-3, 0}, {2, -2}};
  for (Vec2 drag : drags) {
    SCOPED_TRACE(drag.x);
    AimWorld w;
    w.helo->SetRotation(QuatFromEuler({0, 25, 8}));  // turned and banking
    w.Start();
    w.Drag(kFinger, kFinger + drag * kUnitPx);
    w.MoveTo(kFinger + drag * kUnitPx);  // once more, now from this aim point
    const Vec3 up = w.helo->Up();
    const Vec3 forward = w.base->Forward();
    EXPECT_NEAR(glm::dot(forward, up), 0, 1e-4f) << "turns in the helicopter's plane";
    EXPECT_GT(glm::dot(w.base->Up(), up), 0.9999f);
    Vec3 toAim = w.aim->worldAimPosition - w.base->Position();
    toAim -= glm::dot(toAim, up) * up;
    EXPECT_GT(glm::dot(forward, glm::normalize(toAim)), 0.9999f);
  }
}

TEST(AimLineAim, DraggingRightAimsRightAsSeenFromTheHelicopter) {
  AimWorld w;
  w.Start();
  w.Drag(kFinger, kFinger + Vec2(2, -1) * kUnitPx);
  w.MoveTo(kFinger + Vec2(2, -1) * kUnitPx);
  // The helicopter at z = -10 looks along +z, so its right is +x.
  ExpectNear(w.aim->worldAimPosition, {2, 0, 1});
}

TEST(AimLineGates, OnlyGatesWhoseBodyTheCastCurveCrossesLightUp) {
  AimWorld w;
  w.Start();
  const Vec2 finger = kFinger + Vec2(1, -2) * kUnitPx;
  w.Drag(kFinger, finger);
  // Until the curve runs to the settled aim point from the muzzle of the settled barrel pulse.
  for (int i = 0; i < 12; ++i) w.MoveTo(finger);
  const Vec3 start = w.muzzle->Position();
  const Vec3 end = w.aim->worldAimPosition;
  auto on = [&](float t) { return AimLine::Parabola(start, end, w.aim->lineHeight, t); };

  GateController& crossed = w.AddGate("Crossed", on(0.5f));
  GateController& beside = w.AddGate("Beside", on(0.5f) + Vec3(3, 0, 0));
  GateController& bodiless = w.AddGate("Bodiless", on(0.3f), kGateLayer, false);
  GateController& otherLayer = w.AddGate("OtherLayer", on(0.7f), 0);
  // Between the last sample and the aim point: the shot comes down through it too.
  GateController& closing = w.AddGate("Closing", on(0.94f));
  w.MoveTo(finger);

  EXPECT_TRUE(crossed.outlineActive);
  EXPECT_FALSE(beside.outlineActive);
  EXPECT_FALSE(bodiless.outlineActive);
  EXPECT_FALSE(otherLayer.outlineActive);
  EXPECT_TRUE(closing.outlineActive);
  EXPECT_EQ(w.aim->litGates.size(), 2u) << "each gate once, in the order the curve meets them";
  if (w.aim->litGates.size() == 2) {
    EXPECT_EQ(w.aim->litGates[0].Get(), &crossed);
    EXPECT_EQ(w.aim->litGates[1].Get(), &closing);
  }

  ASSERT_EQ(w.line->PositionCount(), 9);
  ExpectNear(w.line->GetPosition(0), start);
  ExpectNear(w.line->GetPosition(4), on(0.5f));
  EXPECT_EQ(w.line->GetPosition(8), end) << "ends exactly on the aim point";
  EXPECT_EQ(w.marker->Position(), end + Vec3(0, 0.05f, 0));
  EXPECT_EQ(w.marker->Rotation(), Quat(1, 0, 0, 0));
}

// With the cannon's group known (the player controller's template), the gates are the ones its
// trigger sphere meets along its flight: one the line only grazes, one the flight comes down in,
// and none past a gate that leaves no one.
TEST(AimLineGates, TheGroupsSphereAlongItsFlightFindsTheGates) {
  struct Gate {
    float t;         // where beside the curve
    float sideways;  // how far off it, in x
    GateController::Function function;
    int32_t value;
  };
  struct Case {
    const char* name;
    std::vector<Gate> gates;
    std::vector<int> lit;  // indices into gates, in the order met
  };
  using F = GateController::Function;
  const Case cases[] = {
      {"grazed: the line misses, the sphere reaches", {{0.5f, 0.5f, F::Add, 1}}, {0}},
      {"beyond the sphere's reach", {{0.5f, 1.0f, F::Add, 1}}, {}},
      {"the aim point inside it", {{1.0f, 0, F::Add, 1}}, {0}},
      {"in flight order", {{0.7f, 0, F::Multiply, 2}, {0.3f, 0, F::Add, 1}}, {1, 0}},
      {"none after one that leaves no one", {{0.3f, 0, F::Subtract, 5}, {0.7f, 0, F::Add, 3}}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AimWorld w;
    w.Start();
    SceneObject& group = w.world.Scene().CreateObject("Group", &w.world.Scene().PrototypeRoot());
    group.AddComponent<DeployableAllyController>();
    group.AddComponent<SphereCollider>().radius = 0.6f;
    w.helo->AddComponent<PlayerController>().deployableAllyPrefab.prototype =
        Ref<SceneObject>(&group);
    ASSERT_EQ(w.aim->ShotGroup(), group.GetComponent<DeployableAllyController>());

    const Vec2 finger = kFinger + Vec2(1, -2) * kUnitPx;
    w.Drag(kFinger, finger);
    for (int i = 0; i < 12; ++i) w.MoveTo(finger);
    const Vec3 start = w.muzzle->Position();
    const Vec3 end = w.aim->worldAimPosition;
    std::vector<GateController*> gates;
    for (const Gate& g : c.gates) {
      const Vec3 at =
          AimLine::Parabola(start, end, w.aim->lineHeight, g.t) + Vec3(g.sideways, 0, 0);
      GateController& gate = w.AddGate("Gate", at);
      gate.config.function = g.function;
      gate.config.value = g.value;
      gates.push_back(&gate);
    }
    w.MoveTo(finger);
    std::vector<GateController*> lit;
    for (const Ref<GateController>& gate : w.aim->litGates) lit.push_back(gate.Get());
    std::vector<GateController*> expected;
    for (int i : c.lit) expected.push_back(gates[static_cast<size_t>(i)]);
    EXPECT_EQ(lit, expected);
    for (size_t i = 0; i < gates.size(); ++i)
      EXPECT_EQ(gates[i]->outlineActive,
                std::find(expected.begin(), expected.end(), gates[i]) != expected.end())
          << "gate " << i;
  }
}

TEST(AimLineShow, PressShowsAndPulsesReleaseHidesAndShrinks) {
  AimWorld w;
  w.Start();
  EXPECT_FALSE(w.line->Enabled());
  EXPECT_FALSE(w.marker->ActiveSelf());
  w.Press(kFinger);
  EXPECT_TRUE(w.line->Enabled());
  EXPECT_TRUE(w.marker->ActiveSelf());
  for (int i = 0; i < 12; ++i) w.MoveTo(kFinger);
  EXPECT_NEAR(w.barrel->LocalScale().x, 1.15f, 1e-5f);
  w.Release(kFinger);
  EXPECT_FALSE(w.line->Enabled());
  EXPECT_FALSE(w.marker->ActiveSelf());
  for (int i = 0; i < 12; ++i) w.Step();
  EXPECT_NEAR(w.barrel->LocalScale().x, 1, 1e-5f);
}

TEST(AimLineShow, EnablingDuringAHeldPressShowsAtOnceAndContinuesFromTheFinger) {
  AimWorld w;
  w.game->StartGame();
  w.Press(kFinger);
  w.MoveTo(kFinger + Vec2(3, 0) * kUnitPx);  // not aiming yet: ignored
  EXPECT_FALSE(w.line->Enabled());
  ExpectNear(w.aim->localAimPosition, Vec3(0));

  w.aim->Enable(*w.platform);
  EXPECT_TRUE(w.line->Enabled());
  EXPECT_TRUE(w.marker->ActiveSelf());
  w.MoveTo(kFinger + Vec2(5, 0) * kUnitPx);
  ExpectNear(w.aim->localAimPosition, {-2, 0, 0});
  for (int i = 0; i < 12; ++i) w.MoveTo(kFinger + Vec2(5, 0) * kUnitPx);
  EXPECT_EQ(w.barrel->LocalScale(), Vec3(1)) << "no press pulse";
}

TEST(AimLineEvent, RaisedOncePerReleaseOnlyWhileAimingDuringALevel) {
  struct Case {
    const char* name;
    bool level, aiming;
    size_t shots;
  } cases[] = {
      {"aiming during the level", true, true, 2},
      {"aiming disabled", true, false, 0},
      {"level not started", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AimWorld w;
    if (c.level) w.game->StartGame();
    if (c.aiming) w.aim->Enable(*w.platform);
    w.Drag(kFinger, kFinger + Vec2(2, 0) * kUnitPx);
    for (int i = 0; i < 12; ++i) w.MoveTo(kFinger + Vec2(2, 0) * kUnitPx);
    const Vec3 start = w.muzzle->Position();
    const Vec3 end = w.aim->worldAimPosition;
    w.Release(kFinger);
    for (int i = 0; i < 5; ++i) w.Step();
    w.Tap(kFinger);
    ASSERT_EQ(w.recorder->shots.size(), c.shots);
    if (c.shots == 0) {
      EXPECT_EQ(w.aim->worldAimPosition, Vec3(0)) << "not recomputed";
      EXPECT_FALSE(w.line->Enabled());
      continue;
    }
    // The muzzle rides on the pulsing barrel, so only the first shot left from the settled one.
    ExpectNear(w.recorder->shots[0].start, start);
    for (const ShotRecorder::Shot& s : w.recorder->shots) {
      ExpectNear(s.end, end);
      EXPECT_EQ(s.height, 6);
    }
  }
}

TEST(AimLineEvent, AReleaseFiresAroundTheAimCentreOfItsOwnFrame) {
  struct Case {
    const char* name;
    bool reenabled;  // aiming switched off mid-drag and on again around the next centre
  } cases[] = {{"the centre moves in the release's frame", false},
               {"aiming is enabled again in the release's frame", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AimWorld w;
    w.Start();
    w.Drag(kFinger, kFinger + Vec2(0, -3) * kUnitPx);
    w.MoveTo(kFinger + Vec2(0, -3) * kUnitPx);
    const Vec3 before = w.aim->worldAimPosition;
    ExpectNear(before, {0, 0, 3});
    SceneObject& next = w.world.Scene().CreateObject("NextPlatform");
    next.SetPosition({6, 0, 4});
    if (c.reenabled) {
      w.aim->Disable();  // the helicopter changes platform with the finger down
      w.aim->Enable(next);
    } else {
      w.platform->SetPosition(next.Position());
    }
    w.Release(kFinger + Vec2(0, -3) * kUnitPx);
    ASSERT_EQ(w.recorder->shots.size(), 1u);
    // The same offset around the new centre, along the helicopter's new view of it.
    const Vec3 view = glm::normalize(Vec3(6, 0, 4 - -10));
    ExpectNear(w.recorder->shots[0].end, next.Position() + 3.0f * view, 1e-3f);
    ExpectNear(w.aim->worldAimPosition, w.recorder->shots[0].end);
    w.Tap(kFinger);
    ASSERT_EQ(w.recorder->shots.size(), 2u);
    ExpectNear(w.recorder->shots[1].end, w.recorder->shots[0].end, 1e-3f);
  }
}

TEST(AimLineEvent, AReleaseWhileDisabledIsLostAndTheNextPressStartsAfresh) {
  AimWorld w;
  w.Start();
  w.Drag(kFinger, kFinger + Vec2(2, 0) * kUnitPx);
  w.aim->Disable();
  EXPECT_FALSE(w.line->Enabled());
  EXPECT_FALSE(w.marker->ActiveSelf());
  w.Release(kFinger + Vec2(-4, 0) * kUnitPx);
  EXPECT_TRUE(w.recorder->shots.empty());

  w.aim->Enable(*w.platform);
  const Vec2 elsewhere{100, 300};
  w.Drag(elsewhere, elsewhere + Vec2(1, 0) * kUnitPx);
  ExpectNear(w.aim->localAimPosition, {-3, 0, 0});
}

TEST(AimLineEvent, TheLevelsEndStopsAiming) {
  AimWorld w;
  w.Start();
  w.Drag(kFinger, kFinger + Vec2(2, 0) * kUnitPx);
  w.game->EndGame(false);
  EXPECT_FALSE(w.aim->isActive);
  EXPECT_FALSE(w.line->Enabled());
  EXPECT_FALSE(w.marker->ActiveSelf());
  w.game->StartGame();
  w.Release(kFinger);
  EXPECT_TRUE(w.recorder->shots.empty());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << path;
  return text.str();
}

// The shipped cannon and marker templates in the aim fixture: a helicopter stand-in before a
// platform with one gate on the shot's way and one beside it.
TEST(AimLineTemplates, TheShippedCannonAndMarkerAimThroughTheFixturesGate) {
  const std::string source = SKYDROP_SOURCE_DIR;
  for (const char* name : {"Cannon.json", "LandingMarker.json", "Gate.json"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadFile(source + "/tests/fixtures/aim/templates/" + name),
              ReadFile(source + "/data/templates/" + name))
        << "the fixture shows the shipped template";
  }
  UiTestWorld w;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(EnterFirstScene(w.world, source + "/tests/fixtures/aim", assets));
  AimLine* aim = AimLine::instance.Get();
  ASSERT_TRUE(aim);
  SceneObject* base = aim->cannonBase.Get();
  ASSERT_TRUE(base && aim->cannon && aim->startingPoint && aim->landingPointIndicator);
  EXPECT_EQ(aim->cannon->Parent(), base);
  EXPECT_EQ(aim->startingPoint->Parent(), aim->cannon.Get());
  EXPECT_FALSE(aim->landingPointIndicator->ActiveSelf());

  // The drag of the fixture's input script: a fifth of the screen up and a tenth to the right.
  w.Step();
  w.Drag({360, 900}, {432, 756}, 30);
  for (int i = 0; i < 3; ++i) w.MoveTo({432, 756});
  auto* onCurve = w.world.Scene().Find("GateOnCurve")->GetComponent<GateController>();
  auto* beside = w.world.Scene().Find("GateBeside")->GetComponent<GateController>();
  EXPECT_TRUE(onCurve->outlineActive);
  EXPECT_FALSE(beside->outlineActive);
  EXPECT_TRUE(aim->lr->Enabled());
  EXPECT_TRUE(aim->landingPointIndicator->ActiveInHierarchy());
  for (const SceneObject* part : {base, aim->cannon.Get(), aim->landingPointIndicator.Get()}) {
    const auto* mesh = part->GetComponent<MeshRenderer>();
    ASSERT_TRUE(mesh) << part->Name();
    EXPECT_TRUE(mesh->ResolvedMesh()) << part->Name();
  }
  EXPECT_EQ(aim->lr->GetPosition(aim->resolution), aim->worldAimPosition);
  // The muzzle is raised and the aim point lies to the right, beyond the platform's centre.
  EXPECT_GT(aim->startingPoint->Position().y, base->Position().y);
  EXPECT_GT(aim->worldAimPosition.x, 1);
  EXPECT_GT(aim->worldAimPosition.z, 1);
}

}  // namespace
}  // namespace sky::test
