#include "engine/data/json_pointer.h"

#include "engine/services/json_text.h"

namespace sky {

std::string JsonPointer(const std::string& base, std::string_view key) {
  std::string out = base;
  AppendPointerToken(out, key);
  return out;
}

std::string JsonPointer(const std::string& base, size_t index) {
  return base + "/" + std::to_string(index);
}

}  // namespace sky
