// The two boss units as the shipped templates make them (tests/fixtures/platplay links them):
// the chibi boss is an enemy a platform reset can find and remove, both bars name their own
// parts, and the standing ally's bar waits hidden until it becomes the player's boss unit. For a
// look at both at boss size: skydrop --data tests/fixtures/platplay --screenshot FILE.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/attacker.h"
#include "combat/chibi_boss.h"
#include "combat/standing_ally_poolable.h"
#include "engine/anim/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "level/enemy_controller.h"
#include "support/data_test_types.h"

namespace sky {
namespace {

const std::string kFixture = std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/platplay";

class BossTemplatesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::EnterFirstScene(world, kFixture, assets)); }

  SceneObject& Get(const char* path) { return test::FindOrFail(world, path); }

  World world;
  std::unique_ptr<Assets> assets;
};

TEST_F(BossTemplatesTest, TheChibiBossIsAnEnemyWithItsBarOnItsOwnParts) {
  SceneObject& chibi = Get("ChibiBoss");
  auto* boss = chibi.GetComponent<ChibiBoss>();
  ASSERT_TRUE(boss);
  // A reset destroys only the enemy container's children that are enemies.
  EXPECT_TRUE(chibi.GetComponent<EnemyController>());
  EXPECT_EQ(boss->enemyCont.Get(), chibi.GetComponent<EnemyController>());
  EXPECT_EQ(boss->animator.Get(), chibi.GetComponent<Animator>());
  EXPECT_GT(boss->health, 0);
  EXPECT_GT(boss->damage, 0);
  SceneObject& bar = Get("ChibiBoss/HealthBar");
  EXPECT_TRUE(bar.ActiveSelf());
  EXPECT_EQ(boss->hpBarCradle.Get(), &bar);
  EXPECT_EQ(boss->hpBar.Get(), Get("ChibiBoss/HealthBar/Fill").GetComponent<Image>());
  EXPECT_EQ(boss->hpText.Get(), Get("ChibiBoss/HealthBar/Label").GetComponent<Text>());
}

TEST_F(BossTemplatesTest, TheStandingAllyCarriesAnAttackerAndAHiddenBar) {
  SceneObject& ally = Get("PlayerBoss");
  ASSERT_TRUE(ally.GetComponent<StandingAllyPoolable>());
  const auto* attacker = ally.GetComponent<Attacker>();
  ASSERT_TRUE(attacker);
  EXPECT_FALSE(attacker->isBoss);
  EXPECT_EQ(attacker->sphereRadius, 1);
  EXPECT_EQ(attacker->health, 22);
  EXPECT_EQ(attacker->maxHp, 22);
  EXPECT_EQ(attacker->damage, 10);
  EXPECT_EQ(attacker->attackCooldown, 1);
  // The plain figure's animator: each variant poses its own figure.
  EXPECT_EQ(attacker->animator.Get(), Get("PlayerBoss/Variant0").GetComponent<Animator>());
  SceneObject& bar = Get("PlayerBoss/HealthBar");
  EXPECT_FALSE(bar.ActiveSelf()) << "a plain ally shows no bar";
  EXPECT_EQ(attacker->healthBar.Get(), &bar);
  EXPECT_EQ(attacker->hpBarCradle.Get(), &bar);
  EXPECT_EQ(attacker->hpBar.Get(), Get("PlayerBoss/HealthBar/Fill").GetComponent<Image>());
  EXPECT_EQ(attacker->hpText.Get(), Get("PlayerBoss/HealthBar/Label").GetComponent<Text>());
}

}  // namespace
}  // namespace sky
