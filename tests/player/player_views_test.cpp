// The level and combat code see the player and its aim through views the player's own code tells
// them how to find: the one player controller and aim line in play, never a destroyed one, and
// the fighting figures a platform asks for.
#include <gtest/gtest.h>

#include "combat/defender.h"
#include "combat/standing_ally_poolable.h"
#include "engine/anim/animator.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"
#include "level/aim_ring.h"
#include "level/platform_figures.h"
#include "level/player_view.h"
#include "player/aim_line.h"
#include "player/player_controller.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

TEST(PlayerViewsTest, TheViewsFindTheRegisteredPlayerAndAimLineAndNothingOnceTheyAreGone) {
  World world;
  SceneObject& helo = world.Scene().CreateObject("Helicopter");
  AimLine& aim = helo.AddComponent<AimLine>();
  aim.innerRadius = 2;
  aim.outerRadius = 9;
  PlayerController& player = helo.AddComponent<PlayerController>();
  world.Step(kDt);
  ASSERT_EQ(PlayerController::instance.Get(), &player);
  EXPECT_EQ(PlayerView::Find(), &player);
  ASSERT_EQ(AimRing::Find(), &aim);
  EXPECT_EQ(AimRing::Find()->innerRadius, 2);
  EXPECT_EQ(AimRing::Find()->outerRadius, 9);

  // What the view is told reaches the player's own count.
  PlayerView::Find()->IncrementAlly();
  PlayerView::Find()->IncrementAlly();
  PlayerView::Find()->DecrementAlly();
  EXPECT_EQ(player.currentAlly, 1);

  world.Scene().Destroy(helo);
  world.Step(kDt);
  EXPECT_EQ(PlayerView::Find(), nullptr);
  EXPECT_EQ(AimRing::Find(), nullptr);
}

TEST(PlayerViewsTest, AFinalLandingRaisedByThePlayerReachesWhoSubscribedThroughTheView) {
  World world;
  SceneObject& helo = world.Scene().CreateObject("Helicopter");
  PlayerController& player = helo.AddComponent<PlayerController>();
  SceneObject& listener = world.Scene().CreateObject("Listener");
  Animator& heard = listener.AddComponent<Animator>();
  world.Step(kDt);
  ASSERT_EQ(PlayerView::Find(), &player);
  int raised = 0;
  PlayerView::Find()->FinalGroupLandedEvent.Bind(&heard, [&raised] { ++raised; });
  player.FinalGroupLandedEvent.Raise();
  EXPECT_EQ(raised, 1);
}

TEST(PlayerViewsTest, ThePlatformsFindTheFightingFiguresInstalled) {
  const PlatformFigures* figures = PlatformFigures::Installed();
  ASSERT_NE(figures, nullptr);
  World world;
  // An enemy's animator is its defender's, found on a child even while the child is hidden.
  SceneObject& enemy = world.Scene().CreateObject("Enemy");
  SceneObject& body = world.Scene().CreateObject("Body", &enemy);
  body.SetActive(false);
  Animator& animator = body.AddComponent<Animator>();
  Defender& defender = body.AddComponent<Defender>();
  defender.animator = &animator;
  EXPECT_EQ(figures->EnemyAnimator(enemy), &animator);
  SceneObject& bare = world.Scene().CreateObject("Bare");
  EXPECT_EQ(figures->EnemyAnimator(bare), nullptr);
  EXPECT_FALSE(figures->MakePlayerBoss(bare, 100, 3));
  EXPECT_FALSE(figures->ArmChibiBoss(bare, 100));
  // The chibi boss's health comes from how many it was merged from; its damage grows with it.
  const struct {
    int32_t hp;
    float damage;
  } cases[] = {{100, 5}, {199, 5}, {200, 20}, {300, 30}};
  for (const auto& c : cases) {
    defender.damage = 5;
    ASSERT_TRUE(figures->ArmChibiBoss(body, c.hp));
    EXPECT_EQ(defender.health, static_cast<float>(c.hp)) << c.hp;
    EXPECT_EQ(defender.damage, c.damage) << c.hp;
  }
}

}  // namespace
}  // namespace sky
