#include "engine/data/asset_record.h"

#include <algorithm>
#include <map>

#include "engine/data/field_types.h"

namespace sky {

namespace {
std::map<std::string, AssetType, std::less<>>& Registry() {
  static std::map<std::string, AssetType, std::less<>> types;
  return types;
}
}  // namespace

void AssetTypes::Register(const AssetType& type) {
  Registry()[type.name] = type;
}

const AssetType* AssetTypes::Find(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

std::vector<std::string> AssetTypes::Names() {
  std::vector<std::string> names;
  for (const auto& [name, type] : Registry()) names.push_back(name);
  return names;
}

std::string AssetTypeName(const std::type_info& info) {
  return ReadableTypeName(info);
}

}  // namespace sky
