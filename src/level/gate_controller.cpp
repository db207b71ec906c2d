#include "level/gate_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/data/fields.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/world_text.h"

namespace sky {

SKY_REGISTER_COMPONENT(GateController);

namespace {

// Render layers that draw their objects with the blue and the red outline (layers.json).
constexpr int kBlueOutlineLayer = 8;
constexpr int kRedOutlineLayer = 11;
constexpr int kPlainLayer = 0;
// A lit frame beats: it swells by this share and back, once per period. Only the frame is
// scaled, never the cradle, whose collider the flight and the aim line must find unchanged.
constexpr float kPulseAmount = 0.07f;
constexpr float kPulseSeconds = 0.5f;
constexpr float kTwoPi = 6.2831853f;
// The cradle keeps a fixed depth whatever the gate's size: the frame only grows in its plane.
constexpr float kCradleDepth = 1.5f;

// Gate sizes are a few world units; a factor or base far beyond that is a typing slip.
constexpr Limits kGateScale = Positive().Max(100);
// Any operand a label can show legibly; Evaluate stays sound for every 32-bit value anyway.
constexpr Limits kGateValue = Range(-1e6, 1e6);

bool IsMutant(GateController::Function f) {
  return f >= GateController::Function::Mutant1 && f <= GateController::Function::Mutant5;
}

// The shown frame's drawn part: the frame itself or a child. The gate may be set up while its
// container is hidden, so inactive objects are searched too.
Ref<SceneObject> FirstMeshObject(SceneObject* frame) {
  if (!frame) return {};
  MeshRenderer* renderer = frame->GetComponentInChildren<MeshRenderer>(true);
  return renderer ? Ref<SceneObject>(&renderer->Object()) : Ref<SceneObject>();
}

}  // namespace

void GateController::BaseGateSize::Reflect(Fields& f) {
  f("firstLayerSize", firstLayerSize, kGateScale);
  f("secondLayerSize", secondLayerSize, kGateScale);
  f("thirdLayerSize", thirdLayerSize, kGateScale);
}

void GateController::GateConfig::Reflect(Fields& f) {
  f("layer", layer);
  f("function", function);
  f("value", value, kGateValue);
  f("sizeMultiplier", sizeMultiplier, kGateScale);
}

void GateController::Reflect(Fields& f) {
  Component::Reflect(f);
  f("cradle", cradle);
  f("redGate", redGate);
  f("blueGate", blueGate);
  f("text", text);
  f("mutantImages", mutantImages, MaxItems(5));
  f("baseImage", baseImage);
  f("helpSound", helpSound);
  f("hurtSound", hurtSound);
  f("mesh", mesh);
  f("config", config);
  f("outlineLayer", outlineLayer, Range(0, 31));
  // Seconds; the countdown ends a little below zero when the outline goes off.
  f("currentOutlineDecay", currentOutlineDecay, Range(-3600, 3600));
  f("outlineActive", outlineActive);
  f("blueGlowMaterial", blueGlowMaterial);
  f("redGlowMaterial", redGlowMaterial);
  f("pulseTime", pulseTime, Range(0, 1e9));
}

void GateController::OnUpdate() {
  if (!outlineActive) return;
  const float dt = Time().DeltaTime();
  currentOutlineDecay -= dt;
  if (currentOutlineDecay < 0) {
    outlineActive = false;
    if (mesh) mesh->SetLayer(kPlainLayer);
    Glow(false);
    return;
  }
  // Kept within one period, so a gate lit for a long aim never loses precision.
  pulseTime = std::fmod(pulseTime + dt, kPulseSeconds);
  if (SceneObject* frame = mesh.Get()) {
    const float beat = 0.5f - 0.5f * std::cos(kTwoPi * pulseTime / kPulseSeconds);
    frame->SetLocalScale(plainScale_ * (1 + kPulseAmount * beat));
  }
}

void GateController::Glow(bool on) {
  SceneObject* frame = mesh.Get();
  if (!frame) return;
  MeshRenderer* renderer = frame->GetComponent<MeshRenderer>();
  const MaterialName& glow = outlineLayer == kRedOutlineLayer ? redGlowMaterial : blueGlowMaterial;
  if (on) {
    plainScale_ = frame->LocalScale();
    pulseTime = 0;
    if (renderer && !glow.Empty()) {
      plainMaterial_ = renderer->material;
      renderer->SetMaterial(glow.name);
    }
    return;
  }
  frame->SetLocalScale(plainScale_);
  if (renderer && !glow.Empty() && renderer->material == glow)
    renderer->SetMaterial(plainMaterial_.name);
}

void GateController::Init(const GateConfig& gateConfig, const BaseGateSize& baseSizes) {
  float size = gateConfig.sizeMultiplier;
  switch (gateConfig.layer) {
    case GateLayer::First:
      size *= baseSizes.firstLayerSize;
      break;
    case GateLayer::Second:
      size *= baseSizes.secondLayerSize;
      break;
    case GateLayer::Third:
      size *= baseSizes.thirdLayerSize;
      break;
    default:  // a gate of no ring keeps its own factor as its size
      break;
  }

  const auto show = [&](bool blue, const char* sign) {
    SceneObject* hidden = (blue ? redGate : blueGate).Get();
    if (hidden) hidden->SetActive(false);
    outlineLayer = blue ? kBlueOutlineLayer : kRedOutlineLayer;
    mesh = FirstMeshObject((blue ? blueGate : redGate).Get());
    if (text) text->text = sign ? std::string(sign) + " " + std::to_string(gateConfig.value) : " ";
  };
  switch (gateConfig.function) {
    case Function::Add:
      show(true, "+");
      break;
    case Function::Subtract:
      show(false, "-");
      break;
    case Function::Multiply:
      show(true, "X");
      break;
    case Function::Divide:
      show(false, "/");
      break;
    default:
      if (IsMutant(gateConfig.function)) {
        show(true, nullptr);
        if (baseImage) {
          baseImage->Object().SetActive(true);
          const size_t k =
              static_cast<size_t>(gateConfig.function) - static_cast<size_t>(Function::Mutant1);
          if (k < mutantImages.size()) baseImage->sprite = mutantImages[k];
        }
      }
      break;
  }

  if (cradle) cradle->SetLocalScale({size, size, kCradleDepth});
  config = gateConfig;
}

GateController* GateController::Of(const Collider& collider) {
  const Rigidbody* body = collider.AttachedRigidbody();
  return body ? body->Object().GetComponent<GateController>() : nullptr;
}

int32_t GateController::Evaluate(int32_t entryValue) const {
  // Computed in 64 bits and clamped: a huge crowd through a multiplier must not wrap negative
  // (and end the flight), nor may a sum overflow.
  const int64_t n = entryValue, v = config.value;
  int64_t result = n;
  switch (config.function) {
    case Function::Add:
      result = n + v;
      break;
    case Function::Subtract:
      result = n - v;
      break;
    case Function::Multiply:
      result = n * v;
      break;
    case Function::Divide:
      result = v == 0 ? 0 : n / v;  // truncates toward zero
      break;
    default:
      break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(result, 0, std::numeric_limits<int32_t>::max()));
}

int32_t GateController::DecideMesh(int32_t currentMesh) const {
  if (!IsMutant(config.function)) return currentMesh;
  return static_cast<int32_t>(config.function) - static_cast<int32_t>(Function::Mutant1) + 1;
}

void GateController::ActivateOutline() {
  if (!outlineActive) {
    if (mesh) mesh->SetLayer(outlineLayer);
    outlineActive = true;
    Glow(true);
  }
  currentOutlineDecay = outlineDecay;
}

bool GateController::Hurts() const {
  return config.function == Function::Subtract || config.function == Function::Divide;
}

void GateController::PlayPassSound() const {
  (Hurts() ? hurtSound : helpSound).Play(*this);
}

}  // namespace sky
