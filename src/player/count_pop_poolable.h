// A change of a count popping out above it: "+5" or "-3" swelling in, rising and fading, riding
// with the label it belongs to while that lives (where it was when the label is gone), then
// going back to its pool.
#pragma once

#include <string_view>

#include "core/standard_poolable.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"

namespace sky {

class WorldText;

class CountPopPoolable : public StandardPoolable {
 public:
  // Tuning.
  Ref<WorldText> text;
  float lifetime = 0.9f;  // seconds from the pop to its return
  float lift = 1.4f;      // start above the label, in the label's letter heights
  float rise = 1.6f;      // further rise over its life, in letter heights

  // Run time.
  Ref<SceneObject> follow;  // the label it pops out of
  float age = 0;

  void Reflect(Fields& f) override;
  void OnLateUpdate() override;
  void OnPoolReturn() override;

  // Pops `label` out of `from`, rising above it, or sinking below it when `down`.
  void Pop(std::string_view label, Color color, SceneObject& from, bool down = false);

 private:
  void Place();
  Vec3 anchor_{0};    // the label's last position
  float scale_ = 1;   // the label's last scale
  float letter_ = 1;  // the label's letter height in world units, at scale 1
  float sense_ = 1;   // 1 rises above the label, -1 sinks below it
};

}  // namespace sky
