// Gates: the head-count and variant after a gate, the set-up by function and ring on the shipped
// template, the outline countdown, and how data names and checks a gate's configuration.
#include "level/gate_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/world_text.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

using Function = GateController::Function;
using GateLayer = GateController::GateLayer;
using GateConfig = GateController::GateConfig;
using BaseGateSize = GateController::BaseGateSize;

// Each value is one past the end of its enum: rings run from 0 to 2 and functions from 0 to 8.
// Data holding them is refused, as CheckNamesTheFieldOutOfRange shows, so the tests put them in
// from code.
constexpr auto kNoRing = static_cast<GateLayer>(3);
constexpr auto kNoFunction = static_cast<Function>(9);

// A data folder with the game's layers and its gate template, and a scene of `objects`.
void WriteGateData(const TempDataDir& dir, const std::string& objects) {
  // The objects text goes between the brackets of the scene's array, so several objects are
  // separated by commas. Layers and template are read from the source tree, which ties these tests
  // to the shipped files: a change to the template or to a layer can fail them.
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("layers.json", ReadSourceFile("data/layers.json"));
  dir.Write("templates/Gate.json", ReadSourceFile("data/templates/Gate.json"));
  dir.Write("scenes/S.json", R"({"objects": [)" + objects + "]}");
}

// The gate has no frames, label or cradle wired up. That is enough for Evaluate and DecideMesh,
// which are tested on the configuration alone.
GateController& AddGate(World& world) {
  return world.Scene().CreateObject("Gate").AddComponent<GateController>();
}

TEST(GateEvaluate, HeadCountAfterTheGateStaysWithinZeroAndTheIntRange) {
  struct Case {
    Function function;
    int32_t value;
    int32_t entry;
    int32_t expected;
  };
  // Division drops the fraction, so 10 / 4 gives 2, and dividing by zero gives 0 instead of
  // failing. Mutant gates and unknown functions return the entry count unchanged. The extreme rows
  // need a wider type for the intermediate result: 0 - INT_MIN is 2147483648, one more than
  // INT_MAX, and INT_MIN / -1 gives the same number, which 32-bit division cannot represent.
  const Case cases[] = {
      {Function::Add, 3, 10, 13},
      {Function::Subtract, 15, 10, 0},
      {Function::Multiply, 3, 10, 30},
      {Function::Multiply, 0, 10, 0},
      {Function::Multiply, -2, 10, 0},
      {Function::Divide, 3, 10, 3},
      {Function::Divide, 4, 10, 2},
      {Function::Divide, 0, 10, 0},
      {Function::Divide, 3, 2, 0},
      {Function::Mutant2, 7, 10, 10},
      {Function::Mutant5, 7, 0, 0},
      {kNoFunction, 7, 10, 10},
      // Beyond the 32-bit range: clamped, never wrapped or negative.
      {Function::Add, 1, INT_MAX, INT_MAX},
      {Function::Add, INT_MIN, 10, 0},
      {Function::Multiply, 2, INT_MAX, INT_MAX},
      {Function::Multiply, 3, 1'000'000'000, INT_MAX},  // wraps to a negative count
      {Function::Multiply, 3, 1'500'000'000, INT_MAX},  // wraps to a plausible 205032704
      {Function::Multiply, INT_MIN, INT_MIN, INT_MAX},
      {Function::Subtract, INT_MIN, 10, INT_MAX},
      {Function::Subtract, INT_MIN, 0, INT_MAX},
      {Function::Divide, -1, INT_MIN, INT_MAX},
      {Function::Divide, INT_MIN, INT_MAX, 0},
  };
  World world;
  GateController& gate = AddGate(world);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.function) << " " << c.value << " on " << c.entry);
    // One gate serves all the cases, so Evaluate must read the configuration at each call and keep
    // nothing from the previous one.
    gate.config.function = c.function;
    gate.config.value = c.value;
    EXPECT_EQ(gate.Evaluate(c.entry), c.expected);
  }
}

TEST(GateDecideMesh, MutantGatesGiveTheirVariantOthersKeepTheCurrentOne) {
  const struct {
    Function function;
    int32_t expected;
  } cases[] = {
      {Function::Mutant1, 1}, {Function::Mutant2, 2}, {Function::Mutant3, 3},
      {Function::Mutant4, 4}, {Function::Mutant5, 5}, {Function::Add, 2},
      {Function::Divide, 2},  {kNoFunction, 2},
  };
  World world;
  GateController& gate = AddGate(world);
  for (const auto& c : cases) {
    gate.config.function = c.function;
    // The argument 2 is the variant the group has now. Add and Divide hand it back, while Mutant5
    // returns 5 whatever was passed.
    EXPECT_EQ(gate.DecideMesh(2), c.expected) << static_cast<int>(c.function);
  }
}

// The shipped template, placed once in a scene; each case sets up a fresh copy of it.
class GateTemplateTest : public testing::Test {
 protected:
  void SetUp() override {
    // The inactive Hidden object is there to be a parent for
    // GateSetUpWhileHiddenStillFindsItsFrame.
    WriteGateData(dir, R"({"template": "Gate"}, {"name": "Hidden", "active": false})");
    ASSERT_TRUE(EnterFirstScene(world, dir.Path(), assets));
    placed = world.Scene().Find("Gate");
    ASSERT_NE(placed, nullptr);
  }

  // Instantiates the placed gate, which itself never gets Init, so each copy starts from the
  // template's own state. The check is an EXPECT because the ASSERT macros work only in functions
  // that return void.
  GateController& Copy(SceneObject* parent = nullptr) {
    SceneObject& copy = world.Instantiate(*placed, parent);
    GateController* gate = copy.GetComponent<GateController>();
    EXPECT_NE(gate, nullptr);
    return *gate;
  }

  // Members are destroyed in reverse order, so the data folder outlives both the world and the
  // assets loaded from it.
  TempDataDir dir;
  World world;
  std::unique_ptr<Assets> assets;
  SceneObject* placed = nullptr;
};

TEST_F(GateTemplateTest, HasWhatTheGateNeedsAndNothingShowsBeforeInit) {
  GateController& gate = *placed->GetComponent<GateController>();
  ASSERT_TRUE(gate.cradle && gate.redGate && gate.blueGate && gate.text && gate.baseImage);
  EXPECT_NE(gate.redGate->GetComponentInChildren<MeshRenderer>(true), nullptr);
  EXPECT_NE(gate.blueGate->GetComponentInChildren<MeshRenderer>(true), nullptr);
  EXPECT_FALSE(gate.baseImage->Object().ActiveSelf());
  // One picture for each of the functions Mutant1 to Mutant5.
  EXPECT_EQ(gate.mutantImages.size(), 5u);

  // The aim line and the flying group reach the gate through its collider's body.
  std::vector<Collider*> colliders;
  placed->GetComponentsInChildren(colliders);
  ASSERT_EQ(colliders.size(), 1u);
  EXPECT_TRUE(colliders[0]->isTrigger);
  EXPECT_EQ(colliders[0]->Object().Layer(), world.Physics().Layers().NameToLayer("Gate"));
  // The collider may sit on a child, but its body must be on the gate's root object, because
  // whoever hits the collider goes from the body's object to the GateController.
  ASSERT_NE(colliders[0]->AttachedRigidbody(), nullptr);
  EXPECT_EQ(&colliders[0]->AttachedRigidbody()->Object(), placed);

  const Vec3 at = placed->Position();
  // One second of simulation. A body under gravity would have dropped several metres by then, so
  // the position can be compared exactly.
  for (int i = 0; i < 60; ++i) world.Step(1.0f / 60);
  EXPECT_EQ(placed->Position(), at) << "a gate must not fall";
}

TEST_F(GateTemplateTest, InitShowsTheFrameLabelAndPictureOfTheFunction) {
  struct Case {
    Function function;
    int32_t value;
    bool blue;
    const char* label;
    const char* picture;  // null: stays hidden
  };
  // The sign in the label comes from the function and the number keeps its own, so Add with -4
  // reads "+ -4" and still shows the blue frame. Mutant gates show a single space as their label
  // and ignore the value, as the row with 9 shows.
  const Case cases[] = {
      {Function::Add, 5, true, "+ 5", nullptr},      {Function::Subtract, 2, false, "- 2", nullptr},
      {Function::Multiply, 3, true, "X 3", nullptr}, {Function::Divide, 2, false, "/ 2", nullptr},
      {Function::Add, -4, true, "+ -4", nullptr},    {Function::Mutant1, 9, true, " ", "Mutant1"},
      {Function::Mutant3, 0, true, " ", "Mutant3"},  {Function::Mutant5, 0, true, " ", "Mutant5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.function) << " " << c.value);
    // Init switches one frame off and may show the picture, so a gate reused from an earlier case
    // would carry that state over.
    GateController& gate = Copy();
    // Gives the image a known sprite first. If Init leaves the picture alone, the name is still
    // Rect, which is what the cases without a picture expect.
    gate.baseImage->sprite = Sprite::Rect;
    gate.Init({GateLayer::First, c.function, c.value, 1}, {2, 2, 2});
    SceneObject& shown = *(c.blue ? gate.blueGate : gate.redGate);
    EXPECT_TRUE(shown.ActiveSelf());
    EXPECT_FALSE((c.blue ? gate.redGate : gate.blueGate)->ActiveSelf());
    // The blue outline is layer 8 and the red one layer 11. The layer is chosen in Init and
    // applied to the mesh only when ActivateOutline is called.
    EXPECT_EQ(gate.outlineLayer, c.blue ? 8 : 11);
    // In the shipped template the renderer found is on the frame object itself. GateOutlineTest
    // covers a frame that draws through a child.
    EXPECT_EQ(gate.mesh.Get(), &shown);
    EXPECT_EQ(gate.text->text, c.label);
    EXPECT_EQ(gate.baseImage->Object().ActiveSelf(), c.picture != nullptr);
    EXPECT_EQ(gate.baseImage->sprite.name, c.picture ? c.picture : "Rect");
    EXPECT_EQ(gate.config.function, c.function);
    EXPECT_EQ(gate.config.value, c.value);
  }
}

TEST_F(GateTemplateTest, APassSoundsHelpfulUnderABlueFrameAndHurtfulUnderARedOne) {
  std::vector<std::string> played;
  world.Audio().SetObserver([&played](std::string_view name) { played.emplace_back(name); });
  for (int f = 0; f <= static_cast<int>(Function::Mutant5); ++f) {
    const auto function = static_cast<Function>(f);
    SCOPED_TRACE(testing::Message() << "function " << f);
    GateController& gate = Copy();
    gate.Init({GateLayer::First, function, 2, 1}, {2, 2, 2});
    played.clear();
    world.Audio().EndFrame(1.f / 60);  // each pass in a frame of its own: the mixer caps starts
    gate.PlayPassSound();
    const bool blue = gate.blueGate->ActiveSelf() && !gate.redGate->ActiveSelf();
    EXPECT_EQ(played, std::vector<std::string>{blue ? "gate_good" : "gate_bad"});
  }
}

TEST_F(GateTemplateTest, InitOfAnUnknownFunctionOnlyScalesAndStores) {
  GateController& gate = Copy();
  gate.text->text = "before";
  // An unknown function chooses no frame, so both stay active, the outline layer stays 0 and no
  // mesh is set. The size does not depend on the function: ring size 2 times factor 1 still scales
  // the cradle.
  gate.Init({GateLayer::First, kNoFunction, 5, 1}, {2, 2, 2});
  EXPECT_TRUE(gate.blueGate->ActiveSelf());
  EXPECT_TRUE(gate.redGate->ActiveSelf());
  EXPECT_EQ(gate.outlineLayer, 0);
  EXPECT_FALSE(gate.mesh);
  EXPECT_EQ(gate.text->text, "before");
  EXPECT_FALSE(gate.baseImage->Object().ActiveSelf());
  EXPECT_EQ(gate.cradle->LocalScale(), Vec3(2, 2, 1.5f));
  EXPECT_EQ(gate.config.function, kNoFunction);
}

TEST_F(GateTemplateTest, CradleScaleIsTheRingSizeTimesTheGatesFactor) {
  const struct {
    GateLayer layer;
    float multiplier;
    float expected;
  } cases[] = {
      {GateLayer::First, 2, 2.5f},
      {GateLayer::Second, 1.5f, 3},
      {GateLayer::Third, 0.5f, 2},
      {kNoRing, 1.5f, 1.5f},  // no ring: the factor alone
  };
  // The three ring sizes differ, so picking the wrong one shows up: First gives 1.25 * 2 = 2.5,
  // Second 2 * 1.5 = 3 and Third 4 * 0.5 = 2. Only x and y follow the product; z is 1.5 in each
  // case.
  const BaseGateSize sizes{1.25f, 2, 4};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layer));
    GateController& gate = Copy();
    gate.Init({c.layer, Function::Multiply, 2, c.multiplier}, sizes);
    EXPECT_EQ(gate.cradle->LocalScale(), Vec3(c.expected, c.expected, 1.5f));
    EXPECT_EQ(gate.config.layer, c.layer);
  }
}

TEST_F(GateTemplateTest, GateSetUpWhileHiddenStillFindsItsFrame) {
  // Under an inactive parent the copy is inactive in the hierarchy although its own flag is
  // untouched. A renderer search limited to active objects would find nothing and leave the mesh
  // empty.
  GateController& gate = Copy(world.Scene().Find("Hidden"));
  ASSERT_FALSE(gate.Object().ActiveInHierarchy());
  gate.Init({GateLayer::Second, Function::Divide, 2, 1}, {1, 1, 1});
  EXPECT_EQ(gate.mesh.Get(), gate.redGate.Get());
}

// A gate built in code whose blue frame draws through a child that has a child of its own.
class GateOutlineTest : public testing::Test {
 protected:
  void SetUp() override {
    Scene& scene = world.Scene();
    // Holds back the creation until the end of SetUp, when the frames and the cradle are wired up.
    // The text and the image stay unset, so Init has to cope without them.
    Scene::CreationBatch batch(scene);
    gate = &AddGate(world);
    SceneObject& cradle = scene.CreateObject("Cradle", &gate->Object());
    blue = &scene.CreateObject("Blue", &cradle);
    blueMesh = &scene.CreateObject("Mesh", blue);
    blueMesh->AddComponent<MeshRenderer>();
    blueDetail = &scene.CreateObject("Detail", blueMesh);
    blueDetail->AddComponent<MeshRenderer>();
    // A layer other than 0 makes it visible if the outline spreads to the children of the mesh or
    // resets them.
    blueDetail->SetLayer(3);
    red = &scene.CreateObject("Red", &cradle);
    red->AddComponent<MeshRenderer>();
    gate->cradle = &cradle;
    gate->blueGate = blue;
    gate->redGate = red;
  }

  // Layer of the outlined mesh after each of these frame times.
  std::vector<int> Frames(const std::vector<float>& dts) {
    std::vector<int> layers;
    for (float dt : dts) {
      world.Step(dt);
      layers.push_back(gate->mesh->Layer());
    }
    return layers;
  }

  World world;
  GateController* gate = nullptr;
  SceneObject* blue = nullptr;
  SceneObject* blueMesh = nullptr;
  SceneObject* blueDetail = nullptr;
  SceneObject* red = nullptr;
};

TEST_F(GateOutlineTest, RequestsCloseTogetherKeepOneOutlineUntilTheLastRunsOut) {
  gate->Init({GateLayer::First, Function::Add, 1, 1}, {1, 1, 1});
  // The Blue object has no renderer of its own, so the search goes down to Mesh and stops there
  // instead of at Detail.
  ASSERT_EQ(gate->mesh.Get(), blueMesh);
  world.Step(0.025f);
  EXPECT_FALSE(gate->outlineActive);

  gate->ActivateOutline();
  EXPECT_TRUE(gate->outlineActive);
  // The layer changes within the call, before any frame is stepped.
  EXPECT_EQ(blueMesh->Layer(), 8);
  EXPECT_EQ(Frames({0.025f, 0.025f}), (std::vector<int>{8, 8}));
  gate->ActivateOutline();  // 0.05 s later
  // A second request sets the countdown back to the full 0.1 s and does not add to the 0.05 s that
  // was left. The next frames bring it to 0.05, then 0.005, then below zero, and that last frame
  // puts the mesh back on layer 0.
  EXPECT_FLOAT_EQ(gate->currentOutlineDecay, 0.1f);
  // Still on 0.095 s after the second request (0.145 s after the first), off 0.105 s after it.
  EXPECT_EQ(Frames({0.05f, 0.045f, 0.01f}), (std::vector<int>{8, 8, 0}));
  EXPECT_FALSE(gate->outlineActive);

  // Only the mesh object moved: its frame and its own child kept their layers.
  EXPECT_EQ(blue->Layer(), 0);
  EXPECT_EQ(blueDetail->Layer(), 3);
  // Checked again with the outline on, since the checks above ran after it had ended.
  gate->ActivateOutline();
  EXPECT_EQ(blueDetail->Layer(), 3);
  EXPECT_EQ(blue->Layer(), 0);
}

TEST_F(GateOutlineTest, OneLongFrameEndsTheOutlineAndARedGateUsesTheRedLayer) {
  gate->Init({GateLayer::First, Function::Subtract, 1, 1}, {1, 1, 1});
  ASSERT_EQ(gate->mesh.Get(), red);
  gate->ActivateOutline();
  EXPECT_EQ(red->Layer(), 11);
  // The first frame leaves 0.01 s of the 0.1 s, so the outline still shows. The second overshoots
  // by 0.08 s and ends it in one go.
  EXPECT_EQ(Frames({0.09f, 0.09f}), (std::vector<int>{11, 0}));
}

// A lit frame glows and beats; the cradle, whose collider the flight and the aim line meet,
// keeps its size throughout, and the frame comes back as it was.
TEST_F(GateOutlineTest, ALitFrameGlowsAndBeatsWhileTheCradleKeepsItsSize) {
  MeshRenderer* renderer = red->GetComponent<MeshRenderer>();
  renderer->SetMaterial("GateRed");
  gate->redGlowMaterial.name = "GateRedGlow";
  gate->Init({GateLayer::First, Function::Subtract, 1, 2}, {1, 1, 1});
  const Vec3 cradleScale = gate->cradle->LocalScale();
  float biggest = 1;
  for (int frame = 0; frame < 60; ++frame) {  // a second of aiming through it
    gate->ActivateOutline();
    world.Step(1.0f / 60);
    EXPECT_EQ(renderer->material.name, "GateRedGlow");
    const Vec3 s = red->LocalScale();
    EXPECT_TRUE(s.x == s.y && s.y == s.z) << "a uniform beat";
    EXPECT_GE(s.x, 1);
    EXPECT_LE(s.x, 1.15f) << "a small one";
    biggest = std::max(biggest, s.x);
    EXPECT_EQ(gate->cradle->LocalScale(), cradleScale);
  }
  EXPECT_GT(biggest, 1.03f) << "it beats";
  world.Step(0.2f);
  EXPECT_FALSE(gate->outlineActive);
  EXPECT_EQ(red->LocalScale(), Vec3(1));
  EXPECT_EQ(renderer->material.name, "GateRed");
}

// How data writes a gate's configuration, and what `check` says of one out of range.
TEST(GateConfigData, EnumsLoadByNameOrNumber) {
  TempDataDir dir;
  // G gives its enums by name and H by number, counted from 0, so layer 1 is Second and function 3
  // is Divide. H also holds the largest value and size factor allowed; the next test shows 1000001
  // and 101 being refused.
  WriteGateData(dir, R"({"name": "G", "components": [{"type": "GateController", "config":
      {"layer": "Third", "function": "Multiply", "value": -3, "sizeMultiplier": 1.5}}]},
      {"name": "H", "components": [{"type": "GateController", "config":
      {"layer": 1, "function": 3, "value": 1000000, "sizeMultiplier": 100}}]})");
  // Checks the data before loading it, so a complaint about valid names, numbers or limits fails
  // here, apart from any loading error.
  EXPECT_TRUE(CheckData(dir.Path()).empty());
  World world;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(EnterFirstScene(world, dir.Path(), assets));
  EXPECT_EQ(world.Scene().Find("G")->GetComponent<GateController>()->config,
            (GateConfig{GateLayer::Third, Function::Multiply, -3, 1.5f}));
  EXPECT_EQ(world.Scene().Find("H")->GetComponent<GateController>()->config,
            (GateConfig{GateLayer::Second, Function::Divide, 1000000, 100}));
}

// A gate whose data gives no size is drawn at its layer's base size, not at size zero.
TEST(GateConfigData, AGateWithoutASizeKeepsItsBaseSize) {
  TempDataDir dir;
  WriteGateData(dir, R"({"name": "G", "components": [{"type": "GateController", "config":
      {"layer": "First", "function": "Add", "value": 2}}]})");
  EXPECT_TRUE(CheckData(dir.Path()).empty());
  World world;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(EnterFirstScene(world, dir.Path(), assets));
  EXPECT_EQ(world.Scene().Find("G")->GetComponent<GateController>()->config.sizeMultiplier, 1);
}

TEST(GateConfigData, CheckNamesTheFieldOutOfRange) {
  const struct {
    const char* field;
    const char* says;
  } cases[] = {
      {R"("function": 9)", "GateController.Function (one of: Add, Subtract"},
      {R"("function": -1)", "or a number 0..8), found -1"},
      {R"("function": "Multiplyy")", "found \"Multiplyy\""},
      {R"("layer": 3)",
       "GateController.GateLayer (one of: First, Second, Third, or a number 0..2)"},
      {R"("layer": -1)", "found -1"},
      {R"("value": 1000001)", "found 1000001"},
      {R"("value": 2.5)", "integer"},
      {R"("sizeMultiplier": 0)", "found 0"},
      {R"("sizeMultiplier": 101)", "found 101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // A new folder for each case, so the one bad field is the only thing to report.
    TempDataDir dir;
    WriteGateData(dir, std::string(R"({"name": "G", "components": [{"type": "GateController",
        "config": {)") + c.field +
                           "}}]}");
    const std::vector<Problem> problems = CheckData(dir.Path());
    // Exactly one problem is required: a bad field must not set off further messages, and the
    // lines below read the first entry.
    ASSERT_EQ(problems.size(), 1u);
    // Takes the key out of the JSON text: in "function": 9 the closing quote is at index 9, so 8
    // characters from index 1 give function.
    const std::string key = std::string(c.field).substr(1, std::string(c.field).find('"', 1) - 1);
    // The problem must point at the exact field by file and JSON pointer, not just at the
    // component that holds it.
    EXPECT_EQ(problems[0].file + ":" + problems[0].pointer,
              "scenes/S.json:/objects/0/components/0/config/" + key);
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].ToString();
  }
}

}  // namespace
}  // namespace sky::test
