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

// Scripts are flat (an array of flat objects); a few megabytes hold hours of input.
constexpr JsonLimits kScriptLimits{8u << 20, 8};

// A short rendering of the offending value for error messages; containers are only named, so
// nothing here walks into nested data.
std::string Describe(const json& value) {
  if (value.is_object()) return value.empty() ? "{}" : "an object";
  if (value.is_array()) return "an array of " + std::to_string(value.size()) + " items";
  const json shown =
      value.is_string() ? json(ShortText(value.get_ref<const std::string&>())) : value;
  return ShortText(shown.dump(-1, ' ', false, json::error_handler_t::replace), 48);
}

std::string Pointer(size_t index) {
  return JsonPointer("", index);
}

std::string Pointer(size_t index, std::string_view key) {
  return JsonPointer(Pointer(index), key);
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
  if (!root.is_array()) {
    error = "expected an array of events, found " + Describe(root);
    return std::nullopt;
  }

  InputScript script;
  script.entries_.reserve(root.size());
  static constexpr std::array<std::string_view, 4> kKeys = {"frame", "type", "x", "y"};
  for (size_t i = 0; i < root.size(); ++i) {
    const json& item = root[i];
    if (!item.is_object()) {
      error = Pointer(i) + ": expected an object, found " + Describe(item);
      return std::nullopt;
    }
    for (const auto& [key, value] : item.items()) {
      if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
        error =
            Pointer(i, ShortText(key)) + R"(: unknown key (expected "frame", "type", "x", "y"))";
        return std::nullopt;
      }
    }
    for (std::string_view key : kKeys) {
      if (!item.contains(key)) {
        error = Pointer(i) + ": missing \"" + std::string(key) + "\"";
        return std::nullopt;
      }
    }

    Entry entry{};
    const std::optional<int64_t> frame = AsFrame(item["frame"]);
    if (!frame) {
      error = Pointer(i, "frame") + ": expected a non-negative integer, found " +
              Describe(item["frame"]);
      return std::nullopt;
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
      error =
          Pointer(i, "type") + R"(: expected one of "down", "move", "up", found )" + Describe(type);
      return std::nullopt;
    }

    for (int axis = 0; axis < 2; ++axis) {
      const char* key = axis == 0 ? "x" : "y";
      const std::optional<float> coordinate = AsCoordinate(item[key]);
      if (!coordinate) {
        error = Pointer(i, key) + ": expected a number, found " + Describe(item[key]);
        return std::nullopt;
      }
      entry.event.position[axis] = *coordinate;
    }
    script.entries_.push_back(entry);
  }
  std::stable_sort(script.entries_.begin(), script.entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
  return script;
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

void InputScript::FeedFrame(int64_t frame, Input& input) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), frame,
                             [](const Entry& e, int64_t f) { return e.frame < f; });
  for (; it != entries_.end() && it->frame == frame; ++it) input.Feed(it->event);
}

}  // namespace sky
