#include "platform/tween/tweens.h"

namespace sky {

Tweens::Tweens(World& world) : world_(world) {}
Tweens::~Tweens() = default;
void Tweens::Step(float /*dt*/) {}

}  // namespace sky
