// JSON pointers (RFC 6901) as the data messages print them: "/objects/0/components/1".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sky {

// `base` extended by one step, with '~' and '/' escaped as JSON pointers require.
std::string JsonPointer(const std::string& base, std::string_view key);
std::string JsonPointer(const std::string& base, size_t index);

}  // namespace sky
