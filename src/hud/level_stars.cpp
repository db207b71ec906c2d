#include "hud/level_stars.h"

#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/scene_manager.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/game_manager.h"
#include "hud/star_rating.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(LevelStars);

void LevelStars::Reflect(Fields& f) {
  f("stars", stars, MaxItems(kMaxStars));
  f("resultText", resultText);
  f("earnedColor", earnedColor);
  f("missedColor", missedColor);
  f("earned", earned, Range(0, kMaxStars));
  f("best", best, Range(0, 1000000));
}

void LevelStars::OnStart() {
  if (GameManager* game = GameManager::instance.Get())
    game->LevelSuccessEvent.Subscribe(this, &LevelStars::OnLevelSuccess);
}

void LevelStars::OnLevelSuccess() {
  const PlayerController* player = PlayerController::instance.Get();
  const int retries = player ? player->retries : 0;
  const int spared = player ? player->sparedShots : 0;
  earned = StarRating(retries, spared);
  PaintStars(stars, earned, earnedColor, missedColor);
  // The earned stars land one after another: the later ones start bigger and settle longer.
  for (int i = 0; i < earned && i < static_cast<int>(stars.size()); ++i)
    if (Image* star = stars[static_cast<size_t>(i)].Get())
      Tweens().Scale(star->Object(), 1.0f, kPopSeconds * static_cast<float>(i + 1)).From(kPopScale);
  if (Text* line = resultText.Get()) line->text = StarLine(earned);

  GameManager* game = GameManager::instance.Get();
  best = game ? game->RecordStars(earned) : earned;
  TraceLine("stars", {{"stage", Scenes().ActiveSceneIndex()},
                      {"stars", earned},
                      {"best", best},
                      {"retries", retries},
                      {"spared", spared}});
}

}  // namespace sky
