// Fades a gate's frame to translucent while it stands between the camera and its platform and
// is big on the screen, so that the platform, its enemies and the aim's end show through it; a
// gate that fills the view fades wherever it stands. The alpha eases towards its target, so a
// gate never pops in or out, and a lit gate keeps enough of its glow to read as lit. Only the
// frame's tint changes: the label, the collider and the gate's play stay as they are. On the
// gate template, beside its GateController.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace sky {

class GateController;
class PlatformController;

class GateFade : public Component {
 public:
  // Tuning.
  float fadedAlpha = 0.3f;  // a gate faded all the way
  float litAlpha = 0.55f;   // the least a gate the aim line lights fades to
  // The gate's larger side on the screen over the platform's: a gate before its platform starts
  // to fade at the first and is faded all the way at the second. Measured against the platform,
  // so a landscape view, where the platform is smaller on the screen, fades the same gates.
  float sizeStart = 0.7f;
  float sizeFull = 1.1f;
  float coverFull = 0.2f;  // share of the platform's box under the gate that fades it all the way
  // The gate's larger side in shares of the screen's smaller side at which it fades whatever
  // lies behind it: it fills the view.
  float nearStart = 0.9f;
  float nearFull = 1.3f;
  float fadeRate = 3;  // alpha per second on the way to the target

  // Run time.
  float span = 0;   // the gate's larger side on the screen this frame, as for nearStart
  float size = 0;   // the same over the platform's, as for sizeStart; 0 beyond the platform
  float cover = 0;  // share of the platform's box on the screen the gate stands before
  float alpha = 1;  // the frame's alpha now

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnLateUpdate() override;

  // The alpha a gate of that span, size and cover heads for; `lit` while the aim line lights it.
  float TargetAlpha(float gateSpan, float gateSize, float platformCover, bool lit) const;

 private:
  // Sets `span`, `size` and `cover` from the current view.
  void Measure(const GateController& gate);

  Ref<PlatformController> platform_;
  bool settled_ = false;  // false until the first frame after enabling, which takes the target
};

}  // namespace sky
