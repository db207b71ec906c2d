#include "level/gate_label_layout.h"

#include <algorithm>

#include "engine/camera/cameras.h"
#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/world_text.h"
#include "level/gate_controller.h"
#include "level/platform_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(GateLabelLayout);

namespace {

Rect Shifted(const Rect& r, Vec2 by) {
  return Rect{r.min + by, r.max + by};
}

}  // namespace

void GateLabelLayout::Reflect(Fields& f) {
  f("spacing", spacing, Range(0, 1000));
  f("maxSlide", maxSlide, Range(0, 100));
  f("fadedAlpha", fadedAlpha, kUnitInterval);
  f("fadeRate", fadeRate, Positive().Max(1000));
  f("moved", moved, Range(0, 100000));
  f("faded", faded, Range(0, 100000));
}

bool GateLabelLayout::Free(const Rect& r) const {
  return std::none_of(placed_.begin(), placed_.end(),
                      [&](const Rect& placed) { return r.Overlaps(placed, spacing); });
}

void GateLabelLayout::Place(Slot& slot) {
  // Where it was last frame, if that is still free: no hopping while the view turns slowly.
  if (slot.offset != Vec2(0) && Free(Shifted(slot.rect, slot.offset))) return;
  if (Free(slot.rect)) {
    slot.offset = Vec2(0);
    return;
  }
  const Vec2 size = slot.rect.Size() + Vec2(spacing);
  // Half a height at a time, up before down, then sideways, nearest first.
  const int steps = std::max(1, static_cast<int>(maxSlide * 2));
  for (int k = 1; k <= steps; ++k) {
    const float d = 0.5f * static_cast<float>(k);
    const Vec2 tries[] = {{0, -d * size.y}, {0, d * size.y}, {d * size.x, 0}, {-d * size.x, 0}};
    for (const Vec2& t : tries) {
      if (Free(Shifted(slot.rect, t))) {
        slot.offset = t;
        return;
      }
    }
  }
  slot.offset = Vec2(0);
}

void GateLabelLayout::Fade(Slot& slot, bool under, float dt) {
  const float target = under ? fadedAlpha : 1;
  const float step = fadeRate * dt;
  slot.alpha = slot.alpha < target ? std::min(target, slot.alpha + step)
                                   : std::max(target, slot.alpha - step);
  const GateController* gate = slot.gate.Get();
  if (!gate) return;
  if (WorldText* text = gate->text.Get()) text->color.a = slot.alpha;
  if (Image* picture = gate->baseImage.Get()) picture->color.a = slot.alpha;
}

void GateLabelLayout::OnLateUpdate() {
  moved = 0;
  faded = 0;
  const PlatformController* platform = Object().GetComponent<PlatformController>();
  const SceneObject* gates = platform ? platform->gateParent.Get() : nullptr;
  if (!gates || !gates->ActiveInHierarchy()) return;
  const auto children = gates->Children();
  if (slots_.size() != children.size()) slots_.resize(children.size());

  const UiSystem& ui = Ui();
  const CameraView& view = Cameras().View();
  order_.clear();
  for (size_t i = 0; i < children.size(); ++i) {
    Slot& slot = slots_[i];
    GateController* gate = children[i]->GetComponent<GateController>();
    WorldText* text = gate ? gate->text.Get() : nullptr;
    if (!text || !children[i]->ActiveInHierarchy()) continue;
    SceneObject& label = text->Object();
    if (slot.label.Get() != &label) {
      slot = Slot{};
      slot.gate = Ref<GateController>(gate);
      slot.label = Ref<SceneObject>(&label);
    }
    // Measured at the gate's centre, where the label belongs.
    const SceneObject* holder = label.Parent();
    const Vec3 centre = holder ? holder->Position() : label.Position();
    label.SetPosition(centre);
    Vec2 at;
    if (!ui.WorldLabelRect(*text, slot.rect) || !ui.WorldToScreen(centre, at, slot.pixelsPerUnit) ||
        !(slot.pixelsPerUnit > 0))
      continue;
    slot.depth = glm::dot(centre - view.position, view.rotation * kForward);
    order_.push_back(&slot);
  }
  std::sort(order_.begin(), order_.end(),
            [](const Slot* a, const Slot* b) { return a->depth < b->depth; });

  const Vec3 up = view.rotation * kUp;
  const Vec3 right = view.rotation * kRight;
  placed_.clear();
  const float dt = Time().DeltaTime();
  for (Slot* slot : order_) {
    Place(*slot);
    const Rect at = Shifted(slot->rect, slot->offset);
    placed_.push_back(at);
    const bool under = std::any_of(covered.begin(), covered.end(),
                                   [&at](const Rect& hud) { return at.Overlaps(hud); });
    faded += under ? 1 : 0;
    Fade(*slot, under, dt);
    if (slot->offset == Vec2(0)) continue;
    ++moved;
    SceneObject& label = *slot->label;
    // Screen y grows downwards.
    label.SetPosition(label.Position() +
                      (right * slot->offset.x - up * slot->offset.y) / slot->pixelsPerUnit);
  }
}

}  // namespace sky
