// The game's effects, by the names its code plays.
#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/sound_def.h"

namespace sky {

const std::vector<SoundDef>& SoundTable();
// The effect's index in the table, or -1.
int FindSound(std::string_view name);

}  // namespace sky
