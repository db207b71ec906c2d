// Calls scheduled by name, delayed destruction and the scene manager's loads at frame end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/services/log.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

class Scheduled : public Component {
 public:
  std::vector<std::pair<std::string, int64_t>> calls;
  void Reflect(Fields& f) override {
    f.Method("StartGame", &Scheduled::StartGame);
    f.Method("Show", &Scheduled::Show);
  }
  void StartGame() { calls.emplace_back("StartGame", Time().FrameCount()); }
  void Show() { calls.emplace_back("Show", Time().FrameCount()); }
};

TEST(SchedulingTest, InvokeCallsByNameAfterTheDelayAndCancelStopsIt) {
  World world;
  CapturedLog log(world.Log());
  Scheduled& s = world.Scene().CreateObject("s").AddComponent<Scheduled>();
  world.Step(kDt);  // frame 0, t = 1/60
  s.Invoke("StartGame", 0.25f);
  s.Invoke("Show", 0.5f);
  s.Invoke("Missing", 0.1f);
  EXPECT_TRUE(s.IsInvoking("StartGame"));
  EXPECT_FALSE(s.IsInvoking("Missing"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].text.find("Missing"), std::string::npos);
  for (int i = 0; i < 20; ++i) world.Step(kDt);
  s.CancelInvoke("Show");
  for (int i = 0; i < 40; ++i) world.Step(kDt);
  EXPECT_EQ(s.calls, (decltype(s.calls){{"StartGame", 15}}));
  EXPECT_FALSE(s.IsInvoking("StartGame"));
}

TEST(SchedulingTest, DelayedDestroyAndInvokesOfDestroyedComponentsAreDropped) {
  World world;
  Scheduled& s = world.Scene().CreateObject("s").AddComponent<Scheduled>();
  Ref<SceneObject> doomed = &world.Scene().CreateObject("doomed");
  s.Invoke("Show", 0.1f);
  world.Scene().Destroy(*doomed, 2.0f);
  world.Scene().Destroy(s.Object());
  for (int i = 0; i < 119; ++i) world.Step(kDt);
  EXPECT_TRUE(doomed);
  world.Step(kDt);
  EXPECT_FALSE(doomed);
}

// Scenes made by hand: each builds one named root object.
class HandSource : public SceneSource {
 public:
  std::vector<std::string> names{"Boot", "Stage1", "Broken"};
  int SceneCount() const override { return static_cast<int>(names.size()); }
  std::string SceneName(int index) const override { return names[static_cast<size_t>(index)]; }
  std::unique_ptr<PreparedScene> Prepare(int index, std::string& error) override {
    if (names[static_cast<size_t>(index)] == "Broken") {
      error = "scenes/broken.json:/objects/0: unknown component type \"Nope\"";
      return nullptr;
    }
    struct Stage : PreparedScene {
      std::string root;
      void Build(sky::Scene& scene) override { scene.CreateObject(root); }
    };
    auto scene = std::make_unique<Stage>();
    scene->root = names[static_cast<size_t>(index)] + "Root";
    return scene;
  }
};

TEST(SchedulingTest, SceneLoadsHappenAtFrameEndAndKeepAliveObjectsSurvive) {
  World world;
  CapturedLog log(world.Log());
  HandSource source;
  world.Scenes().SetSource(&source);
  EXPECT_EQ(world.Scenes().SceneCount(), 3);
  EXPECT_EQ(world.Scenes().ActiveSceneIndex(), -1);
  ASSERT_TRUE(world.Scenes().LoadNow(0));
  SceneObject& keeper = world.Scene().CreateObject("keeper", world.Scene().Find("BootRoot"));
  world.Scenes().KeepAlive(keeper);
  EXPECT_EQ(keeper.Parent(), nullptr) << "only roots survive, so it moves to the root";

  world.Scenes().LoadScene(1);
  EXPECT_NE(world.Scene().Find("BootRoot"), nullptr) << "nothing changes before the frame ends";
  world.Step(kDt);
  EXPECT_EQ(world.Scene().Find("BootRoot"), nullptr);
  EXPECT_NE(world.Scene().Find("Stage1Root"), nullptr);
  EXPECT_EQ(world.Scene().Find("keeper"), &keeper);
  EXPECT_EQ(world.Scenes().ActiveSceneIndex(), 1);
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "Stage1");

  log.lines.clear();
  for (int bad : {2, 3, -1}) {
    world.Scenes().LoadScene(bad);
    world.Step(kDt);
    EXPECT_NE(world.Scene().Find("Stage1Root"), nullptr)
        << "a scene that cannot be entered keeps us here";
    EXPECT_EQ(world.Scenes().ActiveSceneIndex(), 1);
  }
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_NE(log.lines[0].text.find("unknown component type"), std::string::npos)
      << log.lines[0].text;
}

}  // namespace
}  // namespace sky
