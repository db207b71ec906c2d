// Scripted pointer input for headless runs: a JSON array of events, each with a frame, a type
// (down, move or up) and a pixel position, fed into Input on its frame. A recorded run
// (engine/app/input_recording.h) is an object holding that array as "events" with what the run
// was played with: {"seed":S,"stage":N,"size":[W,H],"fixedDt":DT,"frames":F,"events":[...]},
// "dts":[...] (each frame's dt) in place of "fixedDt" for frames of varying time and
// "sizes":[[FRAME,W,H],...] for a screen that changed size from FRAME on; all but "events" may
// be left out.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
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
  // What a recorded run was played with; unset for an array script, or where the object has none.
  struct Recorded {
    std::optional<uint64_t> seed;
    std::optional<int> stage;
    std::optional<glm::ivec2> size;
    std::optional<float> fixedDt;
    std::optional<int64_t> frames;  // frames the run stepped
    std::vector<float> dts;         // each frame's dt, from frame 0; empty for fixed frames
    struct Resize {
      int64_t frame;
      glm::ivec2 size;
    };
    std::vector<Resize> sizes;  // the screen's size from each of these frames on, by frame
  };

  // On failure returns nullopt and sets `error` to the JSON pointer of the bad value and why,
  // e.g. `/3/type: expected one of "down", "move", "up", found "tap"` (in a recorded run's
  // object `/events/3/type: ...`).
  static std::optional<InputScript> Parse(std::string_view text, std::string& error);
  // As Parse, with errors prefixed by the path. Only a regular file of at most 32 MB is read.
  static std::optional<InputScript> LoadFile(const std::string& path, std::string& error);

  // Feeds the events of `frame` in the order the script lists them.
  void FeedFrame(int64_t frame, Input& input) const;

  // Sorted by frame; events of one frame keep their order in the script.
  const std::vector<Entry>& Entries() const { return entries_; }
  // The last frame with an event, or -1 for an empty script.
  int64_t LastFrame() const { return entries_.empty() ? -1 : entries_.back().frame; }
  const Recorded& Recording() const { return recorded_; }
  // The screen size recorded to begin at `frame`, or null for none.
  const glm::ivec2* SizeFrom(int64_t frame) const;
  // The dt recorded for `frame`, or null beyond the recorded ones (or for fixed frames).
  const float* RecordedDt(int64_t frame) const {
    return frame >= 0 && static_cast<size_t>(frame) < recorded_.dts.size()
               ? &recorded_.dts[static_cast<size_t>(frame)]
               : nullptr;
  }

 private:
  static std::optional<InputScript> FromJson(const nlohmann::json& root, std::string& error);
  // The events of `list`, found at JSON pointer `base` ("" for a whole-file array).
  bool ReadEvents(const nlohmann::json& list, const std::string& base, std::string& error);
  bool ReadRecorded(const nlohmann::json& root, std::string& error);

  std::vector<Entry> entries_;
  Recorded recorded_;
};

}  // namespace sky
