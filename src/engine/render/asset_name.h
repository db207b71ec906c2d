// Fields that name a mesh or a material, checked against their libraries as they are read.
#pragma once

#include <type_traits>

#include "engine/data/library_name.h"
#include "engine/render/material_library.h"
#include "engine/render/mesh_data.h"

namespace sky {

using MeshName = LibraryName<MeshLibrary>;
using MaterialName = LibraryName<MaterialLibrary>;

static_assert(std::is_standard_layout_v<MeshName> && std::is_standard_layout_v<MaterialName>);
static_assert(sizeof(MeshName) == sizeof(std::string) &&
              sizeof(MaterialName) == sizeof(std::string));

template <>
const FieldType& FieldTypeOf<MeshName>();
template <>
const FieldType& FieldTypeOf<MaterialName>();

}  // namespace sky
