#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(PlayerController);

}  // namespace sky
