// How the helicopter's meshes fit together: the part objects a template makes, parents first,
// with their local poses. The rotors spin on their own objects (main about y, tail about its
// own z), each with a blurred disc on it that shows instead of the blades while it spins fast;
// each door sits on a rail turned so that the door slides along the rail's local x, from
// its closed x of 0 to the open x of -1.5, back over the rear cabin. The cannon looks out of
// the right door, towards the helicopter's +x, where the circled platform lies.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/math.h"

namespace sky {

struct ModelPart {
  std::string name;
  std::string parent;  // empty for the model's root object
  Vec3 localPosition;
  Vec3 localEuler;   // degrees
  std::string mesh;  // empty: a pivot without a mesh
  std::string material = "Default";
  bool drawn = true;  // false: its MeshRenderer starts disabled, for a component to show it
};

const std::vector<ModelPart>& HelicopterParts();

}  // namespace sky
