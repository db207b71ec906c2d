// The built-in sprite set: shapes drawn procedurally at any size, named in scene data.
#pragma once

#include "platform/data/enum_names.h"

namespace sky {

// Rect: plain box; Rounded: box with rounded corners; Circle: ellipse filling the box; Bar:
// capsule, for progress and health bars; Ring: ellipse outline; Heart; Arrow: pointing up;
// Triangle: pointing up.
SKY_ENUM(Sprite, Rect, Rounded, Circle, Bar, Ring, Heart, Arrow, Triangle);

}  // namespace sky
