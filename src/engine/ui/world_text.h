// A label at its object's world position that always faces the camera: projected to the screen
// each frame and sized by distance, hidden behind the camera and, where `depthTest` is set,
// behind the scene's nearer geometry. Gate values, enemy and ally counts.
#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace sky {

class WorldText final : public Component {
 public:
  std::string text;
  float size = 1;  // letter height in world units, times the object's scale
  Color color;
  bool bold = true;
  // Off: drawn over everything, for a label that must never be lost behind the scene.
  bool depthTest = true;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  int liveIndex_ = -1;  // place among the UI's live labels
};

}  // namespace sky
