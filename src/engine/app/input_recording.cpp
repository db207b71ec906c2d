#include "engine/app/input_recording.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/data/shortest_decimal.h"
#include "engine/services/output_file.h"

namespace sky {

namespace {

// A float as the shortest decimal that reads back as the same float: exact and short.
std::string Number(float value) {
  return nlohmann::json(ShortestDecimal(value)).dump();
}

const char* TypeName(PointerEventType type) {
  switch (type) {
    case PointerEventType::Down:
      return "down";
    case PointerEventType::Move:
      return "move";
    case PointerEventType::Up:
      return "up";
  }
  return "move";
}

}  // namespace

void InputRecording::AddFrame(float dt, glm::ivec2 screenSize,
                              const std::vector<PointerEvent>& events) {
  if (frames_ == 0) {
    size_ = screenSize;
  } else if (screenSize != lastSize_) {
    resizes_.push_back({frames_, screenSize});
  }
  lastSize_ = screenSize;
  if (!header_.fixedDt) dts_.push_back(dt);
  for (const PointerEvent& event : events) entries_.push_back({frames_, event});
  ++frames_;
}

std::string InputRecording::Text() const {
  std::string text = "{\"seed\":" + std::to_string(header_.seed) +
                     ",\"stage\":" + std::to_string(header_.stage) + ",\"size\":[" +
                     std::to_string(size_.x) + "," + std::to_string(size_.y) + "]";
  if (header_.fixedDt) text += ",\"fixedDt\":" + Number(*header_.fixedDt);
  text += ",\"frames\":" + std::to_string(frames_) + ",\n\"events\":[";
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    text += i ? ",\n" : "\n";
    text += "{\"frame\":" + std::to_string(e.frame) + ",\"type\":\"" + TypeName(e.event.type) +
            "\",\"x\":" + Number(e.event.position.x) + ",\"y\":" + Number(e.event.position.y) + "}";
  }
  text += "]";
  if (!resizes_.empty()) {
    text += ",\n\"sizes\":[";
    for (size_t i = 0; i < resizes_.size(); ++i) {
      const Resize& r = resizes_[i];
      text += (i ? ",[" : "[") + std::to_string(r.frame) + "," + std::to_string(r.size.x) + "," +
              std::to_string(r.size.y) + "]";
    }
    text += "]";
  }
  if (!header_.fixedDt) {
    text += ",\n\"dts\":[";
    for (size_t i = 0; i < dts_.size(); ++i) {
      if (i) text += i % 16 ? "," : ",\n";
      text += Number(dts_[i]);
    }
    text += "]";
  }
  text += "}\n";
  return text;
}

bool InputRecording::Write(std::string& error) const {
  const std::string temp = path_ + ".tmp";
  OutputFile file = OpenOutputFile(temp, error);
  if (!file) return false;
  const std::string text = Text();
  const bool wrote = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  const int writeErrno = errno;
  // Buffered bytes meet a full disk only when flushed, so the close is checked too.
  const bool closed = std::fclose(file.release()) == 0;
  const int closeErrno = errno;
  std::error_code ec;
  if (!wrote || !closed) {
    error = temp + ": cannot write: " + std::strerror(wrote ? closeErrno : writeErrno);
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, path_, ec);
  if (ec) {
    error = path_ + ": cannot replace it with " + temp + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace sky
