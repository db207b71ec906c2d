// Builds a figure's or the helicopter's part objects under its own object from the rigs made in
// code, each part with its mesh. Data then names one component instead of a dozen part objects,
// and may name the parts by path ("Helicopter/Model/Body/LeftDoorRail/LeftDoor"): the loader
// builds them with the scene. A copy of a built model keeps its parts and is not built twice.
#pragma once

#include "engine/data/enum_names.h"
#include "engine/render/asset_name.h"
#include "engine/scene/component.h"

namespace sky {

SKY_ENUM(ModelKind, Ally, Enemy, AllyBoss, ChibiBoss, Helicopter);

class ProceduralModel : public Component {
 public:
  ModelKind kind = ModelKind::Ally;
  int variant = 0;  // ally figures: 0 plain, 1..5 the gate variants
  // Body parts; gear and the helicopter keep their own colours on "Default".
  MaterialName material{"Ally"};
  // Figures: the body parts also become a Ragdoll's bones, on the "Ragdoll" layer if there is one.
  bool ragdoll = false;

  void Reflect(Fields& f) override;
  void OnBuildParts(PartBuilder& parts) override;
  void OnCreate() override;

  // Makes the parts now if they are not there yet (a copy arrives with them).
  void Build();
  bool IsBuilt() const;

 private:
  const char* RootPart() const;
};

}  // namespace sky
