#include "engine/data/enum_names.h"

#include <cxxabi.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace sky {

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}
// "sky::GateController::GateLayer" -> "GateController.GateLayer": the owner and the enum, as the
// game names them; the namespaces above say nothing to whoever writes data.
std::string OwnerAndName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  const std::string full = status == 0 && demangled ? demangled.get() : type.name();
  const size_t last = full.rfind("::");
  if (last == std::string::npos || last == 0) return full;
  const size_t before = full.rfind("::", last - 1);
  const size_t start = before == std::string::npos ? 0 : before + 2;
  return full.substr(start, last - start) + "." + full.substr(last + 2);
}
}  // namespace

EnumNames::EnumNames(const std::type_info& type, std::string_view list, bool open)
    : EnumNames(OwnerAndName(type), list, open) {}

EnumNames::EnumNames(std::string_view typeName, std::string_view list, bool open)
    : typeName_(typeName), open_(open) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view item = Trim(list.substr(0, comma));
    if (!item.empty()) names_.emplace_back(item);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

int EnumNames::Find(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

bool EnumNames::Accepts(long long value) const {
  if (open_) return value >= INT_MIN && value <= INT_MAX;
  return value >= 0 && static_cast<size_t>(value) < names_.size();
}

std::string_view EnumNames::Name(int value) const {
  if (value < 0 || static_cast<size_t>(value) >= names_.size()) return {};
  return names_[static_cast<size_t>(value)];
}

std::string EnumNames::Joined() const {
  std::string out;
  for (const std::string& n : names_) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

}  // namespace sky
