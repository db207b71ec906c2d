// The player's controller on the helicopter: the single instance that the rest of the level
// finds the player by (the enemy counters turn to face its object). Its behaviour is to come.
#pragma once

#include "core/mono_singleton.h"

namespace sky {

class PlayerController : public MonoSingleton<PlayerController> {};

}  // namespace sky
