// Every shipped stage, in portrait and landscape, with the helicopter at bearings all round each
// platform: no two gate labels (sign and value, or mutant picture) cover each other from the game
// camera, so each gate reads at a glance, and the labels of far gates reaching up under the top
// HUD are faded while the others show in full.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game_data.h"
#include "engine/scene_manager.h"
#include "engine/ui/world_text.h"
#include "hud/gate_hud_fade.h"
#include "level/gate_controller.h"
#include "level/gate_label_layout.h"
#include "level/level_manager.h"
#include "level/platform_controller.h"
#include "player/helo_controller.h"
#include "player/player_controller.h"
#include "support/stage_menu.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

std::string Describe(const GateController& gate, const Rect& r) {
  std::string s = gate.text ? "\"" + gate.text->text + "\"" : "?";
  s += " ring " + std::to_string(static_cast<int>(gate.config.layer));
  s += " at (" + std::to_string(static_cast<int>(r.min.x)) + ", " +
       std::to_string(static_cast<int>(r.min.y)) + ")-(" +
       std::to_string(static_cast<int>(r.max.x)) + ", " +
       std::to_string(static_cast<int>(r.max.y)) + ")";
  return s;
}

TEST(GateLabelsApart, NoTwoGateLabelsOverlapFromTheGameCameraOnAnyShippedStage) {
  int checked = 0;
  int fadedSeen = 0;
  for (const glm::ivec2 size : {glm::ivec2(720, 1280), glm::ivec2(1280, 720)}) {
    UiTestWorld ui;
    ui.screen = size;
    std::vector<Problem> problems;
    std::unique_ptr<Assets> assets = LoadGameData(ui.world, kData, problems);
    ASSERT_TRUE(assets);
    ui.world.Scenes().SetSource(assets.get());
    for (int stage = 1; stage < assets->SceneCount(); ++stage) {
      SCOPED_TRACE(assets->SceneName(stage) + " at " + std::to_string(size.x) + "x" +
                   std::to_string(size.y));
      ASSERT_TRUE(ui.world.Scenes().LoadNow(stage));
      ASSERT_TRUE(StepUntilMenuIsUp(ui)) << "the menu never came up";
      ui.Tap(Vec2(ui.screen) * 0.5f);
      // Play begins once the helicopter circles the first platform.
      const PlayerController* player = nullptr;
      for (int frame = 0; frame < 1200; ++frame) {
        ui.Step();
        player = PlayerController::instance.Get();
        if (player && player->GetActivePlatform() && player->canShoot) break;
      }
      ASSERT_TRUE(player && player->GetActivePlatform()) << "play never began";
      HeloController* helo = player->helo.Get();
      ASSERT_TRUE(helo && helo->orbiter);
      const LevelManager* level = LevelManager::instance.Get();
      ASSERT_TRUE(level);
      const SceneObject* game = ui.world.Scene().Find("Stage/Canvas/Game");
      const GateHudFade* hud = game ? game->GetComponent<GateHudFade>() : nullptr;
      ASSERT_TRUE(hud);
      for (const Ref<PlatformController>& ref : level->levelPlatforms) {
        PlatformController* platform = ref.Get();
        ASSERT_TRUE(platform);
        for (const Ref<PlatformController>& other : level->levelPlatforms)
          if (other.Get() != platform) other->Deactivate();
        platform->Activate();
        helo->SetOrbitCenter(platform->Object());
        GateLabelLayout* layout = platform->Object().GetComponent<GateLabelLayout>();
        ASSERT_TRUE(layout);
        layout->fadeRate = 1000;  // at once, so that each bearing shows its own fading
        for (int bearing = 0; bearing < 360; bearing += 15) {
          helo->orbiter->SetLocalRotation(AngleAxis(static_cast<float>(bearing), kUp));
          // The labels are laid out for the view of the frame before: one frame to get there.
          ui.Step();
          ui.Step();
          std::vector<std::pair<const GateController*, Rect>> labels;
          for (SceneObject* gateObject : platform->gateParent->Children()) {
            const GateController* gate = gateObject->GetComponent<GateController>();
            Rect r;
            if (gate && gate->text && gateObject->ActiveInHierarchy() &&
                ui.world.Ui().WorldLabelRect(*gate->text, r))
              labels.emplace_back(gate, r);
          }
          ASSERT_EQ(hud->rects.size(), 3u) << "progress bar, ammo counter and mute button";
          for (const auto& [gate, r] : labels) {
            // Clear of the edges: the layout saw the view of the frame before.
            const Rect in{r.min - Vec2(4), r.max + Vec2(4)};
            const Rect out{r.min + Vec2(4), r.max - Vec2(4)};
            auto under = [&hud = *hud](const Rect& box) {
              for (const Rect& widget : hud.rects)
                if (box.Overlaps(widget)) return true;
              return false;
            };
            if (under(out)) {
              ++fadedSeen;
              EXPECT_EQ(gate->text->color.a, layout->fadedAlpha) << Describe(*gate, r);
            } else if (!under(in)) {
              EXPECT_EQ(gate->text->color.a, 1) << Describe(*gate, r);
            }
          }
          for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j) {
              ++checked;
              EXPECT_FALSE(labels[i].second.Overlaps(labels[j].second))
                  << "platform " << platform->Object().Name() << ", bearing " << bearing << ": "
                  << Describe(*labels[i].first, labels[i].second) << " and "
                  << Describe(*labels[j].first, labels[j].second);
            }
        }
      }
    }
  }
  EXPECT_GT(checked, 1000) << "pairs of labels on the screen together";
  EXPECT_GT(fadedSeen, 10) << "far gates under the HUD's widgets";
}

}  // namespace
}  // namespace sky::test
