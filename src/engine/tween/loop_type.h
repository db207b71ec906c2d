// How a looping tween starts each new round: from its start again, or back and forth.
#pragma once

#include "engine/data/enum_names.h"

namespace sky {

SKY_ENUM(LoopType, Restart, Yoyo);

}  // namespace sky
