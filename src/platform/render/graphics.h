// What the scene asks to be drawn, kept by the world in windowed and headless runs alike: the
// renderers, lines and global shader parameters. The GL renderer reads it each frame.
#pragma once

namespace sky {

class World;

class Graphics {
 public:
  explicit Graphics(World& world);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

 private:
  World& world_;
};

}  // namespace sky
