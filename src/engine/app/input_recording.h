// --record FILE: the pointer events a run's Input took, with their frames, and what else a replay
// needs to step the same frames (the seed, the start stage, the screen size, each frame's dt when
// the frames were not fixed). Written as an input script (engine/app/input_script.h) that
// `--input FILE` replays frame for frame; written whole to FILE.tmp and renamed over FILE, so a
// run killed mid-write leaves the last complete recording.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/input.h"

namespace sky {

class InputRecording {
 public:
  struct Header {
    uint64_t seed = 0;
    int stage = 0;
    // Set when every frame steps the same time; otherwise each frame's dt is kept.
    std::optional<float> fixedDt;
  };

  InputRecording(std::string path, const Header& header)
      : path_(std::move(path)), header_(header) {}

  // One stepped frame: its dt, the screen size it ended with and the events Input took during
  // it, in the order it took them. The first frame's size is the recording's; a later change
  // (a window resized, a phone turned) is kept with the frame it came in.
  void AddFrame(float dt, glm::ivec2 screenSize, const std::vector<PointerEvent>& events);
  int64_t Frames() const { return frames_; }

  // The recording as text: one JSON object, an event to a line.
  std::string Text() const;
  // Writes Text() to the file; false with `error` ("PATH: cannot write: ...") when it could
  // not, leaving any earlier complete recording in place.
  bool Write(std::string& error) const;
  const std::string& Path() const { return path_; }

 private:
  struct Entry {
    int64_t frame;
    PointerEvent event;
  };

  std::string path_;
  Header header_;
  glm::ivec2 size_{0};
  glm::ivec2 lastSize_{0};
  struct Resize {
    int64_t frame;
    glm::ivec2 size;
  };
  std::vector<Resize> resizes_;
  int64_t frames_ = 0;
  std::vector<Entry> entries_;
  std::vector<float> dts_;
};

}  // namespace sky
