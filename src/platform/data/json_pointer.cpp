#include "platform/data/json_pointer.h"

namespace sky {

std::string JsonPointer(const std::string& base, std::string_view key) {
  std::string out = base + "/";
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

std::string JsonPointer(const std::string& base, size_t index) {
  return base + "/" + std::to_string(index);
}

}  // namespace sky
