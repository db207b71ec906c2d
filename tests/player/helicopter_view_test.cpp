// What the shipped stage shows of the helicopter, on a portrait and on a landscape screen: on the
// menu the whole of it beside the first platform, and while aiming the cannon and the start of
// the aim line, with nothing of the body between them and the game camera. The spinning rotor
// over them is drawn as a translucent disc, not as blades.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/cameras.h"
#include "engine/frame_backend.h"
#include "engine/game_data.h"
#include "engine/render/material_library.h"
#include "engine/render/mesh_data.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene_manager.h"
#include "engine/services/input.h"
#include "engine/world.h"
#include "player/aim_line.h"
#include "player/rotor_blur.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";
constexpr float kDt = 1.0f / 60;

// A screen of one size whose taps arrive in the frame's input poll, as the window's do.
class Screen : public FrameBackend {
 public:
  explicit Screen(glm::ivec2 size) : size_(size) {}
  void PollInput(Input& input) override {
    input.SetScreenSize(size_);
    for (const PointerEvent& e : next_) input.Feed(e);
    next_.clear();
  }
  void Queue(std::vector<PointerEvent> events) { next_ = std::move(events); }
  float Aspect() const { return static_cast<float>(size_.x) / static_cast<float>(size_.y); }

 private:
  glm::ivec2 size_;
  std::vector<PointerEvent> next_;
};

// Whether `p` lies inside the view's frustum, `margin` (a fraction) short of its edges.
bool InView(const CameraView& view, float aspect, Vec3 p, float margin = 0.02f) {
  const Vec3 local = glm::inverse(view.rotation) * (p - view.position);
  if (local.z <= view.ClipNear()) return false;
  const float tanHalf = std::tan(glm::radians(view.fieldOfView) / 2) * (1 - margin);
  return std::abs(local.y / local.z) < tanHalf && std::abs(local.x / local.z) < tanHalf * aspect;
}

// The world positions of every vertex of the mesh `object` draws.
std::vector<Vec3> WorldVertices(const SceneObject& object) {
  std::vector<Vec3> points;
  const MeshRenderer* renderer = object.GetComponent<MeshRenderer>();
  const MeshData* mesh = renderer ? MeshLibrary::Get(renderer->mesh.name) : nullptr;
  if (!mesh) return points;
  for (const Vertex& v : mesh->vertices)
    points.push_back(Vec3(object.WorldMatrix() * Vec4(v.position, 1)));
  return points;
}

// Whether the segment from `eye` to `target` passes through a triangle of the mesh `object`
// draws, short of the target itself.
bool Hides(const SceneObject& object, Vec3 eye, Vec3 target) {
  const MeshRenderer* renderer = object.GetComponent<MeshRenderer>();
  const MeshData* mesh = renderer ? MeshLibrary::Get(renderer->mesh.name) : nullptr;
  if (!mesh) return false;
  const Vec3 dir = target - eye;
  auto world = [&](uint32_t i) {
    return Vec3(object.WorldMatrix() * Vec4(mesh->vertices[i].position, 1));
  };
  for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
    const Vec3 a = world(mesh->indices[i]), b = world(mesh->indices[i + 1]),
               c = world(mesh->indices[i + 2]);
    const Vec3 e1 = b - a, e2 = c - a, p = glm::cross(dir, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-9f) continue;
    const Vec3 s = eye - a;
    const float u = glm::dot(s, p) / det;
    const Vec3 q = glm::cross(s, e1);
    const float v = glm::dot(dir, q) / det;
    const float t = glm::dot(e2, q) / det;
    if (u >= 0 && v >= 0 && u + v <= 1 && t > 0 && t < 0.98f) return true;
  }
  return false;
}

class HelicopterView : public testing::TestWithParam<glm::ivec2> {
 protected:
  void SetUp() override {
    world.SetBackend(&screen);
    std::vector<Problem> problems;
    assets = LoadGameData(world, kData, problems);
    ASSERT_TRUE(assets);
    ASSERT_TRUE(problems.empty()) << problems.front().message;
    world.Scenes().SetSource(assets.get());
    ASSERT_TRUE(world.Scenes().LoadNow(1));
    Step();
    helicopter = world.Scene().Find("HeloOrbiter/Helicopter");
    ASSERT_TRUE(helicopter);
  }
  void TearDown() override { world.SetBackend(nullptr); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }
  // Steps until `done` holds, at most `seconds` of game time; false if it never did.
  template <class Done>
  bool StepUntil(Done done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  SceneObject& Part(const char* path) {
    SceneObject* part = helicopter->Find(path);
    EXPECT_TRUE(part) << path;
    return part ? *part : *helicopter;
  }

  Screen screen{GetParam()};
  World world;
  std::unique_ptr<Assets> assets;
  SceneObject* helicopter = nullptr;
};

TEST_P(HelicopterView, MenuShowsTheWholeHelicopterAndTheFirstPlatform) {
  ASSERT_TRUE(StepUntil([&] { return !world.Cameras().IsBlending(); }, 5));
  Step(30);
  const CameraView& view = world.Cameras().View();
  for (const char* part :
       {"Model/Body", "Model/Body/MainRotor/MainRotorDisc", "Model/Body/TailRotor/TailRotorDisc"}) {
    int outside = 0;
    for (const Vec3& p : WorldVertices(Part(part)))
      outside += InView(view, screen.Aspect(), p) ? 0 : 1;
    EXPECT_EQ(outside, 0) << part << " has points off the screen";
  }
  SceneObject* platform = world.Scene().Find("Level/Platform");
  ASSERT_TRUE(platform);
  EXPECT_TRUE(InView(view, screen.Aspect(), platform->Position()));
}

TEST_P(HelicopterView, WhileAimingTheGameCameraSeesTheCannonAndTheLineStart) {
  const Vec2 tap(static_cast<float>(GetParam().x) / 2, static_cast<float>(GetParam().y) * 0.85f);
  Step(60);  // the menu fades in
  screen.Queue({{PointerEventType::Move, tap}, {PointerEventType::Down, tap}});
  Step();
  screen.Queue({{PointerEventType::Up, tap}});
  Step();
  const AimLine* aim = AimLine::instance.Get();
  ASSERT_TRUE(aim);
  ASSERT_TRUE(StepUntil([&] { return aim->isActive && !world.Cameras().IsBlending(); }, 20))
      << "aiming never began under a settled camera";

  const CameraView& view = world.Cameras().View();
  const Vec3 eye = view.position;
  const SceneObject& body = Part("Model/Body");
  const struct {
    const char* name;
    Vec3 at;
  } targets[] = {
      {"barrel", Part("Model/Body/CannonBase/Cannon").Position()},
      {"line start", Part("Model/Body/CannonBase/Cannon/StartingPoint").Position()},
  };
  for (const auto& target : targets) {
    SCOPED_TRACE(target.name);
    EXPECT_TRUE(InView(view, screen.Aspect(), target.at, 0.05f));
    EXPECT_FALSE(Hides(body, eye, target.at)) << "the body is in the way";
    for (const char* door :
         {"Model/Body/LeftDoorRail/LeftDoor", "Model/Body/RightDoorRail/RightDoor"})
      EXPECT_FALSE(Hides(Part(door), eye, target.at)) << door << " is in the way";
  }

  // The rotor spinning over the cannon shows as its disc, which hides nothing.
  std::vector<RotorBlur*> blurs;
  helicopter->GetComponentsInChildren(blurs);
  EXPECT_EQ(blurs.size(), 2u) << "main and tail rotor";
  for (const RotorBlur* blur : blurs) {
    ASSERT_TRUE(blur->rotor && blur->disc);
    EXPECT_FLOAT_EQ(blur->blur, 1);
    EXPECT_FALSE(blur->rotor->GetComponent<MeshRenderer>()->Enabled()) << "blades drawn";
    const MeshRenderer* disc = blur->disc->GetComponent<MeshRenderer>();
    EXPECT_TRUE(disc->Enabled());
    const Material* material = MaterialLibrary::Get(disc->ResolvedMaterial());
    ASSERT_TRUE(material);
    EXPECT_TRUE(material->translucent);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, HelicopterView,
                         testing::Values(glm::ivec2(720, 1280), glm::ivec2(1280, 720)),
                         [](const testing::TestParamInfo<glm::ivec2>& info) {
                           return info.param.x < info.param.y ? "Portrait" : "Landscape";
                         });

}  // namespace
}  // namespace sky::test
