// The game's materials, defined in the engine's MaterialLibrary before any data is read. Colours
// are picked by eye in sRGB.
#include "engine/render/color_space.h"
#include "engine/render/material_library.h"

namespace sky {

namespace {

bool DefineGameMaterials() {
  const struct {
    const char* name;
    Color srgb;
    bool fades = false;  // blended while its tint's alpha is below 1
  } materials[] = {
      {"Ground", {0.44f, 0.68f, 0.31f, 1}},
      {"Platform", {0.79f, 0.72f, 0.61f, 1}},
      {"Ally", {0.24f, 0.55f, 1.0f, 1}},
      {"Enemy", {0.90f, 0.28f, 0.24f, 1}},
      {"Boss", {0.55f, 0.20f, 0.65f, 1}},
      {"Gate", {0.95f, 0.95f, 0.95f, 1}},
      {"GateBlue", {0.25f, 0.66f, 0.96f, 1}, true},
      {"GateRed", {0.95f, 0.33f, 0.33f, 1}, true},
      // A gate the aim line lights: its frame bright, as if lit from within.
      {"GateBlueGlow", {0.42f, 0.86f, 1.0f, 1}, true},
      {"GateRedGlow", {1.0f, 0.48f, 0.36f, 1}, true},
      {"Spike", {0.54f, 0.56f, 0.60f, 1}},
      {"Helicopter", {0.95f, 0.79f, 0.30f, 1}},
      {"Metal", {0.62f, 0.65f, 0.70f, 1}},
  };
  // Gate frames fade while they stand before the platform (GateFade).
  for (const auto& m : materials)
    MaterialLibrary::Define({m.name, LinearFromSrgb(m.srgb), true, false, m.fades});
  // A spinning rotor's blur: its meshes carry their own colours and how much they cover.
  MaterialLibrary::Define({"RotorBlur", {1, 1, 1, 1}, true, true});
  return true;
}

[[maybe_unused]] const bool defined = DefineGameMaterials();

}  // namespace

}  // namespace sky
