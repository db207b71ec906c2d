// Web addresses the data may name, for a link the player follows out of the game: https only,
// a plain host (no user name or password before it, which would hide the real one), printable
// ASCII without spaces, quotes or angle brackets, so it can be handed to a page as it is.
#pragma once

#include <string>
#include <string_view>

namespace sky {

// The longest address taken; browsers and ad hosts cut longer ones short.
inline constexpr size_t kMaxWebAddressLength = 2048;

// True for an https address as above; otherwise false with `why` saying what is wrong.
bool CheckHttpsAddress(std::string_view text, std::string& why);

}  // namespace sky
