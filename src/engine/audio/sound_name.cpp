#include "engine/audio/sound_name.h"

#include "engine/audio/sound_table.h"

namespace sky {

bool SoundLibrary::Has(std::string_view name) {
  return FindSound(name) >= 0;
}

std::vector<std::string> SoundLibrary::Names() {
  std::vector<std::string> names;
  for (const SoundDef& sound : SoundTable()) names.push_back(sound.name);
  return names;
}

template <>
const FieldType& FieldTypeOf<SoundName>() {
  static const LibraryNameType type("sound", &SoundLibrary::Has, &SoundLibrary::Names);
  return type;
}

}  // namespace sky
