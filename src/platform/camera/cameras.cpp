#include "platform/camera/cameras.h"

namespace sky {

Cameras::Cameras(World& world) : world_(world) {}
Cameras::~Cameras() = default;
void Cameras::Step(float /*dt*/) {}

}  // namespace sky
