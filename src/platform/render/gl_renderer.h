// Draws a world's Graphics with OpenGL 3.3 core (within what OpenGL ES 3.0 also has).
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace sky {

class World;

class GlRenderer {
 public:
  // Needs a current GL context. Null with `error` filled when shaders or buffers fail.
  static std::unique_ptr<GlRenderer> Create(std::string& error);
  ~GlRenderer();

  void Render(World& world, glm::ivec2 drawableSize);

 private:
  GlRenderer() = default;
};

}  // namespace sky
