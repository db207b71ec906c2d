#include "engine/devtools/json_span.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace sky {

namespace {

constexpr int kMaxDepth = 256;

class SpanParser {
 public:
  explicit SpanParser(std::string_view text) : text_(text) {}

  bool Value(JsonSpan& out, int depth) {
    Skip();
    if (pos_ >= text_.size()) return Fail("unexpected end");
    if (depth > kMaxDepth) return Fail("nested too deeply");
    out.begin = pos_;
    const char c = text_[pos_];
    if (c == '{') {
      out.kind = JsonSpan::Kind::Object;
      ++pos_;
      Skip();
      if (Peek('}')) return Close(out);
      for (;;) {
        Skip();
        const size_t keyBegin = pos_;
        if (!Peek('"') || !String()) return Fail("expected a key");
        std::string key;
        try {
          key = nlohmann::json::parse(text_.substr(keyBegin, pos_ - keyBegin)).get<std::string>();
        } catch (const nlohmann::json::exception&) {
          return Fail("bad key");
        }
        Skip();
        if (!Peek(':')) return Fail("expected ':'");
        ++pos_;
        JsonSpan member;
        if (!Value(member, depth + 1)) return false;
        out.keys.push_back(std::move(key));
        out.items.push_back(std::move(member));
        Skip();
        if (Peek('}')) return Close(out);
        if (!Peek(',')) return Fail("expected ',' or '}'");
        ++pos_;
      }
    }
    if (c == '[') {
      out.kind = JsonSpan::Kind::Array;
      ++pos_;
      Skip();
      if (Peek(']')) return Close(out);
      for (;;) {
        JsonSpan item;
        if (!Value(item, depth + 1)) return false;
        out.items.push_back(std::move(item));
        Skip();
        if (Peek(']')) return Close(out);
        if (!Peek(',')) return Fail("expected ',' or ']'");
        ++pos_;
      }
    }
    out.kind = JsonSpan::Kind::Scalar;
    if (c == '"') {
      if (!String()) return Fail("unterminated string");
    } else {
      while (pos_ < text_.size() && !IsDelimiter(text_[pos_])) ++pos_;
      if (pos_ == out.begin) return Fail("expected a value");
    }
    out.end = pos_;
    return true;
  }

  void Skip() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t'))
      ++pos_;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  std::string error;

 private:
  static bool IsDelimiter(char c) {
    return c == ',' || c == ']' || c == '}' || c == ' ' || c == '\n' || c == '\r' || c == '\t' ||
           c == ':';
  }
  bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  bool Close(JsonSpan& out) {
    ++pos_;
    out.end = pos_;
    return true;
  }
  // At an opening quote: moves past the closing one.
  bool String() {
    ++pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '\\') {
        ++pos_;
      } else if (c == '"') {
        return true;
      }
    }
    return false;
  }
  bool Fail(const char* what) {
    error = std::string(what) + " at offset " + std::to_string(pos_);
    return false;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// Whole numbers read from floats are written as scene files write them: 20, not 20.0.
nlohmann::json Plain(const nlohmann::json& value) {
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
      return static_cast<long long>(d);
    return value;
  }
  if (!value.is_structured()) return value;
  nlohmann::json out = value;
  for (auto& item : out) item = Plain(item);
  return out;
}

void Inline(const nlohmann::json& value, std::string& out) {
  if (value.is_array()) {
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (i) out += ", ";
      Inline(value[i], out);
    }
    out += ']';
  } else if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      if (!first) out += ", ";
      first = false;
      out += nlohmann::json(key).dump() + ": ";
      Inline(item, out);
    }
    out += '}';
  } else {
    out += value.dump();
  }
}

}  // namespace

const JsonSpan* JsonSpan::Member(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

bool JsonSpan::Parse(std::string_view text, JsonSpan& out, std::string& error) {
  // The full parser decides what is valid JSON; the span pass only locates values.
  if (!nlohmann::json::accept(text)) {
    error = "not valid JSON";
    return false;
  }
  SpanParser parser(text);
  out = {};
  if (!parser.Value(out, 0)) {
    error = parser.error;
    return false;
  }
  parser.Skip();
  if (!parser.AtEnd()) {
    error = "text after the value";
    return false;
  }
  return true;
}

std::string FormatJsonLike(const nlohmann::json& given, std::string_view old, size_t indent) {
  const nlohmann::json value = Plain(given);
  std::string out;
  if (old.find('\n') == std::string_view::npos || !value.is_structured() || value.empty()) {
    Inline(value, out);
    return out;
  }
  const std::string text = value.dump(1);
  const std::string pad(indent, ' ');
  for (const char c : text) {
    out += c;
    if (c == '\n') out += pad;
  }
  return out;
}

size_t LineIndent(std::string_view text, size_t pos) {
  size_t start = text.rfind('\n', pos == 0 ? 0 : pos - 1);
  start = start == std::string_view::npos ? 0 : start + 1;
  size_t n = 0;
  while (start + n < text.size() && text[start + n] == ' ') ++n;
  return n;
}

}  // namespace sky
