#include "engine/physics/layer_mask.h"

#include <nlohmann/json.hpp>

namespace sky {

using nlohmann::json;

namespace detail {

bool LayerMaskFieldType::Read(const json& data, void* value, FieldReader& reader,
                              const std::string& pointer) const {
  auto& mask = *static_cast<LayerMask*>(value);
  if (data.is_number_integer()) {
    const int64_t n = data.get<int64_t>();
    if (n >= 0 && n <= 0xFFFFFFFFll) {
      mask.value = static_cast<uint32_t>(n);
      return true;
    }
  }
  if (!data.is_array()) {
    reader.Error(pointer, "expected a list of layer names or a mask 0..4294967295, found " +
                              DescribeJson(data));
    return false;
  }
  const std::vector<std::string>* names = reader.LayerNames();
  uint32_t bits = 0;
  bool ok = true;
  for (size_t i = 0; i < data.size(); ++i) {
    const json& entry = data[i];
    int layer = -1;
    if (entry.is_string() && names && !entry.get_ref<const std::string&>().empty())
      for (size_t k = 0; k < names->size(); ++k)
        if ((*names)[k] == entry.get_ref<const std::string&>()) layer = static_cast<int>(k);
    if (layer < 0) {
      std::string known;
      if (names)
        for (const std::string& n : *names)
          if (!n.empty()) known += (known.empty() ? "" : ", ") + n;
      reader.Error(JsonPointer(pointer, i),
                   "expected a layer name (" + known + "), found " + DescribeJson(entry));
      ok = false;
      continue;
    }
    bits |= 1u << layer;
  }
  if (ok) mask.value = bits;
  return ok;
}

json LayerMaskFieldType::Write(const void* value) const {
  return static_cast<const LayerMask*>(value)->value;
}

}  // namespace detail
}  // namespace sky
