// Scripted pointer input for headless runs: a JSON array of events, each with a frame, a type
// (down, move or up) and a pixel position, fed into Input on its frame.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/input.h"

namespace sky {

class InputScript {
 public:
  struct Entry {
    int64_t frame;
    PointerEvent event;
  };

  // On failure returns nullopt and sets `error` to the JSON pointer of the bad value and why,
  // e.g. `/3/type: expected one of "down", "move", "up", found "tap"`.
  static std::optional<InputScript> Parse(std::string_view text, std::string& error);
  // As Parse, with errors prefixed by the path. Only a regular file of at most 8 MB is read.
  static std::optional<InputScript> LoadFile(const std::string& path, std::string& error);

  // Feeds the events of `frame` in the order the script lists them.
  void FeedFrame(int64_t frame, Input& input) const;

  // Sorted by frame; events of one frame keep their order in the script.
  const std::vector<Entry>& Entries() const { return entries_; }
  // The last frame with an event, or -1 for an empty script.
  int64_t LastFrame() const { return entries_.empty() ? -1 : entries_.back().frame; }

 private:
  static std::optional<InputScript> FromJson(const nlohmann::json& root, std::string& error);

  std::vector<Entry> entries_;
};

}  // namespace sky
