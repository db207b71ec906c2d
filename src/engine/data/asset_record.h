// Base of a data asset: a named record stored as data/assets/<TypeName>/<Name>.json and shared by
// every field that names it (AssetRef<T>). A record type lists its fields once in Reflect and is
// registered with SKY_REGISTER_ASSET in its .cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/data/checked_values.h"
#include "engine/fwd.h"

namespace sky {

class AssetRecord : public CheckedValues {
 public:
  virtual void Reflect(Fields& f) = 0;
  void Validate(Problems& /*problems*/) const override {}

  // The file's stem; records made in code (tests) name themselves.
  const std::string& AssetName() const { return assetName_; }
  void SetAssetName(std::string name) { assetName_ = std::move(name); }

 private:
  std::string assetName_;
};

struct AssetType {
  std::string name;  // the folder under data/assets
  std::unique_ptr<AssetRecord> (*create)() = nullptr;
};

// Every record type data may hold; filled by SKY_REGISTER_ASSET at start-up.
class AssetTypes {
 public:
  static void Register(const AssetType& type);
  static const AssetType* Find(std::string_view name);
  static std::vector<std::string> Names();
};

// The name a record type goes by in data: its unqualified C++ name ("PoolRecipe").
std::string AssetTypeName(const std::type_info& info);

template <class T>
bool RegisterAssetType() {
  AssetTypes::Register({AssetTypeName(typeid(T)),
                        []() -> std::unique_ptr<AssetRecord> { return std::make_unique<T>(); }});
  return true;
}

}  // namespace sky

#define SKY_REGISTER_ASSET(T) \
  [[maybe_unused]] static const bool skyRegisteredAsset##T = ::sky::RegisterAssetType<T>()
