// The physics layer table: names by number (0..31) and which layer pairs touch and trigger each
// other. Read from data/layers.json:
//   {"layers": ["Default", "Ground", "StandingAlly", ...],
//    "collisions": {"StandingAlly": ["Ground", "Spike"], ...}}
// "" keeps a number unnamed. Without "collisions" every pair collides; with it, a pair collides
// when either layer lists the other (so the matrix is symmetric). Queries ignore the matrix and
// take explicit masks. The file's "outlines" list is the renderer's (render/layer_outlines.h).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/problem.h"

namespace sky {

class Layers {
 public:
  static constexpr int kCount = 32;

  // Layer 0 is "Default"; every pair collides.
  Layers();

  // Null when `data` is not a sound table; every fault is appended to `problems` against `file`.
  static std::optional<Layers> FromJson(const nlohmann::json& data, const std::string& file,
                                        std::vector<Problem>& problems);

  // -1 for a name no layer has.
  int NameToLayer(std::string_view name) const;
  // Empty for an unnamed or out-of-range number.
  const std::string& LayerToName(int layer) const;
  // The mask of the named layers; names no layer has add nothing.
  uint32_t GetMask(std::initializer_list<std::string_view> names) const;
  // Names by number, up to the last named layer: what the scene loader resolves names against.
  const std::vector<std::string>& Names() const { return names_; }

  bool Collide(int a, int b) const;
  // The layers that `layer` touches, as a mask.
  uint32_t CollisionMask(int layer) const;
  void SetName(int layer, std::string name);
  void SetCollision(int a, int b, bool collide);

 private:
  std::vector<std::string> names_;
  std::array<uint32_t, kCount> collisions_;
};

}  // namespace sky
