#include "platform/ui/sprite_library.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/data/field_types.h"
#include "platform/ui/sprite.h"

namespace sky {

namespace {

// In the same order as BuiltInSprite, since BuiltIn casts the index: "Circle" at index 2 becomes
// BuiltInSprite::Circle. The assertion below checks the count, not the order.
constexpr const char* kBuiltIns[] = {"Rect", "Rounded", "Circle", "Bar",
                                     "Ring", "Heart",   "Arrow",  "Triangle"};
static_assert(std::size(kBuiltIns) == static_cast<size_t>(BuiltInSprite::None));

struct Entry {
  SpriteLibrary::Builder builder;
  std::unique_ptr<SpriteArt> built;
};

// A static inside the function exists from the first call, so static initialisers in other files
// can register whatever order they run in. The transparent comparison lets a string_view be looked
// up without making a string.
std::map<std::string, Entry, std::less<>>& Entries() {
  static std::map<std::string, Entry, std::less<>> entries;
  return entries;
}

struct SpriteFieldType final : FieldType {
  FieldKind Kind() const override { return FieldKind::String; }
  std::string Name() const override { return "sprite name"; }

  bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    if (!data.is_string()) {
      reader.Error(pointer, "expected a sprite name, found " + DescribeJson(data));
      return false;
    }
    const auto& name = data.get_ref<const std::string&>();
    if (!SpriteLibrary::Has(name)) {
      reader.Error(pointer, "unknown sprite \"" + name + "\" (known: " + KnownNames() + ")");
      return false;
    }
    // Written only after both checks, so a failed read leaves the old name in place.
    static_cast<Sprite*>(value)->name = name;
    return true;
  }

  nlohmann::json Write(const void* value) const override {
    return static_cast<const Sprite*>(value)->name;
  }

  void Copy(const void* from, void* to) const override {
    *static_cast<Sprite*>(to) = *static_cast<const Sprite*>(from);
  }

  static std::string KnownNames() {
    std::string text;
    for (const std::string& name : SpriteLibrary::Names())
      text += (text.empty() ? "" : ", ") + name;
    return text;
  }
};

}  // namespace

template <>
const FieldType& FieldTypeOf<Sprite>() {
  static const SpriteFieldType type;
  return type;
}

bool SpriteLibrary::Register(std::string_view name, Builder builder) {
  if (name.empty() || !builder || Has(name)) return false;
  Entries()[std::string(name)] = Entry{builder, nullptr};
  return true;
}

bool SpriteLibrary::Has(std::string_view name) {
  return BuiltIn(name) != BuiltInSprite::None || Entries().find(name) != Entries().end();
}

std::vector<std::string> SpriteLibrary::Names() {
  std::vector<std::string> names(std::begin(kBuiltIns), std::end(kBuiltIns));
  for (const auto& [name, entry] : Entries()) names.push_back(name);
  return names;
}

BuiltInSprite SpriteLibrary::BuiltIn(std::string_view name) {
  for (size_t i = 0; i < std::size(kBuiltIns); ++i)
    if (name == kBuiltIns[i]) return static_cast<BuiltInSprite>(i);
  // None comes after the last shape, so its value is also the number of shapes.
  return BuiltInSprite::None;
}

const SpriteArt* SpriteLibrary::Art(std::string_view name) {
  auto it = Entries().find(name);
  if (it == Entries().end()) return nullptr;
  if (!it->second.built) it->second.built = std::make_unique<SpriteArt>(it->second.builder());
  return it->second.built.get();
}

}  // namespace sky
