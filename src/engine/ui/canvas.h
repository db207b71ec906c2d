// The root of a piece of UI. A screen canvas lays its subtree out on a reference resolution
// scaled to the screen; a world canvas is a small board placed at its object's world position,
// projected each frame and scaled by distance (health bars, labels above figures).
#pragma once

#include "engine/data/enum_names.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace sky {

// How a screen canvas maps its reference resolution to the screen. MatchWidthOrHeight follows
// matchWidthOrHeight; Fit scales by whichever side is tighter, so the whole reference box fits on
// any screen: by the width on a tall phone, by the height on a tablet or in landscape.
SKY_ENUM(CanvasScale, MatchWidthOrHeight, Fit);

class Canvas final : public Component {
 public:
  // Canvas units of the whole screen (screen canvas) or of the board (world canvas).
  Vec2 referenceResolution{720, 1280};
  // Screen canvases on a screen wider than tall take this reference instead, when it is set: a
  // portrait layout keeps its proportions in landscape at a larger scale than its own reference
  // would give.
  Vec2 landscapeReferenceResolution{0, 0};
  CanvasScale scaleMode = CanvasScale::MatchWidthOrHeight;
  // Screen canvases: 0 fits the width, 1 the height, between blends the two (in log scale).
  float matchWidthOrHeight = 0;
  // Higher draws on top and is hit first.
  int sortOrder = 0;
  bool worldSpace = false;
  // World canvases: world units per canvas unit, before the object's own scale.
  float worldScale = 0.01f;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  // Pixels per canvas unit for a screen area of this size (the screen's safe area).
  float ScaleFor(Vec2 screen) const;
};

}  // namespace sky
