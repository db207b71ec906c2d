// A gate standing in one of a platform's rings: it changes the head-count of a group flying
// through it by its function and value (or turns the figures into a mutant variant), shows its
// sign and value on a blue frame (helpful) or a red one (hurtful), and lights an outline while
// the aim line crosses it. The platform clones the gate template and calls Init once.
#pragma once

#include <cstdint>
#include <vector>

#include "core/sound_cue.h"
#include "engine/data/enum_names.h"
#include "engine/render/asset_name.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"
#include "engine/ui/sprite.h"

namespace sky {

class Collider;

class Image;
class WorldText;

class GateController : public Component {
 public:
  // The ring a gate belongs to. Data may only name the three rings; code that is handed another
  // value places the gate nowhere.
  SKY_MEMBER_ENUM(GateLayer, First, Second, Third);
  SKY_MEMBER_ENUM(Function, Add, Subtract, Multiply, Divide, Mutant1, Mutant2, Mutant3, Mutant4,
                  Mutant5);

  // Base scale of the gates of each ring.
  struct BaseGateSize {
    float firstLayerSize = 0;
    float secondLayerSize = 0;
    float thirdLayerSize = 0;
    void Reflect(Fields& f);
    friend bool operator==(const BaseGateSize&, const BaseGateSize&) = default;
  };

  // One gate of a phase.
  struct GateConfig {
    GateLayer layer = GateLayer::First;
    Function function = Function::Add;
    int32_t value = 0;         // operand of Add/Subtract/Multiply/Divide; ignored by the mutants
    float sizeMultiplier = 1;  // a gate the data gives no size keeps its base size
    void Reflect(Fields& f);
    friend bool operator==(const GateConfig&, const GateConfig&) = default;
  };

  // Tuning.
  Ref<SceneObject> cradle;  // scaled to the gate's size
  Ref<SceneObject> redGate;
  Ref<SceneObject> blueGate;
  Ref<WorldText> text;
  std::vector<Sprite> mutantImages;  // element k is shown by Mutant1 + k
  Ref<Image> baseImage;
  SoundCue helpSound{{"gate_good"}};  // a group passes a blue gate
  SoundCue hurtSound{{"gate_bad"}};   // a group passes a red one
  // What the shown frame is drawn with while the aim line lights it; none keeps its own.
  MaterialName blueGlowMaterial;
  MaterialName redGlowMaterial;

  // Run time.
  Ref<SceneObject>
      mesh;  // the shown frame's first mesh renderer's object; switched for the outline
  GateConfig config{};
  int32_t outlineLayer = 0;
  const float outlineDecay = 0.1f;
  float currentOutlineDecay = 0.1f;
  bool outlineActive = false;
  float pulseTime = 0;  // seconds the outline has been on: the lit frame's beat

  void Reflect(Fields& f) override;
  void OnUpdate() override;

  void Init(const GateConfig& gateConfig, const BaseGateSize& baseSizes);
  // The gate a collider belongs to, found through the rigid body it is attached to; none for
  // any other collider. The flying group, the aim line and the autoplay all find gates so.
  static GateController* Of(const Collider& collider);
  // The head-count after the gate, never negative.
  int32_t Evaluate(int32_t entryValue) const;
  // The figure variant after the gate.
  int32_t DecideMesh(int32_t currentMesh) const;
  void ActivateOutline();
  // Red gates (subtract, divide) hurt; the rest help.
  bool Hurts() const;
  // The sound of a group passing through.
  void PlayPassSound() const;

 private:
  // The lit look of `mesh`, on or off: its glow material and its beat.
  void Glow(bool on);

  MaterialName plainMaterial_;  // the frame's own material while it glows
  Vec3 plainScale_{1};          // the frame's own scale while it beats
};

}  // namespace sky
