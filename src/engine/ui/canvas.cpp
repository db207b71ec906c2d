#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/data/fields.h"
#include "engine/ui/ui_system.h"

namespace sky {

SKY_REGISTER_COMPONENT(Canvas);

void Canvas::Reflect(Fields& f) {
  f("referenceResolution", referenceResolution, Range(1, 16384));
  f("landscapeReferenceResolution", landscapeReferenceResolution, Range(0, 16384));
  f("scaleMode", scaleMode);
  f("matchWidthOrHeight", matchWidthOrHeight, kUnitInterval);
  f("sortOrder", sortOrder, Range(-32768, 32767));
  f("worldSpace", worldSpace);
  f("worldScale", worldScale, Positive().Max(100));
}

void Canvas::OnEnable() {
  Ui().Add(*this);
}

void Canvas::OnDisable() {
  Ui().Remove(*this);
}

float Canvas::ScaleFor(Vec2 screen) const {
  const bool landscape = screen.x > screen.y && landscapeReferenceResolution.x > 0 &&
                         landscapeReferenceResolution.y > 0;
  const Vec2 reference = landscape ? landscapeReferenceResolution : referenceResolution;
  // A zero or negative reference (bad data, or a screen not known yet) scales by 1 rather
  // than dividing by zero.
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  if (scaleMode == CanvasScale::Fit)
    return std::min(screen.x / reference.x, screen.y / reference.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float byWidth = std::log2(screen.x / reference.x);
  const float byHeight = std::log2(screen.y / reference.y);
  return std::exp2(byWidth + (byHeight - byWidth) * match);
}

}  // namespace sky
