#include "engine/render/asset_name.h"

namespace sky {

template <>
const FieldType& FieldTypeOf<MeshName>() {
  static const LibraryNameType type("mesh", &MeshLibrary::Has, &MeshLibrary::Names);
  return type;
}

template <>
const FieldType& FieldTypeOf<MaterialName>() {
  static const LibraryNameType type("material", &MaterialLibrary::Has, &MaterialLibrary::Names);
  return type;
}

}  // namespace sky
