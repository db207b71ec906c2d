#include "hud/best_stars.h"

#include <algorithm>

#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/scene_manager.h"
#include "flow/game_manager.h"
#include "hud/star_rating.h"

namespace sky {

SKY_REGISTER_COMPONENT(BestStars);

void BestStars::Reflect(Fields& f) {
  f("stars", stars, MaxItems(kMaxStars));
  f("earnedColor", earnedColor);
  f("missedColor", missedColor);
  f("best", best, Range(0, 1000000));
}

void BestStars::OnStart() {
  const GameManager* game = GameManager::instance.Get();
  const int stage = Scenes().ActiveSceneIndex();
  // A hand-edited store may hold more than a rating gives; the row shows at most all its stars.
  best = game ? std::min(game->GetBestStars(stage), kMaxStars) : 0;
  TraceLine("best", {{"stage", stage}, {"stars", best}});
  if (best <= 0) {
    Object().SetActive(false);
    return;
  }
  PaintStars(stars, best, earnedColor, missedColor);
}

}  // namespace sky
