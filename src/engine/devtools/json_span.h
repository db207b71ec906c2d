// Where each value of a JSON text sits, so a tool can rewrite one value in a file and leave every
// other byte (layout, number spellings, key order) as it was.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

struct JsonSpan {
  enum class Kind { Scalar, Object, Array };
  Kind kind = Kind::Scalar;
  size_t begin = 0;  // the value's first character
  size_t end = 0;    // one past its last
  // Arrays: the items. Objects: the values, in file order, with their keys (decoded) in `keys`.
  std::vector<JsonSpan> items;
  std::vector<std::string> keys;

  const JsonSpan* Member(std::string_view key) const;

  // False, with `error`, when `text` is not one well-formed JSON value.
  static bool Parse(std::string_view text, JsonSpan& out, std::string& error);
};

// `given` as a file writes it in place of `old` (whole numbers without a fraction): on one line (",
// " and ": " between parts) when `old` is on one line, else one item a line, indented one space a
// level from `indent`.
std::string FormatJsonLike(const nlohmann::json& given, std::string_view old, size_t indent);

// The number of spaces before the first non-space character of the line holding `pos`.
size_t LineIndent(std::string_view text, size_t pos);

}  // namespace sky
