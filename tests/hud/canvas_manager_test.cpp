// The stage's panels over time: the opening fade and main menu, the start tap, the outcome panel
// at the end of a level, and leaving the stage only once the screen is covered.
#include "hud/canvas_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/services/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "flow/game_manager.h"
#include "support/trace_file.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

// Five empty scenes; remembers which were loaded and runs `onLoad` while the old scene is
// still there.
class EmptyScenes final : public SceneSource {
 public:
  int SceneCount() const override { return 5; }
  std::string SceneName(int index) const override { return "Stage" + std::to_string(index); }
  std::unique_ptr<PreparedScene> Prepare(int index, std::string&) override {
    loads.push_back(index);
    if (onLoad) onLoad();
    return std::make_unique<Nothing>();
  }
  std::vector<int> loads;
  std::function<void()> onLoad;

 private:
  struct Nothing final : PreparedScene {
    void Build(Scene&) override {}
  };
};

// Stage 1 of the build with a game manager and the four panels, the fader and the level label
// under one canvas; the main menu holds a full-screen start button.
class CanvasManagerTest : public testing::Test {
 protected:
  void Open(int levelNumber = 1) {
    ui.world.Scenes().SetSource(&scenes);
    ui.world.Settings().SetInt(GameManager::cumulativeStagePlayedKey, levelNumber);
    ASSERT_TRUE(ui.world.Scenes().LoadNow(1));
    scenes.loads.clear();

    Scene::CreationBatch batch(ui.world.Scene());
    game = &ui.world.Scene().CreateObject("GameManager").AddComponent<GameManager>();
    SceneObject& canvas = ui.MakeCanvas();
    manager = &canvas.AddComponent<CanvasManager>();
    for (PanelGroup** panel : {&mainMenu, &gamePanel, &success, &fail}) {
      SceneObject& o = ui.world.Scene().CreateObject("Panel", &canvas);
      o.SetActive(false);  // the manager activates them
      *panel = &o.AddComponent<PanelGroup>();
    }
    SceneObject& start = ui.world.Scene().CreateObject("Start", &mainMenu->Object());
    start.AddComponent<Button>().onTap = {Ref<Component>(manager), "OnTapStart"};
    fader = &ui.world.Scene().CreateObject("Fader", &canvas).AddComponent<Image>();
    fader->hitTarget = false;
    label = &ui.world.Scene().CreateObject("Level", &mainMenu->Object()).AddComponent<Text>();

    manager->mainMenuCanvasGroup = mainMenu;
    manager->gameCanvasGroup = gamePanel;
    manager->successCanvasGroup = success;
    manager->failCanvasGroup = fail;
    manager->screenFader = fader;
    manager->levelText = label;
  }

  void StepSeconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) ui.Step();
  }

  struct Seen {
    float alpha;
    bool input;
  };
  std::vector<Seen> Panels() const {
    std::vector<Seen> seen;
    for (const PanelGroup* p : {mainMenu, gamePanel, success, fail})
      seen.push_back({p->alpha, p->takesInput});
    return seen;
  }
  // Alpha 1 and input for `shown`, alpha 0 and no input for the rest.
  void ExpectOnly(CanvasManager::PanelType shown) const {
    const std::vector<Seen> seen = Panels();
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE("panel " + std::to_string(i));
      const bool on = i == static_cast<size_t>(shown);
      EXPECT_FLOAT_EQ(seen[i].alpha, on ? 1 : 0);
      EXPECT_EQ(seen[i].input, on);
    }
  }

  UiTestWorld ui;
  EmptyScenes scenes;
  GameManager* game = nullptr;
  CanvasManager* manager = nullptr;
  PanelGroup* mainMenu = nullptr;
  PanelGroup* gamePanel = nullptr;
  PanelGroup* success = nullptr;
  PanelGroup* fail = nullptr;
  Image* fader = nullptr;
  Text* label = nullptr;
};

TEST_F(CanvasManagerTest, OpensWithTheScreenFadingInOverTheMainMenu) {
  Open();
  ui.Step();
  for (const PanelGroup* p : {mainMenu, gamePanel, success, fail})
    EXPECT_TRUE(p->Object().ActiveSelf());
  const std::vector<Seen> first = Panels();
  EXPECT_GT(first[0].alpha, 0);
  EXPECT_LT(first[0].alpha, 0.2f);
  EXPECT_TRUE(first[0].input);
  EXPECT_GT(fader->color.a, 0.8f);
  EXPECT_LT(fader->color.a, 1);
  EXPECT_EQ(label->text, "Level 1");

  StepSeconds(0.75f);
  ExpectOnly(CanvasManager::PanelType::MainMenu);
  EXPECT_GT(fader->color.a, 0) << "the screen fade is longer than the panel fade";
  StepSeconds(0.25f);
  EXPECT_FLOAT_EQ(fader->color.a, 0);
}

TEST_F(CanvasManagerTest, LevelLabelShowsTheStoredLevelNumber) {
  Open(5);
  ui.Step();
  EXPECT_EQ(label->text, "Level 5");
}

// Runs without a screen (the browser test) read the level the menu offers from the trace.
TEST_F(CanvasManagerTest, LevelLabelIsTracedAsShown) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("skydrop_canvas_manager_" + std::to_string(getpid()) + ".jsonl");
  std::string error;
  std::unique_ptr<Trace> trace = Trace::Open(path.string(), error);
  ASSERT_TRUE(trace) << error;
  ui.world.SetTrace(trace.get());
  Open(7);
  ui.Step();
  ui.world.SetTrace(nullptr);
  trace.reset();
  std::vector<std::string> shown;
  for (const nlohmann::json& line : testing_support::ReadTraceFile(path))
    if (line.is_object() && line.value("kind", "") == "level")
      shown.push_back(line.value("text", ""));
  std::filesystem::remove(path);
  EXPECT_EQ(shown, std::vector<std::string>{"Level 7"});
}

TEST_F(CanvasManagerTest, StartTapAnywhereStartsTheLevelAndShowsTheGamePanel) {
  Open();
  StepSeconds(1);
  ui.Tap({100, 1200});
  EXPECT_TRUE(game->isLevelActive);
  EXPECT_TRUE(gamePanel->takesInput);
  EXPECT_FALSE(mainMenu->takesInput);
  StepSeconds(0.8f);
  ExpectOnly(CanvasManager::PanelType::Game);
}

TEST_F(CanvasManagerTest, SuccessReplacesTheFailPanelInTheSameFrame) {
  Open();
  StepSeconds(1);
  manager->OnTapStart();
  StepSeconds(0.8f);

  game->EndGame(true);
  EXPECT_TRUE(success->takesInput);
  EXPECT_FALSE(fail->takesInput);
  for (int i = 0; i < 30; ++i) {
    ui.Step();
    ASSERT_FLOAT_EQ(fail->alpha, 0) << "frame " << i;
  }
  StepSeconds(0.3f);
  ExpectOnly(CanvasManager::PanelType::Success);
}

TEST_F(CanvasManagerTest, LeavingWaitsForTheScreenToBeCovered) {
  struct Case {
    const char* tap;
    int nextScene;
  } cases[] = {
      {"OnTapContinue", 2},
      {"OnTapRestart", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tap);
    ui.world.Scenes().LoadNow(0);  // clears the previous case's stage
    Open();
    StepSeconds(1);
    manager->OnTapStart();
    game->EndGame(true);
    StepSeconds(0.8f);

    float faderWhenLeaving = -1;
    scenes.onLoad = [&, watched = Ref<Image>(fader)] {
      if (watched) faderWhenLeaving = watched->color.a;
    };
    FindMethod(*manager, c.tap)(*manager);  // as a button bound in data calls it
    int frames = 0;
    while (scenes.loads.empty() && frames < 120) {
      ui.Step();
      ++frames;
    }
    scenes.onLoad = {};
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
    EXPECT_FLOAT_EQ(faderWhenLeaving, 1);
    EXPECT_EQ(scenes.loads, std::vector<int>{c.nextScene});
  }
}

}  // namespace
}  // namespace sky::test
