#include "engine/services/json_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/services/file_kind.h"

namespace sky {

using nlohmann::json;

namespace {

constexpr size_t kMaxMessageChars = 160;
constexpr size_t kMaxPointerChars = 200;

// The library's messages start with a tag like "[json.exception.parse_error.101] ".
std::string WithoutTag(const char* what) {
  std::string text = what;
  if (!text.empty() && text[0] == '[') {
    if (const size_t tagEnd = text.find("] "); tagEnd != std::string::npos)
      text.erase(0, tagEnd + 2);
  }
  return text;
}

// "line 3, column 7" of the byte at `offset`, counting as the library does.
std::string LineAndColumn(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart);
}

// Builds the document the way the library's own DOM parser does, with the checks it lacks: depth
// is counted as containers open, before anything recurses, and each key is inserted once.
class CheckedBuilder {
 public:
  CheckedBuilder(json& root, int maxDepth, std::string_view text)
      : root_(root), maxDepth_(maxDepth), text_(text) {}

  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(json::number_integer_t value) { return Add(value); }
  bool number_unsigned(json::number_unsigned_t value) { return Add(value); }
  bool number_float(json::number_float_t value, const json::string_t&) { return Add(value); }
  bool string(json::string_t& value) { return Add(std::move(value)); }
  bool binary(json::binary_t&) { return Fail({}, "binary values are not JSON"); }

  bool start_object(size_t) { return Open(json::value_t::object); }
  bool start_array(size_t) { return Open(json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(json::string_t& key) {
    auto& members = stack_.back().value->get_ref<json::object_t&>();
    auto [it, inserted] = members.try_emplace(std::move(key), nullptr);
    if (!inserted) {
      // `key` was not moved from when nothing was inserted.
      return Fail(PointerTo(stack_.size()) + Token(ShortText(it->first)),
                  "duplicate key " + json(ShortText(it->first)).dump() +
                      " (a key may appear once in an object)");
    }
    stack_.back().key = &it->first;
    slot_ = &it->second;
    return true;
  }

  bool parse_error(size_t position, const std::string&, const json::exception& e) {
    error_.byte = position;
    error_.malformed = true;
    const std::string what = WithoutTag(e.what());
    // Syntax errors carry their line and column; others (a number too large for a double) do not.
    if (dynamic_cast<const json::parse_error*>(&e)) {
      error_.message = ShortText(what, kMaxMessageChars);
    } else {
      error_.message = ShortText(what, kMaxMessageChars) + " at " + LineAndColumn(text_, position);
    }
    failed_ = true;
    return false;
  }

  bool Failed() const { return failed_; }
  JsonError& Error() { return error_; }

 private:
  struct Level {
    json* value;
    const std::string* key = nullptr;  // the member being read, when `value` is an object
  };

  static std::string Token(std::string_view key) {
    std::string token;
    AppendPointerToken(token, key);
    return token;
  }

  // The pointer of the value stack_[levels - 1], or of the root when levels is 0.
  std::string PointerTo(size_t levels) const {
    std::string pointer;
    for (size_t i = 1; i < levels && pointer.size() <= kMaxPointerChars; ++i) {
      const Level& parent = stack_[i - 1];
      if (parent.value->is_array()) {
        pointer += '/' + std::to_string(parent.value->size() - 1);
      } else {
        AppendPointerToken(pointer, parent.key ? ShortText(*parent.key) : "");
      }
    }
    return pointer;
  }

  // Where the next value goes: appended to the array being read, or the slot its key made.
  json* Place(json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& container = *stack_.back().value;
    if (container.is_array()) {
      auto& items = container.get_ref<json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }

  bool Add(json&& value) {
    Place(std::move(value));
    return true;
  }

  bool Open(json::value_t type) {
    if (static_cast<int>(stack_.size()) >= maxDepth_) {
      return Fail(PointerTo(stack_.size()) + NextToken(),
                  "nested deeper than " + std::to_string(maxDepth_) + " levels");
    }
    stack_.push_back({Place(json(type))});
    return true;
  }

  // The token of the value about to be placed in the innermost container.
  std::string NextToken() const {
    if (stack_.empty()) return "";
    const Level& top = stack_.back();
    if (top.value->is_array()) return '/' + std::to_string(top.value->size());
    return Token(top.key ? ShortText(*top.key) : "");
  }

  bool Close() {
    stack_.pop_back();
    return true;
  }

  bool Fail(std::string pointer, std::string message) {
    error_.pointer = ShortText(pointer, kMaxPointerChars);
    error_.message = std::move(message);
    failed_ = true;
    return false;
  }

  json& root_;
  const int maxDepth_;
  std::vector<Level> stack_;
  json* slot_ = nullptr;
  const std::string_view text_;
  JsonError error_;
  bool failed_ = false;
};

std::string TooLarge(const char* what, uintmax_t size, size_t limit) {
  return std::string(what) + " too large: " + std::to_string(size) + " bytes (the limit is " +
         std::to_string(limit) + ")";
}

// The whole file, or false with `error` set. Reads at most limit + 1 bytes.
bool ReadRegularFile(const std::filesystem::path& path, size_t limit, std::string& text,
                     std::string& error) {
  struct stat entry {};
  if (::stat(path.c_str(), &entry) != 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(entry.st_mode)) {
    error =
        std::string("cannot read ") + FileKindName(entry.st_mode) + ": only regular files are read";
    return false;
  }
  const auto size = static_cast<uintmax_t>(entry.st_size);
  if (size > limit) {
    error = TooLarge("file", size, limit);
    return false;
  }
  // Non-blocking, so a file swapped for a FIFO since the check cannot hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = "cannot read: only regular files are read";
    return false;
  }
  text.clear();
  text.resize(std::min<size_t>(static_cast<size_t>(size), limit) + 1);
  size_t used = 0;
  while (true) {
    if (used == text.size()) {
      if (used > limit) break;
      text.resize(std::min(limit + 1, std::max<size_t>(used * 2, 4096)));
    }
    const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int readErrno = errno;
      ::close(fd);
      error = std::string("cannot read: ") + std::strerror(readErrno);
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  if (used > limit) {
    error = "file too large: over the limit of " + std::to_string(limit) + " bytes";
    return false;
  }
  text.resize(used);
  return true;
}

}  // namespace

std::string JsonError::ToString() const {
  return pointer.empty() ? message : pointer + ": " + message;
}

void AppendPointerToken(std::string& pointer, std::string_view token) {
  pointer += '/';
  for (char c : token) {
    if (c == '~') {
      pointer += "~0";
    } else if (c == '/') {
      pointer += "~1";
    } else {
      pointer += c;
    }
  }
}

std::string ShortText(std::string_view text, size_t maxChars) {
  if (text.size() <= maxChars) return std::string(text);
  size_t cut = maxChars;
  // Back up over UTF-8 continuation bytes so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

bool ParseJson(std::string_view text, json& out, JsonError& error, const JsonLimits& limits) {
  out = nullptr;
  error = {};
  if (text.size() > limits.maxBytes) {
    error.message = TooLarge("text", text.size(), limits.maxBytes);
    return false;
  }
  json value;
  CheckedBuilder builder(value, limits.maxDepth, text);
  bool ok = false;
  try {
    ok = json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const json::exception& e) {
    error.message = ShortText(WithoutTag(e.what()), kMaxMessageChars);
    error.malformed = true;
    return false;
  }
  if (!ok || builder.Failed()) {
    error = std::move(builder.Error());
    if (error.message.empty()) {
      error.message = "malformed JSON";
      error.malformed = true;
    }
    return false;
  }
  out = std::move(value);
  return true;
}

bool ParseJson(std::string_view text, json& out, std::string& error, const JsonLimits& limits) {
  JsonError e;
  if (ParseJson(text, out, e, limits)) return true;
  error = e.ToString();
  return false;
}

bool IsValidJson(std::string_view text, const JsonLimits& limits) {
  json ignored;
  JsonError error;
  return ParseJson(text, ignored, error, limits);
}

bool ReadJsonFile(const std::filesystem::path& path, json& out, JsonError& error,
                  const JsonLimits& limits) {
  out = nullptr;
  error = {};
  std::string text;
  if (!ReadRegularFile(path, limits.maxBytes, text, error.message)) return false;
  return ParseJson(text, out, error, limits);
}

bool ReadJsonFile(const std::filesystem::path& path, json& out, std::string& error,
                  const JsonLimits& limits) {
  JsonError e;
  if (ReadJsonFile(path, out, e, limits)) return true;
  error = e.ToString();
  return false;
}

}  // namespace sky
