// A set of physics layers as a 32-bit mask (bit i = layer i), as queries and tuning values take
// it. Scene data writes it as a list of layer names ["StandingAlly", "Enemy"] or as a number.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/data/field_types.h"

namespace sky {

struct LayerMask {
  uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t bits) : value(bits) {}
  constexpr operator uint32_t() const { return value; }
  constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < 32 && (value >> layer) & 1u;
  }
  friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

namespace detail {

struct LayerMaskFieldType final : FieldType {
  FieldKind Kind() const override { return FieldKind::Int; }
  std::string Name() const override { return "layer mask"; }
  bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override;
  nlohmann::json Write(const void* value) const override;
  void Copy(const void* from, void* to) const override {
    *static_cast<LayerMask*>(to) = *static_cast<const LayerMask*>(from);
  }
};

template <>
struct FieldTypeFor<LayerMask> {
  static const FieldType& Get() {
    static const LayerMaskFieldType type;
    return type;
  }
};

}  // namespace detail
}  // namespace sky
