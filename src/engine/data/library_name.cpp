#include "engine/data/library_name.h"

#include <nlohmann/json.hpp>

namespace sky {

bool LibraryNameType::Read(const nlohmann::json& data, void* value, FieldReader& reader,
                           const std::string& pointer) const {
  if (data.is_null()) {
    NameOf(value).clear();
    return true;
  }
  if (!data.is_string()) {
    reader.Error(pointer,
                 "expected a " + std::string(what_) + " name or null, found " + DescribeJson(data));
    return false;
  }
  const auto& name = data.get_ref<const std::string&>();
  if (!name.empty() && !has_(name)) {
    reader.Error(pointer, "unknown " + std::string(what_) + " \"" + name +
                              "\" (known: " + KnownNames() + ")");
    return false;
  }
  NameOf(value) = name;
  return true;
}

nlohmann::json LibraryNameType::Write(const void* value) const {
  const std::string& name = NameOf(const_cast<void*>(value));
  return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
}

void LibraryNameType::Copy(const void* from, void* to) const {
  NameOf(to) = NameOf(const_cast<void*>(from));
}

// A library can grow long once every figure and prop is a mesh; a message shows the start.
std::string LibraryNameType::KnownNames() const {
  constexpr size_t kShown = 16;
  const std::vector<std::string> names = names_();
  std::string text;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > kShown) text += ", ... " + std::to_string(names.size() - kShown) + " more";
  return names.empty() ? "none" : text;
}

}  // namespace sky
