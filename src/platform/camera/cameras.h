// Virtual cameras: the highest-priority live one drives the view, with blends between them.
#pragma once

namespace sky {

class World;

class Cameras {
 public:
  explicit Cameras(World& world);
  ~Cameras();
  Cameras(const Cameras&) = delete;
  Cameras& operator=(const Cameras&) = delete;

  void Step(float dt);

 private:
  World& world_;
};

}  // namespace sky
