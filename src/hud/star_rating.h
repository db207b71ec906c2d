// How a cleared level is rated: one to three stars from the platforms that had to be tried again
// and the shots carried onto the boss platform, the line shown with them, and how a row of star
// images shows a count.
#pragma once

#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/math.h"

namespace sky {

class Image;

inline constexpr int kMaxStars = 3;

// Each platform tried again costs a star (two at most), and reaching the boss platform without a
// shot to spare costs one; a cleared level always keeps one.
int StarRating(int retries, int sparedShots);
// "PERFECT!" for three stars, "GREAT!" for two, "CLEARED!" for one (or fewer).
const char* StarLine(int stars);
// Colours the first `count` images `earned` and the rest `missed`; missing images are skipped.
void PaintStars(const std::vector<Ref<Image>>& stars, int count, Color earned, Color missed);

}  // namespace sky
