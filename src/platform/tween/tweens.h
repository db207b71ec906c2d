// The tween facility: values moved over time with an ease.
#pragma once

namespace sky {

class World;

class Tweens {
 public:
  explicit Tweens(World& world);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  void Step(float dt);

 private:
  World& world_;
};

}  // namespace sky
