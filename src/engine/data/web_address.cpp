#include "engine/data/web_address.h"

namespace sky {

namespace {

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

}  // namespace

bool CheckHttpsAddress(std::string_view text, std::string& why) {
  constexpr std::string_view kScheme = "https://";
  if (text.size() > kMaxWebAddressLength) {
    why = "longer than " + std::to_string(kMaxWebAddressLength) + " characters";
    return false;
  }
  if (text.substr(0, kScheme.size()) != kScheme) {
    why = "not an https:// address";
    return false;
  }
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' ||
        c == '`') {
      why = "a space, quote, angle bracket, backslash or character outside printable ASCII";
      return false;
    }
  }
  const std::string_view rest = text.substr(kScheme.size());
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) {
    why = "a user name before the host";
    return false;
  }
  const size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.' ||
      host.find("..") != std::string_view::npos) {
    why = "no host name";
    return false;
  }
  for (const char c : host) {
    if (!IsHostCharacter(c)) {
      why = "a host name with characters other than letters, digits, '-' and '.'";
      return false;
    }
  }
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    bool digits = !port.empty() && port.size() <= 5;
    long number = 0;
    for (const char c : port) {
      digits = digits && c >= '0' && c <= '9';
      number = number * 10 + (c - '0');
    }
    if (!digits || number < 1 || number > 65535) {
      why = "a port that is not a number from 1 to 65535";
      return false;
    }
  }
  return true;
}

}  // namespace sky
