// The names of an enum's values, so data can name them: declare the enum with SKY_ENUM (or, inside
// a class, SKY_MEMBER_ENUM) and its values are read by name or number and written by name.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace sky {

class EnumNames {
 public:
  // `list` is the enumerator list as written, e.g. "Grass, Desert, Snow"; values count from 0.
  // An open enum takes any 32-bit number as a value, not only those it names: data can then
  // write a value the code is meant to ignore (a gate in ring 3, placed nowhere).
  EnumNames(std::string_view typeName, std::string_view list, bool open = false);
  // For an enum declared in a class: named "Owner.Enum" from its C++ type.
  EnumNames(const std::type_info& type, std::string_view list, bool open = false);

  const std::string& TypeName() const { return typeName_; }
  const std::vector<std::string>& Names() const { return names_; }
  bool Open() const { return open_; }
  // -1 when no value has that name.
  int Find(std::string_view name) const;
  // Whether data may give `value` by number: a named one, or any for an open enum.
  bool Accepts(long long value) const;
  // Empty for a value outside the list.
  std::string_view Name(int value) const;
  // "Grass, Desert, Snow": for messages.
  std::string Joined() const;

 private:
  std::string typeName_;
  std::vector<std::string> names_;
  bool open_ = false;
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
#define SKY_ENUM(E, ...) SKY_ENUM_DECLARE_(inline, E, #E, false, __VA_ARGS__)
// The same, for values beyond the names that data may give by number (see EnumNames).
#define SKY_OPEN_ENUM(E, ...) SKY_ENUM_DECLARE_(inline, E, #E, true, __VA_ARGS__)
// Inside a class: `SKY_MEMBER_ENUM(Kind, Regular, Boss);` declares the nested `enum class Kind`,
// named "Owner.Kind" in messages. The names are a hidden friend, found through the enum itself.
#define SKY_MEMBER_ENUM(E, ...) SKY_ENUM_DECLARE_(friend, E, typeid(E), false, __VA_ARGS__)
#define SKY_OPEN_MEMBER_ENUM(E, ...) SKY_ENUM_DECLARE_(friend, E, typeid(E), true, __VA_ARGS__)

#define SKY_ENUM_DECLARE_(linkage, E, typeName, open, ...)             \
  enum class E { __VA_ARGS__ };                                        \
  linkage const ::sky::EnumNames& SkyEnumNames(E) {                    \
    static const ::sky::EnumNames names(typeName, #__VA_ARGS__, open); \
    return names;                                                      \
  }                                                                    \
  static_assert(true, "")
