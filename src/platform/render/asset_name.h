// A field that names a mesh or a material. Data writes the name as a string (or null for none);
// reading checks it against the library, so a misspelt name is a load error with its file and
// JSON pointer, never an invisible object at run time.
#pragma once

#include <string>
#include <type_traits>

#include "platform/data/fields.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_data.h"

namespace sky {

template <class Library>
struct AssetName {
  std::string name;  // first member: the data layer may treat the field as a string

  bool Empty() const { return name.empty(); }
  friend bool operator==(const AssetName&, const AssetName&) = default;
};

using MeshName = AssetName<MeshLibrary>;
using MaterialName = AssetName<MaterialLibrary>;

static_assert(std::is_standard_layout_v<MeshName> && std::is_standard_layout_v<MaterialName>);

template <>
const FieldType& FieldTypeOf<MeshName>();
template <>
const FieldType& FieldTypeOf<MaterialName>();

}  // namespace sky
