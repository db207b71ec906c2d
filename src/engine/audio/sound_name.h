// A field that names one of the game's effects, checked against the effect table as it is read,
// so a misspelt effect in the data is a load error rather than a moment gone silent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data/library_name.h"

namespace sky {

struct SoundLibrary {
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
};

using SoundName = LibraryName<SoundLibrary>;
static_assert(sizeof(SoundName) == sizeof(std::string));

template <>
const FieldType& FieldTypeOf<SoundName>();

}  // namespace sky
