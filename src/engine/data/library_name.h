// A field that names an entry of a library the engine holds (a mesh, a material, a sound). Data
// writes the name as a string (or null for none); reading checks it against the library, so a
// misspelt name is a load error with its file and JSON pointer, never a silent miss at run time.
// A library's FieldTypeOf returns one LibraryNameType, made once, with the library's lookups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data/field_types.h"

namespace sky {

template <class Library>
struct LibraryName {
  std::string name;  // first member: the data layer may treat the field as a string

  bool Empty() const { return name.empty(); }
  friend bool operator==(const LibraryName&, const LibraryName&) = default;
};

class LibraryNameType final : public FieldType {
 public:
  using Has = bool (*)(std::string_view name);
  using Names = std::vector<std::string> (*)();
  // `what` ("mesh", "material", "sound") names the entries in messages.
  LibraryNameType(const char* what, Has has, Names names) : what_(what), has_(has), names_(names) {}

  FieldKind Kind() const override { return FieldKind::String; }
  std::string Name() const override { return std::string(what_) + " name"; }
  bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override;
  nlohmann::json Write(const void* value) const override;
  void Copy(const void* from, void* to) const override;

 private:
  // Every LibraryName<L> is laid out as its one string.
  static std::string& NameOf(void* value) { return *static_cast<std::string*>(value); }
  std::string KnownNames() const;

  const char* what_;
  Has has_;
  Names names_;
};

}  // namespace sky
