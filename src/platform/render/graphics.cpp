#include "platform/render/graphics.h"

namespace sky {

Graphics::Graphics(World& world) : world_(world) {}
Graphics::~Graphics() = default;

}  // namespace sky
