// The one way the program reads JSON from outside: data files, input scripts, stored payloads.
// Whatever the text holds, reading ends in a value or in one short message, never in an
// exception or unbounded work: files are size-limited and read only when they are regular files,
// nesting is limited while parsing, a key repeated within an object is an error, and messages
// show at most a short piece of the offending text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace sky {

struct JsonLimits {
  // The shipped data files are under 100 KB and 15 levels deep. A scene tree may hold objects
  // 128 deep (two JSON levels each, plus field values), which the loader reports itself.
  static constexpr size_t kDataFileBytes = 4u << 20;
  static constexpr int kDataDepth = 512;

  size_t maxBytes = kDataFileBytes;
  int maxDepth = kDataDepth;  // an array or object at level maxDepth + 1 is refused
};

struct JsonError {
  std::string pointer;     // the JSON pointer of the value at fault; empty for the text as a whole
  std::string message;     // e.g. "parse error at line 2, column 12: ..." or "duplicate key \"x\""
  size_t byte = 0;         // offset into the text where parsing stopped, when it is known
  bool malformed = false;  // the text is not JSON at all (syntax, or a number out of range)

  // "pointer: message", or just the message when there is no pointer.
  std::string ToString() const;
};

// Parses one JSON document. On failure `out` is left null and `error` says what and where.
bool ParseJson(std::string_view text, nlohmann::json& out, JsonError& error,
               const JsonLimits& limits = {});
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error,
               const JsonLimits& limits = {});

// Whether ParseJson would accept `text`.
bool IsValidJson(std::string_view text, const JsonLimits& limits = {});

// Reads and parses a file. Anything but a regular file (a FIFO, a device, a directory) is refused
// without being opened for reading, as is a file over limits.maxBytes; at most maxBytes + 1
// bytes are read, whatever size the file system reported. Messages do not name the path.
bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out, JsonError& error,
                  const JsonLimits& limits = {});
bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out, std::string& error,
                  const JsonLimits& limits = {});

// Appends "/token" to a JSON pointer, escaping "~" and "/" as the pointer syntax asks.
void AppendPointerToken(std::string& pointer, std::string_view token);

// At most `maxChars` of `text`, cut at a character boundary, with "..." when cut.
std::string ShortText(std::string_view text, size_t maxChars = 40);

}  // namespace sky
