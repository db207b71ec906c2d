// The one shape every engine handle takes: a slot index and that slot's generation, passed by
// value. The owner of the slots checks both on every use, so an id whose target was freed (or was
// never set) reads as none instead of naming whatever took its slot; nothing dangles and nothing
// owns. The tag only says what the id names, so a mesh id cannot be passed as a material id.
#pragma once

#include <cstdint>

namespace sky {

template <class Tag>
struct Id {
  uint32_t index = 0;
  // Owners start generations at 1, so a default id (generation 0) names nothing.
  uint32_t generation = 0;

  explicit operator bool() const { return generation != 0; }
  friend bool operator==(Id, Id) = default;
};

}  // namespace sky
