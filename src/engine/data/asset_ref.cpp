#include "engine/data/asset_ref.h"

#include <nlohmann/json.hpp>

namespace sky {

using nlohmann::json;

bool AssetRefFieldType::Read(const json& data, void* value, FieldReader& reader,
                             const std::string& pointer) const {
  if (data.is_null()) {
    Set(value, {}, nullptr);
    return true;
  }
  if (!data.is_string() || data.get_ref<const std::string&>().empty()) {
    reader.Error(pointer, "expected the name of a " + TypeName() + " asset or null, found " +
                              DescribeJson(data));
    return false;
  }
  const std::string& name = data.get_ref<const std::string&>();
  std::shared_ptr<AssetRecord> record;
  std::string why;
  if (!reader.FindAsset(TypeName(), name, record, why)) {
    reader.Error(pointer, why);
    return false;
  }
  if (!Set(value, name, record)) {
    reader.Error(pointer, "asset \"" + name + "\" is not a " + TypeName());
    return false;
  }
  return true;
}

json AssetRefFieldType::Write(const void* value) const {
  const std::string& name = GetName(value);
  return name.empty() ? json(nullptr) : json(name);
}

}  // namespace sky
