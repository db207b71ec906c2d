// A long session plays level after level in one process, so whatever entering and playing a stage
// registers with the engine must go with the stage: entered again, the stage finds the engine
// holding what it held at the previous entry, or memory creeps up level by level.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/game_data.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene.h"
#include "engine/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/tween/tweens.h"
#include "hud/tutorial_controller.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"
#include "support/stage_menu.h"
#include "support/step_until.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

using testing_support::StepUntil;

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

// What the engine holds just after a stage was entered.
struct Holdings {
  size_t objects = 0, roots = 0, handled = 0, colliders = 0, meshRenderers = 0,
         skinnedRenderers = 0, lines = 0, tweens = 0;
  bool operator==(const Holdings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Holdings& h) {
  return out << h.objects << " objects, " << h.roots << " roots, " << h.handled << " live handles, "
             << h.colliders << " colliders, " << h.meshRenderers << " mesh renderers, "
             << h.skinnedRenderers << " skinned renderers, " << h.lines << " lines, " << h.tweens
             << " tweens";
}

Holdings Take(World& world) {
  const std::vector<detail::Slot>& slots = detail::Slots();
  return {world.Scene().ObjectCount(),
          world.Scene().Roots().size(),
          static_cast<size_t>(std::count_if(slots.begin(), slots.end(),
                                            [](const detail::Slot& s) { return s.target; })),
          static_cast<size_t>(world.Physics().ColliderCount()),
          world.Graphics().MeshRenderers().size(),
          world.Graphics().SkinnedRenderers().size(),
          world.Graphics().Lines().size(),
          static_cast<size_t>(world.Tweens().ActiveCount())};
}

TEST(StageReload, EnteringAPlayedStageAgainFindsTheEngineHoldingWhatItHeldBefore) {
  UiTestWorld ui;
  std::vector<Problem> problems;
  std::unique_ptr<Assets> assets = LoadGameData(ui.world, kData, problems);
  ASSERT_TRUE(assets);
  ASSERT_TRUE(problems.empty()) << problems.front().ToString();
  ui.world.Scenes().SetSource(assets.get());
  // The first shot retires the tutorial hint for good; retired from the start, every entry
  // builds the same stage.
  ui.world.Settings().SetInt(TutorialController::tutorialSeenKey, 1);

  Holdings first;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("entry " + std::to_string(round + 1));
    ASSERT_TRUE(ui.world.Scenes().LoadNow(1));
    ui.Step();
    const Holdings now = Take(ui.world);
    if (round == 0) {
      first = now;
    } else {
      EXPECT_EQ(now, first);
    }
    // Every other stage is left at once, its menu still fading in: what was running goes too.
    if (round % 2 == 1) continue;
    // The start tap once the menu is up, then shots: groups fly, land and fight, pools lend and
    // take back, tweens and colliders come and go.
    ASSERT_TRUE(StepUntilMenuIsUp(ui)) << "the menu never came up";
    ui.Tap({360, 900});
    const auto step = [&] { ui.Step(); };
    for (int shot = 0; shot < 3; ++shot) {
      SCOPED_TRACE("shot " + std::to_string(shot + 1));
      const PlayerController* player = nullptr;
      ASSERT_TRUE(StepUntil(step, [&] {
        player = PlayerController::instance.Get();
        return player && player->canShoot && player->deployableAlly;
      })) << "no group was loaded";
      const Ref<SceneObject> group = &player->deployableAlly->Object();
      ui.Drag({360, 900}, {360, 700}, 10);
      ui.Release({360, 700});
      // The flying group is gone once it has landed its allies.
      ASSERT_TRUE(StepUntil(step, [&] { return !group; })) << "the group never landed";
    }
    ASSERT_GT(ui.world.Physics().ColliderCount(), first.colliders) << "nothing came into play";
  }
}

}  // namespace
}  // namespace sky::test
