#include "engine/ui/sprite_library.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/data/field_types.h"
#include "engine/ui/sprite.h"

namespace sky {

namespace {

constexpr const char* kBuiltIns[] = {"Rect", "Rounded", "Circle", "Bar",
                                     "Ring", "Heart",   "Arrow",  "Triangle"};
static_assert(std::size(kBuiltIns) == static_cast<size_t>(BuiltInSprite::None));

struct Entry {
  SpriteLibrary::Builder builder = nullptr;
  SpriteLibrary::PixelBuilder pixelBuilder = nullptr;
  std::unique_ptr<SpriteArt> built;
  std::unique_ptr<SpritePixels> builtPixels;
  uintptr_t texture = 0;

  const SpritePixels* Pixels() {
    if (!pixelBuilder) return nullptr;
    if (!builtPixels) builtPixels = std::make_unique<SpritePixels>(pixelBuilder());
    return builtPixels.get();
  }
};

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
  Entries()[std::string(name)].builder = builder;
  return true;
}

bool SpriteLibrary::Register(std::string_view name, PixelBuilder builder) {
  if (name.empty() || !builder || Has(name)) return false;
  Entries()[std::string(name)].pixelBuilder = builder;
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
  return BuiltInSprite::None;
}

const SpriteArt* SpriteLibrary::Art(std::string_view name) {
  auto it = Entries().find(name);
  if (it == Entries().end() || !it->second.builder) return nullptr;
  if (!it->second.built) it->second.built = std::make_unique<SpriteArt>(it->second.builder());
  return it->second.built.get();
}

const SpritePixels* SpriteLibrary::Pixels(std::string_view name) {
  auto it = Entries().find(name);
  return it == Entries().end() ? nullptr : it->second.Pixels();
}

uintptr_t SpriteLibrary::Texture(std::string_view name) {
  auto it = Entries().find(name);
  return it == Entries().end() ? 0 : it->second.texture;
}

void SpriteLibrary::ForEachPixels(void (*visit)(const SpritePixels& pixels, uintptr_t& texture)) {
  for (auto& [name, entry] : Entries())
    if (const SpritePixels* pixels = entry.Pixels()) visit(*pixels, entry.texture);
}

}  // namespace sky
