#include "engine/app/input_script.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/data/json_pointer.h"
#include "engine/services/json_text.h"

namespace sky {
namespace {

using nlohmann::json;

// Scripts are flat (an array of flat objects, or an object holding such arrays); a few
// megabytes hold hours of scripted input, a recording of a long windowed session more.
constexpr JsonLimits kScriptLimits{32u << 20, 8};

// A short rendering of the offending value for error messages; containers are only named, so
// nothing here walks into nested data.
std::string Describe(const json& value) {
  if (value.is_object()) return value.empty() ? "{}" : "an object";
  if (value.is_array()) return "an array of " + std::to_string(value.size()) + " items";
  const json shown =
      value.is_string() ? json(ShortText(value.get_ref<const std::string&>())) : value;
  return ShortText(shown.dump(-1, ' ', false, json::error_handler_t::replace), 48);
}

std::string Pointer(const std::string& base, size_t index) {
  return JsonPointer(base, index);
}

std::string Pointer(const std::string& base, size_t index, std::string_view key) {
  return JsonPointer(Pointer(base, index), key);
}

// Accepts 150 and 150.0; rejects negatives, fractions and anything that is not a number.
std::optional<int64_t> AsFrame(const json& value) {
  if (value.is_number_unsigned()) {
    const uint64_t frame = value.get<uint64_t>();
    if (frame <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return static_cast<int64_t>(frame);
    }
  } else if (value.is_number_integer()) {
    const int64_t frame = value.get<int64_t>();
    if (frame >= 0) return frame;
  } else if (value.is_number_float()) {
    const double frame = value.get<double>();
    if (frame >= 0 && frame < 9.0e18 && std::floor(frame) == frame) {
      return static_cast<int64_t>(frame);
    }
  }
  return std::nullopt;
}

std::optional<float> AsCoordinate(const json& value) {
  if (!value.is_number()) return std::nullopt;
  const float coordinate = static_cast<float>(value.get<double>());
  if (!std::isfinite(coordinate)) return std::nullopt;
  return coordinate;
}

// Syntax errors say at which byte parsing stopped; others name the value, or the file.
std::string ParseFailure(const JsonError& e) {
  if (e.malformed) return "malformed JSON at byte " + std::to_string(e.byte) + ": " + e.message;
  return e.ToString();
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
  json root;
  JsonError parseError;
  if (!ParseJson(text, root, parseError, kScriptLimits)) {
    error = ParseFailure(parseError);
    return std::nullopt;
  }
  return FromJson(root, error);
}

std::optional<InputScript> InputScript::FromJson(const json& root, std::string& error) {
  InputScript script;
  if (root.is_array()) {
    if (!script.ReadEvents(root, "", error)) return std::nullopt;
  } else if (root.is_object()) {
    if (!script.ReadRecorded(root, error)) return std::nullopt;
  } else {
    error = "expected an array of events or a recorded run's object, found " + Describe(root);
    return std::nullopt;
  }
  std::stable_sort(script.entries_.begin(), script.entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
  return script;
}

bool InputScript::ReadRecorded(const json& root, std::string& error) {
  static constexpr std::array<std::string_view, 8> kKeys = {"seed",   "stage",  "size", "fixedDt",
                                                            "frames", "events", "dts",  "sizes"};
  // An object without events is no script of either form.
  if (!root.contains("events")) {
    error = R"(expected an array of events or a recorded run's object with "events", found )" +
            Describe(root);
    return false;
  }
  for (const auto& [key, value] : root.items()) {
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
      error =
          JsonPointer("", ShortText(key)) +
          R"(: unknown key (expected "seed", "stage", "size", "fixedDt", "frames", "events", "dts", "sizes"))";
      return false;
    }
  }
  const json& events = root["events"];
  if (!events.is_array()) {
    error = "/events: expected an array of events, found " + Describe(events);
    return false;
  }
  if (!ReadEvents(events, "/events", error)) return false;

  if (const auto it = root.find("seed"); it != root.end()) {
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<int64_t>() >= 0)) {
      error =
          "/seed: expected a whole number from 0 to 18446744073709551615, found " + Describe(*it);
      return false;
    }
    recorded_.seed = it->get<uint64_t>();
  }
  if (const auto it = root.find("stage"); it != root.end()) {
    const std::optional<int64_t> stage = AsFrame(*it);
    if (!stage || *stage > std::numeric_limits<int>::max()) {
      error = "/stage: expected a build index (a non-negative integer), found " + Describe(*it);
      return false;
    }
    recorded_.stage = static_cast<int>(*stage);
  }
  if (const auto it = root.find("frames"); it != root.end()) {
    const std::optional<int64_t> frames = AsFrame(*it);
    if (!frames) {
      error = "/frames: expected a non-negative integer, found " + Describe(*it);
      return false;
    }
    recorded_.frames = *frames;
  }
  // Pixels of a screen's side, as --size takes them.
  auto side = [](const json& value, int& pixels) {
    const std::optional<int64_t> read = AsFrame(value);
    if (!read || *read < 16 || *read > 8192) return false;
    pixels = static_cast<int>(*read);
    return true;
  };
  if (const auto it = root.find("size"); it != root.end()) {
    glm::ivec2 size{0};
    if (!it->is_array() || it->size() != 2 || !side((*it)[0], size.x) || !side((*it)[1], size.y)) {
      error =
          "/size: expected [width, height], each from 16 to 8192 pixels, found " + Describe(*it);
      return false;
    }
    recorded_.size = size;
  }
  if (const auto it = root.find("sizes"); it != root.end()) {
    if (!it->is_array()) {
      error = "/sizes: expected an array of [frame, width, height], found " + Describe(*it);
      return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
      const json& item = (*it)[i];
      Recorded::Resize resize{0, glm::ivec2(0)};
      const std::optional<int64_t> frame =
          item.is_array() && item.size() == 3 ? AsFrame(item[0]) : std::nullopt;
      const bool rising =
          frame && (recorded_.sizes.empty() || *frame > recorded_.sizes.back().frame);
      if (!rising || !side(item[1], resize.size.x) || !side(item[2], resize.size.y)) {
        error = JsonPointer("/sizes", i) +
                ": expected [frame, width, height], frames rising and sides from 16 to 8192 "
                "pixels, found " +
                Describe(item);
        return false;
      }
      resize.frame = *frame;
      recorded_.sizes.push_back(resize);
    }
  }
  // A frame's time as the app steps it: positive and at most a second.
  auto seconds = [](const json& value) -> std::optional<float> {
    const std::optional<float> dt = AsCoordinate(value);
    if (!dt || !(*dt > 0 && *dt <= 1)) return std::nullopt;
    return dt;
  };
  if (const auto it = root.find("fixedDt"); it != root.end()) {
    recorded_.fixedDt = seconds(*it);
    if (!recorded_.fixedDt) {
      error = "/fixedDt: expected seconds above 0 and at most 1, found " + Describe(*it);
      return false;
    }
  }
  if (const auto it = root.find("dts"); it != root.end()) {
    if (!it->is_array()) {
      error = "/dts: expected an array of each frame's seconds, found " + Describe(*it);
      return false;
    }
    recorded_.dts.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
      const std::optional<float> dt = seconds((*it)[i]);
      if (!dt) {
        error = JsonPointer("/dts", i) + ": expected seconds above 0 and at most 1, found " +
                Describe((*it)[i]);
        return false;
      }
      recorded_.dts.push_back(*dt);
    }
  }
  return true;
}

bool InputScript::ReadEvents(const json& root, const std::string& base, std::string& error) {
  entries_.reserve(entries_.size() + root.size());
  static constexpr std::array<std::string_view, 4> kKeys = {"frame", "type", "x", "y"};
  for (size_t i = 0; i < root.size(); ++i) {
    const json& item = root[i];
    if (!item.is_object()) {
      error = Pointer(base, i) + ": expected an object, found " + Describe(item);
      return false;
    }
    for (const auto& [key, value] : item.items()) {
      if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
        error = Pointer(base, i, ShortText(key)) +
                R"(: unknown key (expected "frame", "type", "x", "y"))";
        return false;
      }
    }
    for (std::string_view key : kKeys) {
      if (!item.contains(key)) {
        error = Pointer(base, i) + ": missing \"" + std::string(key) + "\"";
        return false;
      }
    }

    Entry entry{};
    const std::optional<int64_t> frame = AsFrame(item["frame"]);
    if (!frame) {
      error = Pointer(base, i, "frame") + ": expected a non-negative integer, found " +
              Describe(item["frame"]);
      return false;
    }
    entry.frame = *frame;

    const json& type = item["type"];
    if (type == "down") {
      entry.event.type = PointerEventType::Down;
    } else if (type == "move") {
      entry.event.type = PointerEventType::Move;
    } else if (type == "up") {
      entry.event.type = PointerEventType::Up;
    } else {
      error = Pointer(base, i, "type") + R"(: expected one of "down", "move", "up", found )" +
              Describe(type);
      return false;
    }

    for (int axis = 0; axis < 2; ++axis) {
      const char* key = axis == 0 ? "x" : "y";
      const std::optional<float> coordinate = AsCoordinate(item[key]);
      if (!coordinate) {
        error = Pointer(base, i, key) + ": expected a number, found " + Describe(item[key]);
        return false;
      }
      entry.event.position[axis] = *coordinate;
    }
    entries_.push_back(entry);
  }
  return true;
}

std::optional<InputScript> InputScript::LoadFile(const std::string& path, std::string& error) {
  json root;
  JsonError readError;
  std::optional<InputScript> script;
  if (ReadJsonFile(path, root, readError, kScriptLimits)) {
    script = FromJson(root, error);
  } else {
    error = ParseFailure(readError);
  }
  if (!script) error = path + ": " + error;
  return script;
}

const glm::ivec2* InputScript::SizeFrom(int64_t frame) const {
  const auto& sizes = recorded_.sizes;
  auto it = std::lower_bound(sizes.begin(), sizes.end(), frame,
                             [](const Recorded::Resize& r, int64_t f) { return r.frame < f; });
  return it != sizes.end() && it->frame == frame ? &it->size : nullptr;
}

void InputScript::FeedFrame(int64_t frame, Input& input) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), frame,
                             [](const Entry& e, int64_t f) { return e.frame < f; });
  for (; it != entries_.end() && it->frame == frame; ++it) input.Feed(it->event);
}

}  // namespace sky
