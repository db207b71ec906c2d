// The game's effects, by the names its code plays.
#pragma once

#include <vector>

#include "platform/audio/sound_def.h"

namespace sky {

const std::vector<SoundDef>& SoundTable();

}  // namespace sky
