// Marks a UI object of a screen canvas that is laid out in the screen's safe area (inside the
// insets a notch or a home bar covers) instead of its parent's box; backdrops that should reach
// the screen's edges go without it.
#pragma once

#include "engine/scene/component.h"

namespace sky {

class SafeArea final : public Component {};

}  // namespace sky
