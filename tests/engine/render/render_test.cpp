// Real frames from the GL renderer: an offscreen SDL window with Mesa's software rasteriser, a
// small scene built in code, and the pixels read back. Without a GL context these tests fail.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <stb/stb_image.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL2/SDL.h>
#include <imgui.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <set>
#include <span>
#include <utility>

#include "../../../bench/part_figure.h"
#include "art/figure_rig.h"
#include "art/procedural_model.h"
#include "engine/app/window.h"
#include "engine/camera/cameras.h"
#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material_library.h"
#include "engine/render/mesh_data.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader_globals.h"
#include "engine/services/input.h"
#include "engine/ui/gui.h"
#include "engine/ui/gui_renderer.h"
#include "engine/ui/sprite_library.h"
#include "engine/ui/sprite_textures.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/world_text.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky {
namespace {

constexpr int kWidth = 240, kHeight = 360;

struct Rgba {
  int r, g, b, a;
};

// Bottom-up rows, as GL reads them.
struct Image {
  std::vector<unsigned char> pixels;
  Rgba At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
  int Count(const std::function<bool(Rgba)>& match) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += match(At(x, y)) ? 1 : 0;
    return n;
  }
  size_t DistinctColors() const {
    std::set<uint32_t> colors;
    for (size_t i = 0; i < pixels.size(); i += 4)
      colors.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    return colors.size();
  }
};

// Looking down at the origin from behind and above, as the game's cameras do.
CameraView TestView() {
  CameraView view;
  view.position = {0, 12, -18};
  view.rotation = LookRotation(Vec3(0, 0, 4) - view.position);
  view.fieldOfView = 60;
  return view;
}

SceneObject& AddPart(World& world, SceneObject* parent, const char* mesh, const char* material,
                     Vec3 position, Vec3 scale) {
  SceneObject& o = world.Scene().CreateObject(mesh, parent);
  o.SetLocalPosition(position);
  o.SetLocalScale(scale);
  auto& r = o.AddComponent<MeshRenderer>();
  EXPECT_TRUE(r.SetMesh(mesh));
  EXPECT_TRUE(r.SetMaterial(material));
  return o;
}

// A figure of seven parts, as the game's figures are built from body parts.
void AddFigure(World& world, Vec3 at, const char* material) {
  SceneObject& root = world.Scene().CreateObject("Figure");
  root.SetPosition(at);
  AddPart(world, &root, "Cube", material, {0, 0.9f, 0}, {0.5f, 0.6f, 0.3f});
  AddPart(world, &root, "Sphere", material, {0, 1.45f, 0}, Vec3(0.4f));
  AddPart(world, &root, "Cube", material, {-0.35f, 0.9f, 0}, {0.15f, 0.5f, 0.15f});
  AddPart(world, &root, "Cube", material, {0.35f, 0.9f, 0}, {0.15f, 0.5f, 0.15f});
  AddPart(world, &root, "Cube", material, {-0.13f, 0.3f, 0}, {0.18f, 0.6f, 0.18f});
  AddPart(world, &root, "Cube", material, {0.13f, 0.3f, 0}, {0.18f, 0.6f, 0.18f});
  AddPart(world, &root, "Sphere", material, {0, 1.75f, 0}, Vec3(0.15f));
}

void AddFigures(World& world, int count, const char* material) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  for (int i = 0; i < count; ++i)
    AddFigure(
        world,
        {static_cast<float>(i % side - side / 2) * 1.2f, 0, static_cast<float>(i / side) * 1.2f},
        material);
}

// The frame just drawn, read back from the back buffer.
Image ReadFrame() {
  Image image;
  image.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  return image;
}

class RenderTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A real GL context without a display: Mesa's llvmpipe behind SDL's offscreen driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
    // Mesa keeps driver allocations from context creation and its first draws until the
    // process ends; they are not ours to free. Leak checks resume after this suite.
    __lsan_disable();
#endif
    window_ = Window::Open(kWidth, kHeight, 0, openError_);
  }
  static void TearDownTestSuite() {
    window_.reset();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }

  void SetUp() override {
    ASSERT_NE(window_, nullptr) << "no OpenGL context, so nothing can be rendered: " << openError_;
    std::string error;
    renderer = GlRenderer::Create(error);
    ASSERT_NE(renderer, nullptr) << error;
  }

  Image Draw(const CameraView& view = TestView()) {
    renderer->Render(world.Graphics(), view, {kWidth, kHeight});
    renderer->Resolve();
    return ReadFrame();
  }

  static std::unique_ptr<Window> window_;
  static std::string openError_;
  World world;
  std::unique_ptr<GlRenderer> renderer;
};

std::unique_ptr<Window> RenderTest::window_;
std::string RenderTest::openError_;

bool IsRed(Rgba p) {
  return p.r > p.g + 60 && p.r > p.b + 60;
}
bool IsMagenta(Rgba p) {
  return p.r > 200 && p.b > 200 && p.g < 60;
}
bool IsYellow(Rgba p) {
  return p.r > 200 && p.g > 200 && p.b < 60;
}

// A browser's WebGL 2 is GL ES 3.0, and so is the window's context here: a call or a shader that
// only desktop GL takes fails in these tests (their GL error checks) rather than in a browser.
TEST_F(RenderTest, WindowDrawsWithAnOpenGlEs3Context) {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::string(version).rfind("OpenGL ES 3.", 0), 0u) << version;
}

TEST_F(RenderTest, SceneShowsSkyGroundFiguresLineAndOutline) {
  Graphics& g = world.Graphics();
  g.SetOutline(8, {true, {1, 0, 1, 1}, 0.01f});
  AddPart(world, nullptr, "Cube", "Ground", {0, -0.1f, 0}, {40, 0.2f, 40});
  AddFigures(world, 9, "Enemy");
  SceneObject& gate = AddPart(world, nullptr, "Cylinder", "GateBlue", {5, 1.5f, 2}, {2, 3, 2});
  auto& line = world.Scene().CreateObject("AimLine").AddComponent<LineRenderer>();
  line.width = 0.4f;
  line.color = {1, 1, 0, 1};
  for (int i = 0; i <= 10; ++i) {
    const float t = static_cast<float>(i) / 10;
    line.positions.push_back({-6 + 12 * t, 0.5f + 6 * t * (1 - t), -4 + 6 * t});
  }
  line.SetEnabled(false);
  const Image plain = Draw();

  gate.SetLayer(8);
  line.SetEnabled(true);
  const Image full = Draw();
  const RenderStats stats = renderer->Stats();

  EXPECT_GE(full.DistinctColors(), 50u) << "lit shapes, a sky gradient and a line";
  const Rgba sky = full.At(kWidth / 2, kHeight - 1), ground = full.At(kWidth / 2, 2);
  EXPECT_GT(sky.b, sky.r) << "the top of the frame is sky";
  EXPECT_GT(ground.g, ground.r) << "the bottom of the frame is the green ground";
  EXPECT_GT(ground.g, ground.b);
  EXPECT_GT(full.Count(IsRed), 200) << "the red figures are drawn";

  EXPECT_EQ(plain.Count(IsMagenta), 0);
  EXPECT_GT(full.Count(IsMagenta), 30) << "layer 8 draws its outline";
  EXPECT_EQ(plain.Count(IsYellow), 0);
  EXPECT_GT(full.Count(IsYellow), 100) << "the enabled line is drawn";

  // Sky, four mesh-material groups, one outline hull group, one line draw.
  EXPECT_EQ(stats.drawCalls, 1 + 4 + 1 + 1);
  EXPECT_EQ(stats.instances, 1 + 9 * 7 + 1);
  EXPECT_EQ(stats.culled, 0);
  EXPECT_EQ(stats.lineSegments, 10);

  // The screenshot path saves this very frame: read before the swap, rows flipped for PNG.
  const std::filesystem::path shot =
      std::filesystem::path(testing::TempDir()) / "skydrop_render_scene.png";
  std::string error;
  ASSERT_TRUE(window_->SaveScreenshot(shot.string(), error)) << error;
  int w = 0, h = 0, channels = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> png(
      stbi_load(shot.string().c_str(), &w, &h, &channels, 4), stbi_image_free);
  ASSERT_TRUE(png) << shot;
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgba p = full.At(x, kHeight - 1 - y);
      const unsigned char* q = png.get() + (static_cast<size_t>(y) * kWidth + x) * 4;
      differing += p.r != q[0] || p.g != q[1] || p.b != q[2];
    }
  EXPECT_EQ(differing, 0);
}

// Multisampled, the scene is drawn into a target of the renderer's own and resolved into the
// window before Render returns: the frame read back is the same picture, its edges blended,
// and a count beyond what the driver offers is lowered, not refused.
TEST_F(RenderTest, MultisampledSceneIsResolvedIntoTheWindow) {
  AddPart(world, nullptr, "Cube", "Ground", {0, -0.1f, 0}, {40, 0.2f, 40});
  AddFigures(world, 9, "Enemy");
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  ASSERT_GE(most, 4) << "Mesa's software rasteriser offers 4x";

  ASSERT_EQ(renderer->SetSamples(0, {kWidth, kHeight}), 0);
  const Image plain = Draw();
  ASSERT_EQ(renderer->SetSamples(4, {kWidth, kHeight}), 4);
  const Image smooth = Draw();
  EXPECT_EQ(renderer->Samples(), 4);
  EXPECT_EQ(renderer->SetSamples(most + 64, {kWidth, kHeight}), most);
  const Image clamped = Draw();

  for (const Image* image : {&smooth, &clamped}) {
    const Rgba sky = image->At(kWidth / 2, kHeight - 1), ground = image->At(kWidth / 2, 2);
    const Rgba plainSky = plain.At(kWidth / 2, kHeight - 1), plainGround = plain.At(kWidth / 2, 2);
    EXPECT_NEAR(sky.b, plainSky.b, 2) << "the sky inside a face is the same";
    EXPECT_NEAR(ground.g, plainGround.g, 2) << "and so is the ground";
    EXPECT_NEAR(image->Count(IsRed), plain.Count(IsRed), plain.Count(IsRed) / 10)
        << "the figures cover the same pixels";
    EXPECT_GT(image->DistinctColors(), plain.DistinctColors() + 20)
        << "edge pixels mix the colours either side of them";
  }
  // The window's size changes: the target follows it.
  renderer->Render(world.Graphics(), TestView(), {kWidth / 2, kHeight / 2});
  EXPECT_EQ(renderer->Samples(), most);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // A target the driver refuses (wider than any it makes): the scene goes straight to the
  // window, unsmoothed but whole, and the error is not left for others to find.
  GLint widest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &widest);
  EXPECT_EQ(renderer->SetSamples(4, {widest + 1, kHeight}), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const Image refused = Draw();
  EXPECT_EQ(renderer->Samples(), 0);
  EXPECT_EQ(refused.Count(IsRed), plain.Count(IsRed));
  EXPECT_EQ(refused.DistinctColors(), plain.DistinctColors());
}

// At a render scale below 1 the scene is drawn smaller and stretched over the whole window, with
// or without multisampling: the same picture, coarser, and the same draws. A scale beyond the
// range is brought into it, never refused.
TEST_F(RenderTest, ScaledSceneIsStretchedOverTheWholeWindow) {
  AddPart(world, nullptr, "Cube", "Ground", {0, -0.1f, 0}, {40, 0.2f, 40});
  AddFigures(world, 9, "Enemy");
  ASSERT_EQ(renderer->SetSamples(0, {kWidth, kHeight}), 0);
  const Image full = Draw();
  const RenderStats fullStats = renderer->Stats();
  struct Case {
    int samples;
    float scale, expected;
  } const cases[] = {{0, 0.5f, 0.5f}, {4, 0.5f, 0.5f}, {4, 0.7f, 0.7f}, {0, 0.01f, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.samples << " samples at " << c.scale);
    ASSERT_EQ(renderer->SetSamples(c.samples, {kWidth, kHeight}), c.samples);
    renderer->SetScale(c.scale);
    EXPECT_FLOAT_EQ(renderer->Scale(), c.expected);
    const Image scaled = Draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (const auto& [x, y] : {std::pair{kWidth / 2, kHeight - 1}, std::pair{kWidth / 2, 2},
                               std::pair{0, 0}, std::pair{kWidth - 1, kHeight - 1}}) {
      const Rgba a = scaled.At(x, y), b = full.At(x, y);
      EXPECT_NEAR(a.r, b.r, 6) << "at " << x << "," << y << ": the corners are covered too";
      EXPECT_NEAR(a.g, b.g, 6) << "at " << x << "," << y;
      EXPECT_NEAR(a.b, b.b, 6) << "at " << x << "," << y;
    }
    EXPECT_NEAR(scaled.Count(IsRed), full.Count(IsRed), full.Count(IsRed) / 5)
        << "the figures cover about the same pixels";
    EXPECT_EQ(renderer->Stats().drawCalls, fullStats.drawCalls);
    EXPECT_EQ(renderer->Stats().instances, fullStats.instances);
  }
  renderer->SetScale(1);
  ASSERT_EQ(renderer->SetSamples(0, {kWidth, kHeight}), 0);
  const Image back = Draw();
  EXPECT_EQ(back.Count(IsRed), full.Count(IsRed)) << "at 1 the scene is drawn as before";
  EXPECT_EQ(back.DistinctColors(), full.DistinctColors());

  // A scaled picture the driver refuses (wider than any texture it makes): the scene is drawn
  // whole from then on, and the error is not left for others to find.
  GLint widest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &widest);
  renderer->SetScale(0.5f);
  renderer->Render(world.Graphics(), TestView(), {2 * (widest + 1), kHeight});
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FLOAT_EQ(renderer->Scale(), 1);
  renderer->SetScale(0.5f);
  EXPECT_FLOAT_EQ(renderer->Scale(), 1) << "no second try";
  EXPECT_EQ(Draw().Count(IsRed), full.Count(IsRed));
}

// A translucent material is blended over what lies behind it and hides none of it; the same
// pane with an opaque material hides the figures. It costs one draw per mesh and material.
TEST_F(RenderTest, TranslucentPaneShowsWhatIsBehindIt) {
  MaterialLibrary::Define({"TestGlass", {1, 1, 1, 1}, true, true});
  MaterialLibrary::Define({"TestWall", {1, 1, 1, 1}, true, false});
  AddPart(world, nullptr, "Cube", "Ground", {0, -0.1f, 0}, {40, 0.2f, 40});
  AddFigures(world, 9, "Enemy");
  const int bare = Draw().Count(IsRed);
  ASSERT_GT(bare, 200);

  // Across the whole view, between the camera and the figures.
  SceneObject& pane = AddPart(world, nullptr, "Cube", "TestWall", {0, 5, -6}, {40, 14, 0.1f});
  auto* paneRenderer = pane.GetComponent<MeshRenderer>();
  paneRenderer->SetColor({1, 1, 1, 0.3f});
  EXPECT_EQ(Draw().Count(IsRed), 0) << "an opaque pane hides the figures";
  const int opaqueCalls = renderer->Stats().drawCalls;

  ASSERT_TRUE(paneRenderer->SetMaterial("TestGlass"));
  const Image glass = Draw();
  EXPECT_GT(glass.Count(IsRed), bare * 9 / 10) << "the figures show through the glass";
  const Rgba sky = glass.At(kWidth / 2, kHeight - 1);
  EXPECT_GT(sky.b, sky.r + 10) << "and so does the blue sky behind it";
  EXPECT_EQ(renderer->Stats().drawCalls, opaqueCalls);
}

// A material that fades draws opaque at full tint and blends by its tint's alpha below it, its
// outline hull too: a faded pane on an outlined layer hides nothing behind it, yet still shows
// its rim's colour.
TEST_F(RenderTest, FadingPaneAndItsOutlineShowWhatIsBehindThemOnlyWhileFaded) {
  MaterialLibrary::Define({"TestFading", {1, 1, 1, 1}, true, false, true});
  world.Graphics().SetOutline(8, {true, {1, 0, 1, 1}, 0.01f});
  AddPart(world, nullptr, "Cube", "Ground", {0, -0.1f, 0}, {40, 0.2f, 40});
  AddFigures(world, 9, "Enemy");
  const int bare = Draw().Count(IsRed);
  ASSERT_GT(bare, 200);

  SceneObject& pane = AddPart(world, nullptr, "Cube", "TestFading", {0, 5, -6}, {40, 14, 0.1f});
  auto* paneRenderer = pane.GetComponent<MeshRenderer>();
  const auto pinkish = [](Rgba p) { return p.r > p.g + 40 && p.b > p.g + 40; };
  struct Case {
    float alpha;
    int layer;
    bool showsFigures;
  };
  const Case cases[] = {{1, 0, false}, {1, 8, false}, {0.3f, 0, true}, {0.3f, 8, true}};
  int pink[std::size(cases)] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE("alpha " + std::to_string(c.alpha) + ", layer " + std::to_string(c.layer));
    paneRenderer->SetColor({1, 1, 1, c.alpha});
    pane.SetLayer(c.layer);
    const Image image = Draw();
    if (c.showsFigures)
      EXPECT_GT(image.Count(IsRed), bare * 9 / 10) << "the figures show through";
    else
      EXPECT_EQ(image.Count(IsRed), 0) << "the pane hides the figures";
    pink[&c - cases] = image.Count(pinkish);
  }
  EXPECT_GT(pink[3], pink[2] + 1000) << "the faded rim still tints what it covers";
}

// A faded thing is seen through the glass before it, not over it, whichever was made first: a
// rotor's blur stays in front of a faded gate behind it.
TEST_F(RenderTest, FadedPaneBehindGlassIsBlendedUnderIt) {
  MaterialLibrary::Define({"TestBlueGlass", {0, 0, 1, 1}, false, true});
  MaterialLibrary::Define({"TestRedFading", {1, 0, 0, 1}, false, false, true});
  AddPart(world, nullptr, "Cube", "Ground", {0, -0.1f, 0}, {40, 0.2f, 40});
  SceneObject& glass =
      AddPart(world, nullptr, "Cube", "TestBlueGlass", {0, 8, -11}, {40, 14, 0.1f});
  SceneObject& pane = AddPart(world, nullptr, "Cube", "TestRedFading", {0, 5, -6}, {40, 14, 0.1f});
  glass.GetComponent<MeshRenderer>()->SetColor({1, 1, 1, 0.5f});
  pane.GetComponent<MeshRenderer>()->SetColor({1, 1, 1, 0.5f});
  const Rgba seen = Draw().At(kWidth / 2, kHeight / 2);
  EXPECT_GT(seen.b, seen.r + 30) << "the glass's blue lies over the pane's red: " << seen.r << ", "
                                 << seen.g << ", " << seen.b;
}

// Particles handed over as compact runs: the same picture as whole instances of their mesh
// scaled where they stand and turned as the camera is (opaque and, last, blended), one draw per
// mesh and material whatever the runs, and those out of view culled.
TEST_F(RenderTest, ParticlesDrawAsTheirMeshScaledWhereTheyStand) {
  MaterialLibrary::Define({"TestSpark", {1, 1, 1, 1}, false, false});
  MaterialLibrary::Define({"TestSmoke", {1, 1, 1, 1}, false, true});
  Graphics& g = world.Graphics();
  AddPart(world, nullptr, "Cube", "Ground", {0, -0.1f, 0}, {40, 0.2f, 40});
  const MeshId sphere = g.FindMesh("Sphere");
  struct Spark {
    Vec3 position;
    float size;
    const char* material;
    Color tint;
  };
  const Spark sparks[] = {
      {{-3, 1, 0}, 1.0f, "TestSpark", {1, 1, 0, 1}},
      {{0, 2, 2}, 0.6f, "TestSpark", {1, 1, 0, 1}},
      {{3, 1, 4}, 1.4f, "TestSpark", {1, 0, 1, 1}},
      {{-1, 3, 1}, 2.0f, "TestSmoke", {1, 0, 0, 0.5f}},
      {{0, 1, -40}, 1.0f, "TestSpark", {1, 1, 0, 1}},  // behind the camera
  };
  const auto asInstances = [&] {
    for (const Spark& s : sparks) {
      const Mat4 m = glm::translate(Mat4(1), s.position) * glm::mat4_cast(TestView().rotation) *
                     glm::scale(Mat4(1), Vec3(s.size));
      g.DrawMesh(sphere, g.FindMaterial(s.material), m, s.tint);
    }
  };
  // One run per spark, so runs of one material are drawn together all the same.
  const auto asParticles = [&] {
    for (const Spark& s : sparks)
      g.DrawParticles(sphere, g.FindMaterial(s.material), 0, 1)[0] = {s.position, s.size, s.tint};
  };
  asInstances();
  const Image instances = Draw();
  const RenderStats instanceStats = renderer->Stats();
  g.EndFrame();
  asParticles();
  const Image particles = Draw();
  const RenderStats particleStats = renderer->Stats();

  ASSERT_GT(instances.Count(IsYellow), 100);
  ASSERT_GT(instances.Count(IsMagenta), 100);
  int differing = 0;
  for (size_t i = 0; i < instances.pixels.size(); i += 4)
    differing += std::abs(instances.pixels[i] - particles.pixels[i]) > 8 ||
                 std::abs(instances.pixels[i + 1] - particles.pixels[i + 1]) > 8 ||
                 std::abs(instances.pixels[i + 2] - particles.pixels[i + 2]) > 8;
  EXPECT_LE(differing, 10) << "edge pixels may round differently, no more";
  EXPECT_EQ(particleStats.particles, 4);
  EXPECT_EQ(particleStats.culled, 1);
  EXPECT_EQ(particleStats.instances, instanceStats.instances);
  EXPECT_EQ(particleStats.triangles, instanceStats.triangles);
  EXPECT_EQ(particleStats.drawCalls, instanceStats.drawCalls) << "sky, ground, two materials";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderTest, DrawCallsStayTheSameFrom100To5000Figures) {
  struct Run {
    int figures;
    RenderStats stats;
  };
  Run runs[] = {{100, {}}, {5000, {}}};
  for (Run& run : runs) {
    World figures;
    AddFigures(figures, run.figures, "Ally");
    // As the window draws it: the camera view comes from Cameras.
    renderer->Render(figures.Graphics(), figures.Cameras().View(), {kWidth, kHeight});
    run.stats = renderer->Stats();
    EXPECT_EQ(run.stats.instances + run.stats.culled, run.figures * 7);
  }
  EXPECT_EQ(runs[0].stats.culled, 0);
  EXPECT_GT(runs[1].stats.culled, 0) << "the far sides of the big crowd are out of view";
  EXPECT_EQ(runs[0].stats.drawCalls, runs[1].stats.drawCalls);
  EXPECT_EQ(runs[0].stats.drawCalls, 1 + 2) << "sky, cubes, spheres";
}

// The game's figures are one skinned instance each: draws grow with the looks and materials in
// view, not with the figures.
TEST_F(RenderTest, SkinnedFiguresKeepTheirDrawCallsFrom100To2000) {
  struct Run {
    int figures;
    RenderStats stats;
  };
  Run runs[] = {{100, {}}, {2000, {}}};
  for (Run& run : runs) {
    World figures;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(run.figures))));
    for (int i = 0; i < run.figures; ++i) {
      SceneObject& o = figures.Scene().CreateObject("Figure");
      o.SetActive(false);  // built on creation, once its kind is set
      o.SetPosition(
          {static_cast<float>(i % side - side / 2) * 1.2f, 0, static_cast<float>(i / side) * 1.2f});
      auto& model = o.AddComponent<ProceduralModel>();
      model.kind = i % 2 ? ModelKind::Ally : ModelKind::Enemy;
      model.material.name = i % 2 ? "Ally" : "Enemy";
      o.SetActive(true);
    }
    // A renderer of its own: a renderer keeps the meshes of the world it draws by their ids.
    std::string error;
    const std::unique_ptr<GlRenderer> drawing = GlRenderer::Create(error);
    ASSERT_NE(drawing, nullptr) << error;
    drawing->Render(figures.Graphics(), TestView(), {kWidth, kHeight});
    run.stats = drawing->Stats();
    EXPECT_EQ(run.stats.instances + run.stats.culled, run.figures);
  }
  EXPECT_GT(runs[1].stats.culled, 0) << "the far rows of the big crowd are out of view";
  EXPECT_EQ(runs[0].stats.drawCalls, runs[1].stats.drawCalls);
  EXPECT_LE(runs[0].stats.drawCalls, 1 + 2 * 3) << "sky, two looks at up to three details";
}

// A skinned figure on an outlined layer gets its rim, posed as the figure is: the hull follows
// the bones, not the figure's standing place.
TEST_F(RenderTest, SkinnedFigureOnAnOutlinedLayerIsOutlinedWhereItsBonesAre) {
  world.Graphics().SetOutline(8, {true, {1, 0, 1, 1}, 0.01f});
  SceneObject& figure = world.Scene().CreateObject("Figure");
  figure.SetActive(false);
  figure.AddComponent<ProceduralModel>();
  figure.SetActive(true);
  figure.SetLayer(8);
  const CameraView view = TestView();
  // Column range of the magenta rim, or an empty range when there is none.
  auto rim = [](const Image& image) {
    int lo = kWidth, hi = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (IsMagenta(image.At(x, y))) lo = std::min(lo, x), hi = std::max(hi, x);
    return std::pair(lo, hi);
  };
  const auto standing = rim(Draw(view));
  ASSERT_LE(standing.first, standing.second) << "no outline";
  figure.FindDescendant("Pelvis")->SetLocalPosition({4, 1, 0});  // flung off to screen right
  const auto flung = rim(Draw(view));
  ASSERT_LE(flung.first, flung.second) << "no outline";
  EXPECT_GT(flung.first, standing.second) << "the rim went with the figure";
}

// A figure part near the camera is drawn whole; farther, where it covers a few dozen pixels, it
// is drawn with its far mesh, where a few, with its tiny one, and farther still as a speck; a
// part without them stays whole.
// At a render scale under 1 the part covers fewer of the scene's pixels, and its detail follows.
TEST_F(RenderTest, SmallFigurePartsAreDrawnWithTheirFarMeshes) {
  auto triangles = [](const char* mesh) {
    return static_cast<long long>(MeshLibrary::Get(mesh)->indices.size() / 3);
  };
  const std::string far = std::string("Figure/Head") + std::string(kFarMeshSuffix);
  const std::string tiny = std::string("Figure/Head") + std::string(kTinyMeshSuffix);
  const std::string speck = std::string("Figure/Head") + std::string(kSpeckMeshSuffix);
  const CameraView view = TestView();
  const Vec3 ahead = view.rotation * kForward;
  struct Case {
    const char* mesh;
    float distance, scale;
    long long expected;
  } const cases[] = {
      {"Figure/Head", 2, 1, triangles("Figure/Head")},
      {"Figure/Head", 4, 1, triangles(far.c_str())},
      {"Figure/Head", 5.1f, 1, triangles(tiny.c_str())},
      {"Figure/Head", 60, 1, triangles(speck.c_str())},
      {"Sphere", 60, 1, triangles("Sphere")},
      {"Figure/Head", 2, 0.5f, triangles(far.c_str())},
      {"Figure/Head", 2.55f, 0.5f, triangles(tiny.c_str())},
      {"Figure/Head", 4, 0.25f, triangles(speck.c_str())},
      {"Sphere", 60, 0.25f, triangles("Sphere")},
  };
  // One world throughout: a renderer draws the meshes of the world it was made for.
  SceneObject& head = AddPart(world, nullptr, "Figure/Head", "Ally", Vec3(0), Vec3(1));
  SceneObject& ball = AddPart(world, nullptr, "Sphere", "Ally", Vec3(0), Vec3(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mesh << " at " << c.distance << ", scale " << c.scale);
    SceneObject& shown = std::string_view(c.mesh) == "Sphere" ? ball : head;
    head.SetActive(&shown == &head);
    ball.SetActive(&shown == &ball);
    shown.SetPosition(view.position + ahead * c.distance);
    renderer->SetScale(c.scale);
    Draw(view);
    EXPECT_EQ(renderer->Stats().instances, 1);
    EXPECT_EQ(renderer->Stats().triangles, c.expected);
  }
}

// A figure drawn as one skinned instance looks as its parts drawn one by one, at whatever pose
// its bones are in: an animated one, and one a ragdoll has flung onto its side away from where
// the figure stands.
TEST_F(RenderTest, SkinnedFigureLooksLikeItsPartsAtAnyPose) {
  const FigureRig& rig = FigureRigFor(FigureKind::Ally, 4);  // with gear on both arms and head
  SceneObject& skinned = world.Scene().CreateObject("Skinned");
  skinned.SetActive(false);  // built on creation, once the variant is set
  skinned.AddComponent<ProceduralModel>().variant = 4;
  skinned.SetActive(true);
  SceneObject& parts = world.Scene().CreateObject("Parts");
  bench::AddPartFigure(world, parts, rig, "Ally");

  struct Pose {
    const char* name;
    Vec3 pelvisShift, pelvisTurn, armTurn, legTurn, headTurn;
  } const poses[] = {
      {"attack", Vec3(0), Vec3(0, 20, 0), {-90, 0, 20}, {-60, 0, 0}, {10, -30, 0}},
      {"fallen", {0.7f, -0.5f, 0.6f}, {0, 40, 90}, {-30, 0, 70}, {-90, 0, 0}, {0, 0, 40}},
  };
  // Near enough for every part to be drawn whole, as the figure is.
  CameraView view;
  view.position = {0.2f, 1.4f, -2.0f};
  view.rotation = LookRotation(Vec3(0.35f, 0.6f, 0.3f) - view.position);
  view.fieldOfView = 60;
  for (const Pose& pose : poses) {
    SCOPED_TRACE(pose.name);
    for (SceneObject* root : {&skinned, &parts}) {
      SceneObject* pelvis = root->FindDescendant("Pelvis");
      ASSERT_NE(pelvis, nullptr);
      pelvis->SetLocalPosition(rig.Find("Pelvis")->localPosition + pose.pelvisShift);
      pelvis->SetLocalEulerAngles(pose.pelvisTurn);
      root->FindDescendant("ArmR")->SetLocalEulerAngles(pose.armTurn);
      root->FindDescendant("LegL")->SetLocalEulerAngles(pose.legTurn);
      root->FindDescendant("Head")->SetLocalEulerAngles(pose.headTurn);
    }
    skinned.SetActive(false);
    parts.SetActive(false);
    const Image sky = Draw(view);
    skinned.SetActive(true);
    const Image one = Draw(view);
    EXPECT_EQ(renderer->Stats().instances, 1);
    const long long oneTriangles = renderer->Stats().triangles;
    skinned.SetActive(false);
    parts.SetActive(true);
    const Image many = Draw(view);
    EXPECT_EQ(renderer->Stats().instances, static_cast<int>(rig.parts.size()));
    EXPECT_EQ(renderer->Stats().triangles, oneTriangles) << "both drawn whole";

    auto apart = [](Rgba a, Rgba b) {
      return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
    };
    int figure = 0, differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        figure += apart(many.At(x, y), sky.At(x, y)) ? 1 : 0;
        differing += apart(one.At(x, y), many.At(x, y)) ? 1 : 0;
      }
    EXPECT_GT(figure, 2000) << "the figure fills a good part of the frame";
    // Only edges where depth ties break another way may differ.
    EXPECT_LT(differing, figure / 100) << "of " << figure << " figure pixels";
  }
}

TEST_F(RenderTest, SkyAndFogFollowTheGlobalParameters) {
  Graphics& g = world.Graphics();
  g.SetGlobalColor(globals::kSkyColor, {1, 0, 0, 1});
  g.SetGlobalColor(globals::kHorizonColor, {0, 0, 1, 1});
  g.SetGlobalFloat(globals::kHorizonLength, 0.01f);
  g.SetGlobalFloat(globals::kHorizonShift, 0);
  AddPart(world, nullptr, "Cube", "Ground", {0, -0.1f, 0}, {40, 0.2f, 40});
  AddFigures(world, 4, "Ally");

  const Image clear = Draw();
  const Rgba top = clear.At(kWidth / 2, kHeight - 1);
  EXPECT_EQ(top.r, 255) << "well above the horizon the sky has the sky colour";
  EXPECT_EQ(top.b, 0);
  EXPECT_EQ(clear.Count([](Rgba p) { return p.g == 255 && p.r == 0 && p.b == 0; }), 0);

  // Fog that starts at the camera and is complete at once hides every surface in its colour.
  g.SetGlobalColor(globals::kFogColor, {0, 1, 0, 1});
  g.SetGlobalFloat(globals::kLinearFogStart, 0);
  g.SetGlobalFloat(globals::kLinearFogDepth, 0.001f);
  const Image fogged = Draw();
  const Rgba near = fogged.At(kWidth / 2, kHeight / 4);
  EXPECT_EQ(near.g, 255);
  EXPECT_EQ(near.r, 0);
  EXPECT_EQ(fogged.At(kWidth / 2, kHeight - 1).r, 255) << "fog does not cover the upper sky";

  // The vertical fog alone: everything below its start height goes, the sky above stays.
  g.SetGlobalFloat(globals::kLinearFogStart, 1000);
  g.SetGlobalFloat(globals::kVerticalFogStartHeight, 50);
  g.SetGlobalFloat(globals::kVerticalFogDepth, 0.001f);
  EXPECT_EQ(Draw().At(kWidth / 2, kHeight / 4).g, 255);
}

TEST_F(RenderTest, WindowAppliesTheCursorTheGameAsks) {
  // The game hides the pointer while playing; the window must do it, not only remember it.
  world.SetBackend(window_.get());
  world.SetCursorVisible(false);
  EXPECT_FALSE(window_->CursorShown());
  world.SetCursorVisible(true);
  EXPECT_TRUE(window_->CursorShown());
  world.SetCursorVisible(false);
  world.SetBackend(nullptr);
  // A backend attached later is told the state at once.
  world.SetBackend(window_.get());
  EXPECT_FALSE(window_->CursorShown());
  world.SetCursorVisible(true);
  world.SetBackend(nullptr);
}

// Minimised or hidden, the window says so once, for the game to hold still; shown again, it says
// nothing (a tap resumes), and other window events are no hide.
TEST_F(RenderTest, WindowTellsOfAHideOnce) {
  const auto feed = [](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  Input input;
  const struct {
    std::vector<Uint8> events;
    bool hidden;
  } cases[] = {
      {{SDL_WINDOWEVENT_MINIMIZED}, true},
      {{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, true},
      {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MINIMIZED}, true},
      {{SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MOVED}, false},
  };
  for (const auto& c : cases) {
    for (Uint8 event : c.events) feed(event);
    window_->PollInput(input);
    EXPECT_EQ(window_->TakeHidden(), c.hidden);
    EXPECT_FALSE(window_->TakeHidden()) << "told once";
  }
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// The sandbox scene as shipped in the fixtures, loaded through the data layer and played for a
// second: its figures, gate, platform and aim line must all reach the screen.
TEST_F(RenderTest, SandboxSceneRendersAsAGameScene) {
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(test::EnterFirstScene(
      world, std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/sandbox", assets));
  for (int i = 0; i < 60; ++i) world.Step(1.0f / 60);

  const Image image = Draw(world.Cameras().View());
  EXPECT_GE(image.DistinctColors(), 200u) << "a lit, shaded scene, not a flat fill";
  const int allies = image.Count([](Rgba p) { return p.b > p.r + 80 && p.b > p.g + 30; });
  const int enemies = image.Count(IsRed);
  const int aim = image.Count(IsYellow);
  EXPECT_GT(allies, 200) << "blue figures and the blue gate";
  EXPECT_GT(enemies, 50) << "red enemies";
  EXPECT_GT(aim, 50) << "the yellow aim line";
}

// The frame as the window runs it: the scene, then the GUI pass drawn by GuiRenderer over it, in
// the same depth buffer.
class GuiFrames final : public FrameBackend {
 public:
  GuiFrames(World& world, GlRenderer& renderer) : world_(world), renderer_(renderer) {
    world_.SetBackend(this);
    ImGui::SetCurrentContext(world_.Ui().Context());
    std::string error;
    gui_ = GuiRenderer::Create(error);
    EXPECT_TRUE(gui_) << error;
  }
  ~GuiFrames() override {
    world_.SetBackend(nullptr);
    ImGui::SetCurrentContext(world_.Ui().Context());
    gui_.reset();
  }
  bool Started() const { return gui_ != nullptr; }
  void Lose() { gui_->Lose(); }
  bool Restore(std::string& error) { return gui_->Restore(error); }
  void PollInput(Input& input) override { input.SetScreenSize({kWidth, kHeight}); }
  void Render(World& world) override {
    renderer_.Render(world.Graphics(), world.Cameras().View(), {kWidth, kHeight});
  }
  void BeginGui() override { gui_->NewFrame(); }
  void EndGui() override {
    gui_->Draw(ImGui::GetDrawData());
    renderer_.Resolve();
  }

 private:
  World& world_;
  GlRenderer& renderer_;
  std::unique_ptr<GuiRenderer> gui_;
};

// Three magenta labels at the same distance: the first behind a nearer cube, the second in the
// open, the third behind another cube but set to draw over the scene.
void CheckWorldTextDepth(World& world, GlRenderer& renderer) {
  GuiFrames frames(world, renderer);
  ASSERT_TRUE(frames.Started());
  // The default view: from (0, 10, -20) along +z, 60 degrees high.
  const float labelX[] = {-4, 0, 4};
  for (int i = 0; i < 3; ++i) {
    SceneObject& o = world.Scene().CreateObject("Label");
    o.SetLocalPosition({labelX[i], 10, 0});
    auto& label = o.AddComponent<WorldText>();
    label.text = "88";
    label.size = 2;
    label.color = {1, 0, 1, 1};
    label.depthTest = i != 2;
  }
  for (float x : {-3.6f, 3.6f}) AddPart(world, nullptr, "Cube", "Enemy", {x, 10, -2}, {3, 3, 3});
  world.Step(1.0f / 60);

  const Image image = ReadFrame();
  // Each label's column of the screen: 58, 120 and 182 pixels from the left.
  auto magentaIn = [&](int center) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = center - 30; x <= center + 30; ++x) n += IsMagenta(image.At(x, y));
    return n;
  };
  auto redIn = [&](int center) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = center - 30; x <= center + 30; ++x) n += IsRed(image.At(x, y));
    return n;
  };
  EXPECT_GT(redIn(58), 500) << "the cube in front of the first label is drawn";
  EXPECT_EQ(magentaIn(58), 0) << "the first label is hidden behind the cube";
  EXPECT_GT(magentaIn(120), 100) << "the second label, with nothing in front, shows";
  EXPECT_GT(magentaIn(182), 100) << "the third label is drawn over its cube";
  EXPECT_GT(redIn(182), 500);
}

// Multisampled too: the labels are drawn into the scene's own target, tested against its depth;
// and at a render scale, where they go into the window, tested against the stretched depth.
TEST_F(RenderTest, WorldTextHidesBehindNearerGeometryUnlessToldNotTo) {
  struct Case {
    int samples;
    float scale;
  } const cases[] = {{0, 1}, {4, 1}, {0, 0.5f}, {4, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.samples << " samples at " << c.scale);
    World scene;
    ASSERT_EQ(renderer->SetSamples(c.samples, {kWidth, kHeight}), c.samples);
    renderer->SetScale(c.scale);
    CheckWorldTextDepth(scene, *renderer);
  }
}

// A pixel picture: green on the left half, magenta on the right.
SpritePixels Halves() {
  SpritePixels p(8, 4, {0, 1, 0, 1});
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) p.Set(x, y, {1, 0, 1, 1});
  return p;
}
const bool halvesRegistered = SpriteLibrary::Register("TestHalves", &Halves);

class TexturedPanel : public Component {
 public:
  GuiStyle style;
  void OnGui() override {
    Ui().Gui().BeginArea(Rect{{40, 100}, {200, 260}}, style);
    Ui().Gui().EndArea();
  }
};

TEST_F(RenderTest, GuiAreaBackgroundCanBeAPixelPictureThroughATexture) {
  ASSERT_TRUE(halvesRegistered);
  // The scene drawn at a third of the window's pixels: the GUI keeps all of them.
  renderer->SetScale(1.0f / 3);
  GuiFrames frames(world, *renderer);
  ASSERT_TRUE(frames.Started());
  auto& panel = world.Scene().CreateObject("Overlay").AddComponent<TexturedPanel>();
  panel.style.backgroundSprite = Sprite{"TestHalves"};
  panel.style.background = {1, 1, 1, 1};
  world.Step(1.0f / 60);
  EXPECT_NE(SpriteLibrary::Texture("TestHalves"), 0u) << "uploaded before the pass";
  // The area spans screen rows 100..260 from the top, which on this 360-row frame are also rows
  // 100..260 of GL's bottom-up read.
  const Image image = ReadFrame();
  auto isGreen = [](Rgba p) { return p.g > 200 && p.r < 60 && p.b < 60; };
  EXPECT_TRUE(isGreen(image.At(60, 180)));
  EXPECT_TRUE(IsMagenta(image.At(180, 180)));
  EXPECT_FALSE(isGreen(image.At(20, 180)) || IsMagenta(image.At(20, 180))) << "left of the area";
  EXPECT_FALSE(isGreen(image.At(120, 300)) || IsMagenta(image.At(120, 300))) << "below it";
  // Its left edge is sharp to the window's pixel: no stretched blend of the two sides.
  const Rgba outside = image.At(20, 180);
  for (int x = 20; x < 60; ++x) {
    const Rgba p = image.At(x, 180);
    const bool same = p.r == outside.r && p.g == outside.g && p.b == outside.b;
    EXPECT_TRUE(same || isGreen(p)) << "a blend of the two at " << x;
  }
}

// A few sparks every frame, as an effect draws them.
class SparkDrawer : public Component {
 public:
  void OnLateUpdate() override {
    std::span<ParticleInstance> room = Graphics().DrawParticles(
        Graphics().FindMesh("Sphere"), Graphics().FindMaterial("Unlit"), 0, 3);
    for (size_t i = 0; i < room.size(); ++i)
      room[i] = {{3.0f + static_cast<float>(i), 1, 0}, 0.8f, {1, 1, 0, 1}};
  }
};

// A browser may drop the GL context; the renderer and the GUI then forget every GL object, draw
// nothing, and once the context is back build them all again from what they keep on the CPU:
// meshes, programs, the bone texture, the particles' buffer, the multisampled target, the font
// and the sprite textures.
// The next frame is the same picture as before the loss.
TEST_F(RenderTest, LostContextIsRebuiltIntoTheSamePicture) {
  ASSERT_TRUE(halvesRegistered);
  ASSERT_EQ(renderer->SetSamples(4, {kWidth, kHeight}), 4);
  GuiFrames frames(world, *renderer);
  ASSERT_TRUE(frames.Started());
  AddPart(world, nullptr, "Cube", "Ground", {0, -0.1f, 0}, {40, 0.2f, 40});
  AddFigures(world, 9, "Enemy");
  // A skinned figure too: its bone texture and its mesh's bone attribute are rebuilt as well.
  SceneObject& skinnedFigure = world.Scene().CreateObject("Skinned");
  skinnedFigure.SetActive(false);
  skinnedFigure.SetPosition({-3, 0, 2});
  auto& model = skinnedFigure.AddComponent<ProceduralModel>();
  model.kind = ModelKind::Ally;
  model.material.name = "Ally";
  skinnedFigure.SetActive(true);
  // Particles too: their program and buffer.
  world.Scene().CreateObject("Sparks").AddComponent<SparkDrawer>();
  auto& panel = world.Scene().CreateObject("Overlay").AddComponent<TexturedPanel>();
  panel.style.backgroundSprite = Sprite{"TestHalves"};
  panel.style.background = {1, 1, 1, 1};
  const auto frame = [&] {
    world.Step(1.0f / 60);
    return ReadFrame();
  };
  const Image before = frame();
  ASSERT_GT(before.Count(IsRed), 200);
  ASSERT_TRUE(IsMagenta(before.At(180, 180))) << "the sprite's right half";
  ASSERT_GT(before.Count(IsYellow), 50) << "the sparks";

  // The context is taken away between frames: nothing is drawn, and no GL call fails.
  renderer->Lose();
  frames.Lose();
  EXPECT_TRUE(renderer->Lost());
  EXPECT_EQ(SpriteLibrary::Texture("TestHalves"), 0u) << "forgotten with the context";
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  const Image lost = frame();
  EXPECT_EQ(renderer->Stats().drawCalls, 0);
  EXPECT_EQ(lost.DistinctColors(), 1u) << "a lost context gets no draws";

  // The new context is another one, as a browser's is: a name kept from the old one would draw
  // nothing or the wrong thing there.
  SDL_Window* oldWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext oldContext = SDL_GL_GetCurrentContext();
  SDL_Window* newWindow = SDL_CreateWindow("restored", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
  ASSERT_NE(newWindow, nullptr) << SDL_GetError();
  SDL_GLContext newContext = SDL_GL_CreateContext(newWindow);
  ASSERT_NE(newContext, nullptr) << SDL_GetError();
  ASSERT_EQ(SDL_GL_MakeCurrent(newWindow, newContext), 0);
  std::string error;
  ASSERT_TRUE(renderer->Restore(error)) << error;
  ASSERT_TRUE(frames.Restore(error)) << error;
  EXPECT_FALSE(renderer->Lost());
  const Image after = frame();
  EXPECT_EQ(renderer->Samples(), 4) << "multisampled as before";
  EXPECT_NE(SpriteLibrary::Texture("TestHalves"), 0u);
  int differing = 0;
  for (size_t i = 0; i < before.pixels.size(); ++i)
    differing += before.pixels[i] != after.pixels[i];
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Back to the suite's context, so what follows deletes its objects in the context they are in.
  renderer->Lose();
  frames.Lose();
  SDL_GL_MakeCurrent(oldWindow, oldContext);
  SDL_GL_DeleteContext(newContext);
  SDL_DestroyWindow(newWindow);
  ASSERT_TRUE(renderer->Restore(error)) << error;
  ASSERT_TRUE(frames.Restore(error)) << error;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // A scene drawn at a share of the window is rebuilt too: its smaller picture and the pass
  // that stretches it over the window.
  renderer->SetScale(0.5f);
  const Image halfBefore = frame();
  renderer->Lose();
  frames.Lose();
  ASSERT_TRUE(renderer->Restore(error)) << error;
  ASSERT_TRUE(frames.Restore(error)) << error;
  const Image halfAfter = frame();
  EXPECT_EQ(renderer->Scale(), 0.5f) << "still scaled, not refused";
  ASSERT_GT(halfBefore.Count(IsRed), 200);
  differing = 0;
  for (size_t i = 0; i < halfBefore.pixels.size(); ++i)
    differing += halfBefore.pixels[i] != halfAfter.pixels[i];
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  renderer->SetScale(1);
}

}  // namespace
}  // namespace sky
