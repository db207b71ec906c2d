#include "level/gate_controller.h"

#include "platform/data/fields.h"
#include "platform/ui/image.h"
#include "platform/ui/world_text.h"

namespace sky {

SKY_REGISTER_COMPONENT(GateController);

void GateController::BaseGateSize::Reflect(Fields& f) {
  f("firstLayerSize", firstLayerSize);
  f("secondLayerSize", secondLayerSize);
  f("thirdLayerSize", thirdLayerSize);
}

void GateController::GateConfig::Reflect(Fields& f) {
  f("layer", layer);
  f("function", function);
  f("value", value);
  f("sizeMultiplier", sizeMultiplier);
}

void GateController::Reflect(Fields& f) {
  f("cradle", cradle);
  f("redGate", redGate);
  f("blueGate", blueGate);
  f("text", text);
  f("mutantImages", mutantImages);
  f("baseImage", baseImage);
}

void GateController::OnUpdate() {}

void GateController::Init(const GateConfig& gateConfig, const BaseGateSize&) {
  config = gateConfig;
}

int32_t GateController::Evaluate(int32_t entryValue) const {
  return entryValue;
}

int32_t GateController::DecideMesh(int32_t currentMesh) const {
  return currentMesh;
}

void GateController::ActivateOutline() {}

}  // namespace sky
