/*
 * Reads, writes and copies fields that name a mesh or a material, through one template whose
 * library says which names exist. FieldTypeOf gives each of the two name types one shared
 * instance; it holds no field's value, as each call is passed the field by pointer.
 */
#include "platform/render/asset_name.h"

#include <nlohmann/json.hpp>

namespace sky {

namespace {

template <class Library>
struct AssetNameType final : FieldType {
  explicit AssetNameType(const char* what) : what(what) {}
  const char* what;  // "mesh" or "material", for messages

  FieldKind Kind() const override { return FieldKind::String; }
  std::string Name() const override { return std::string(what) + " name"; }

  // On an error `value` keeps its old name, since it is assigned only after every check.
  bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    auto& out = *static_cast<AssetName<Library>*>(value);
    if (data.is_null()) {
      out.name.clear();
      return true;
    }
    if (!data.is_string()) {
      reader.Error(pointer, "expected a " + std::string(what) + " name or null, found " +
                                DescribeJson(data));
      return false;
    }
    // get_ref throws on a value of another type, so the string check above must come first.
    const auto& name = data.get_ref<const std::string&>();
    // An empty string skips the lookup and means none, as null does; Write turns it back into
    // null.
    if (!name.empty() && !Library::Has(name)) {
      reader.Error(pointer, "unknown " + std::string(what) + " \"" + name +
                                "\" (known: " + KnownNames() + ")");
      return false;
    }
    out.name = name;
    return true;
  }

  nlohmann::json Write(const void* value) const override {
    const auto& name = static_cast<const AssetName<Library>*>(value)->name;
    return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
  }

  void Copy(const void* from, void* to) const override {
    *static_cast<AssetName<Library>*>(to) = *static_cast<const AssetName<Library>*>(from);
  }

  // The list can grow long once every figure and prop is a mesh; a message shows the start.
  static std::string KnownNames() {
    constexpr size_t kShown = 16;
    const std::vector<std::string> names = Library::Names();
    std::string text;
    for (size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + names[i];
    // With 20 names, 16 are listed, then ", ... 4 more".
    if (names.size() > kShown) text += ", ... " + std::to_string(names.size() - kShown) + " more";
    return names.empty() ? "none" : text;
  }
};

}  // namespace

template <>
const FieldType& FieldTypeOf<MeshName>() {
  // Built on first use and kept until the program ends, so the reference stays good.
  static const AssetNameType<MeshLibrary> type("mesh");
  return type;
}

template <>
const FieldType& FieldTypeOf<MaterialName>() {
  static const AssetNameType<MaterialLibrary> type("material");
  return type;
}

}  // namespace sky
