#include "platform/physics/physics.h"

namespace sky {

Physics::Physics(World& world) : world_(world) {}
Physics::~Physics() = default;
void Physics::Step(float /*dt*/) {}

}  // namespace sky
