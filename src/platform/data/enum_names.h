// The names of an enum's values, so data can name them: declare the enum with SKY_ENUM and its
// values are read and written by name.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sky {

class EnumNames {
 public:
  // `list` is the enumerator list as written, e.g. "Grass, Desert, Snow"; values count from 0.
  EnumNames(std::string_view typeName, std::string_view list);

  const std::string& TypeName() const { return typeName_; }
  const std::vector<std::string>& Names() const { return names_; }
  // -1 when no value has that name.
  int Find(std::string_view name) const;
  // Empty for a value outside the list.
  std::string_view Name(int value) const;
  // "Grass, Desert, Snow": for messages.
  std::string Joined() const;

 private:
  std::string typeName_;
  std::vector<std::string> names_;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { SkyEnumNames(e) } -> std::same_as<const EnumNames&>;
};

template <NamedEnum E>
std::string_view EnumName(E value) {
  return SkyEnumNames(E{}).Name(static_cast<int>(value));
}

}  // namespace sky

// At namespace scope: `SKY_ENUM(Theme, Grass, Desert, Snow);` declares `enum class Theme` with
// those values in that order (no explicit values) and makes it a field type.
#define SKY_ENUM(E, ...)                                   \
  enum class E { __VA_ARGS__ };                            \
  inline const ::sky::EnumNames& SkyEnumNames(E) {         \
    static const ::sky::EnumNames names(#E, #__VA_ARGS__); \
    return names;                                          \
  }                                                        \
  static_assert(true, "")
