// Ease curves: how a tween's progress (0 to 1 in time) maps to progress in value. Data names
// them by value name ("OutQuad").
#pragma once

#include "engine/data/enum_names.h"

namespace sky {

SKY_ENUM(Ease, Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InQuart, OutQuart,
         InOutQuart, InSine, OutSine, InOutSine, InExpo, OutExpo, InOutExpo, InBack, OutBack,
         InOutBack, InElastic, OutElastic, InOutElastic, InBounce, OutBounce, InOutBounce);

// The eased progress for `t` in [0, 1] (clamped). Every curve gives exactly 0 at 0 and 1 at 1;
// Back and Elastic overshoot in between.
float ApplyEase(Ease ease, float t);

}  // namespace sky
