#include "hud/star_rating.h"

#include <algorithm>

#include "engine/ui/image.h"

namespace sky {

int StarRating(int retries, int sparedShots) {
  const int lost = std::clamp(retries, 0, 2) + (sparedShots > 0 ? 0 : 1);
  return std::max(1, kMaxStars - lost);
}

const char* StarLine(int stars) {
  if (stars >= 3) return "PERFECT!";
  if (stars == 2) return "GREAT!";
  return "CLEARED!";
}

void PaintStars(const std::vector<Ref<Image>>& stars, int count, Color earned, Color missed) {
  for (size_t i = 0; i < stars.size(); ++i)
    if (Image* star = stars[i].Get()) star->color = static_cast<int>(i) < count ? earned : missed;
}

}  // namespace sky
