// Frames the boss fight from the side. The final camera follows the object this sits on; the
// helicopter carries that object, so the view would look along the line between the two boss
// units and the chibi boss, three times a figure's size, would hide the player's unit. While the
// fight is on, this object is moved to look across that line from the camera's side, at the
// midpoint, and eases there as the units walk.
#pragma once

#include "engine/scene/component.h"

namespace sky {

class FinalCamFraming : public Component {
 public:
  void Reflect(Fields& f) override;
  void OnLateUpdate() override;

  // Tuning.
  float distance = 17;   // from the midpoint, across the line between the units
  float height = 7;      // above the midpoint
  float lookHeight = 3;  // the point looked at, above the midpoint: the units' chests
  float ease = 3;        // per second; 0 jumps there

  bool framing = false;  // whether a fight is being framed (run time, for the dump)
};

}  // namespace sky
