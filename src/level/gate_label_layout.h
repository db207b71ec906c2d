// Keeps the gate labels of its platform apart on the screen: every frame, nearest gate first, a
// label whose box would cover one already placed slides along the view (up or down first, then
// sideways) to the nearest free spot, and keeps that spot while it stays free, so labels do not
// hop about as the helicopter circles. A label sits at its gate's centre when nothing is in the
// way. Labels (and mutant pictures) under a widget of the top HUD fade out of its way: those are
// the gates on the far side, which would otherwise clutter the HUD with numbers of their own. On
// the platform template, beside its PlatformController.
#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"
#include "engine/ui/rect.h"

namespace sky {

class GateController;
class PlatformController;

class GateLabelLayout : public Component {
 public:
  // Tuning.
  float spacing = 4;        // screen pixels kept between two labels
  float maxSlide = 3;       // how far a label may slide, in its own heights (up, down) or widths
  float fadedAlpha = 0.2f;  // a label under the HUD
  float fadeRate = 6;       // alpha per second on the way to or from faded

  // Run time.
  int32_t moved = 0;  // labels away from their gate's centre this frame
  int32_t faded = 0;  // labels under the HUD this frame
  // The boxes of the HUD's widgets on the screen, handed over by the HUD every frame.
  std::vector<Rect> covered;

  void Reflect(Fields& f) override;
  void OnLateUpdate() override;

 private:
  struct Slot {
    Ref<GateController> gate;
    Ref<SceneObject> label;
    Vec2 offset{0};  // screen pixels from the gate's centre, kept from the last frame
    Rect rect;       // the box at the gate's centre
    float depth = 0;
    float pixelsPerUnit = 0;
    float alpha = 1;
  };
  void Fade(Slot& slot, bool under, float dt);
  // Moves `slot` to the nearest free spot, tried in order; back to its centre when none is free.
  void Place(Slot& slot);
  // Whether `r` keeps `spacing` pixels from every label placed so far this frame.
  bool Free(const Rect& r) const;

  std::vector<Slot> slots_;   // one per gate, in the gate container's order
  std::vector<Slot*> order_;  // nearest first
  std::vector<Rect> placed_;  // boxes already taken this frame
};

}  // namespace sky
