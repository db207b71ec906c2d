// The JSON reader every file goes through: hostile text and hostile files end in one short
// message with its place, never in an exception, a hang or a deep recursion.
#include "engine/services/json_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace sky {
namespace {

using nlohmann::json;

std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') +
         std::string(static_cast<size_t>(depth), ']');
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(JsonText, BadTextIsOneShortMessageWithItsPlace) {
  struct Case {
    const char* what;
    std::string text;
    std::string pointer;  // of the value at fault; empty for syntax errors
    std::string message;  // a part of the message
    bool malformed;
    int maxDepth = 64;
  };
  const Case cases[] = {
      {"number too large for a double", "{\"a\": [1, 1e400]}", "",
       "number overflow parsing '1e400' at line 1, column 15", true},
      {"negative number too large", "\n  -1e999", "", "at line 2, column 8", true},
      {"syntax error names line and column", "{\"a\": \n  }", "", "parse error at line 2, column 3",
       true},
      {"trailing text", "[1] [2]", "", "parse error at line 1, column 5", true},
      {"empty text", "", "", "parse error", true},
      {"duplicate key names the key where it repeats",
       R"({"objects": [{"name": "A", "x": 1, "name": "B"}]})", "/objects/0/name",
       "duplicate key \"name\"", false},
      {"duplicate key at the root", R"({"a": 1, "b": {}, "a": 2})", "/a", "duplicate key \"a\"",
       false},
      {"a key needing escapes in the pointer", R"({"x": {"a/b~": 1, "a/b~": 2}})", "/x/a~1b~0",
       "duplicate key", false},
      {"nesting far past the limit stops at the limit", Nested(100000), Repeated("/0", 64),
       "nested deeper than 64 levels", false},
      {"deep objects name their keys", std::string(R"({"a": {"b": {"c": [{"d": [[]]}]}}})"),
       "/a/b/c/0/d/0", "nested deeper than 6 levels", false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json out = json::array({1});
    JsonError error;
    EXPECT_FALSE(ParseJson(c.text, out, error, {JsonLimits::kDataFileBytes, c.maxDepth}));
    EXPECT_TRUE(out.is_null());
    EXPECT_EQ(error.pointer, c.pointer);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    EXPECT_EQ(error.malformed, c.malformed);
    EXPECT_LE(error.message.size(), 200u) << error.message;
  }
}

TEST(JsonText, MessagesStayShortWhateverTheText) {
  const std::string longKey(100000, 'k');
  const std::string cases[] = {
      "{\"" + longKey + "\": 1, \"" + longKey + "\": 2}",
      "[" + std::string(100000, '1') + "]",           // a number literal overflowing
      "[\"" + std::string(100000, 'x') + "\" nope]",  // a syntax error after a long token
  };
  for (const std::string& text : cases) {
    json out;
    std::string error;
    EXPECT_FALSE(ParseJson(text, out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_LE(error.size(), 400u) << error.substr(0, 400);
  }
}

TEST(JsonText, SoundTextParsesWholeUpToTheLimits) {
  json out;
  JsonError error;
  ASSERT_TRUE(
      ParseJson(R"({"a": [1, -2, 2.5, "x", null, true, {"b": {}}], "c": {"a": 1}})", out, error))
      << error.ToString();
  EXPECT_EQ(out, json::parse(R"({"a": [1, -2, 2.5, "x", null, true, {"b": {}}], "c": {"a": 1}})"));
  // The same key in different objects is no duplicate.
  EXPECT_EQ(out["c"]["a"], 1);

  const JsonLimits limits{16, 3};
  EXPECT_TRUE(ParseJson("[[[1]]]", out, error, limits)) << error.ToString();
  EXPECT_FALSE(ParseJson("[[[[1]]]]", out, error, limits));
  EXPECT_TRUE(ParseJson("\"0123456789abcd\"", out, error, limits)) << error.ToString();
  EXPECT_FALSE(ParseJson("\"0123456789abcde\"", out, error, limits));
  EXPECT_NE(error.message.find("too large"), std::string::npos) << error.message;
}

TEST(JsonText, OnlyRegularFilesWithinTheLimitAreRead) {
  testing_support::TempDir dir("skydrop-json");
  std::ofstream(dir / "good.json") << R"({"a": 1})";
  std::ofstream(dir / "big.json") << "[" << std::string(2000, ' ') << "]";
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("loop.json", dir / "loop.json");
  struct Case {
    std::filesystem::path path;
    std::string message;
  };
  const Case cases[] = {
      {dir / "fifo.json", "cannot read a FIFO"},
      {"/dev/zero", "cannot read a character device"},
      {dir.Path(), "cannot read a directory"},
      {dir / "missing.json", "cannot open: No such file or directory"},
      {dir / "loop.json", "cannot open: Too many levels of symbolic links"},
      {dir / std::string(300, 'n'), "cannot open: File name too long"},
      {dir / "big.json", "file too large: 2002 bytes (the limit is 1000)"},
      // Reported as empty, yet thousands of bytes long: reading stops past the limit.
      {"/proc/cpuinfo", "file too large: over the limit of 1000 bytes"},
  };
  const JsonLimits limits{1000, 8};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string().substr(0, 80));
    json out;
    std::string error;
    EXPECT_FALSE(ReadJsonFile(c.path, out, error, limits));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  json out;
  std::string error;
  EXPECT_TRUE(ReadJsonFile(dir / "good.json", out, error, limits)) << error;
  EXPECT_EQ(out, json::parse(R"({"a": 1})"));
}

TEST(JsonText, AnUnreadableFileIsAnError) {
  testing_support::TempDir dir("skydrop-json");
  std::ofstream(dir / "locked.json") << "{}";
  std::filesystem::permissions(dir / "locked.json", std::filesystem::perms::none);
  std::string error;
  const int failed = testing_support::RunUnprivileged([&] {
    json out;
    if (ReadJsonFile(dir / "locked.json", out, error)) return 1;
    return error == "cannot open: Permission denied" ? 0 : 2;
  });
  EXPECT_EQ(failed, 0) << error;
}

}  // namespace
}  // namespace sky
