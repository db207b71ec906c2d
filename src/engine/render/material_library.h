// Named materials: the engine's built-in set ("Default", "Marker", "Line", "Unlit") plus those
// the game defines at start (src/art) or code defines later. Ids are stable for the whole run,
// so scene data checked headless and the GL renderer agree on them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/id.h"
#include "engine/scene/math.h"

namespace sky {

struct MaterialTag;
// A material is never removed, so an id once handed out stays live (generation 1) for the run;
// the default id names none.
using MaterialId = Id<MaterialTag>;

struct Material {
  std::string name;
  Color color;      // linear
  bool lit = true;  // false: flat colour (UI-like markers, particles)
  // Blended over what is behind it by its vertex and tint alpha, after everything opaque, and
  // hiding nothing behind it: a rotor's blur, glass.
  bool translucent = false;
  // Opaque, but an instance whose tint alpha is below 1 is blended as a translucent one, and so
  // is its outline: a thing that fades out of the way while it stands before the view.
  bool fades = false;
};

class MaterialLibrary {
 public:
  // Adds a material, or replaces the one of the same name (keeping its id). Returns its id.
  static MaterialId Define(const Material& material);
  // None when no material has that name.
  static MaterialId Find(std::string_view name);
  static bool Has(std::string_view name) { return static_cast<bool>(Find(name)); }
  // The id of the material at `index` in definition order; "Default" is index 0.
  static MaterialId At(uint32_t index) { return {index, 1}; }
  // Null for an id that names nothing. Pointers stay valid for the whole run.
  static const Material* Get(MaterialId id);
  static int Count();
  static std::vector<std::string> Names();
};

}  // namespace sky
