// Reading single field values: what each type accepts and the message for what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "support/data_test_types.h"

namespace sky::test {
namespace {

struct AllKinds {
  bool b = false;
  int i = 0;
  float f = 0;
  double d = 0;
  std::string s;
  Vec2 v2{0};
  Vec4 v4{0};
  Color c;
  DataTheme e = DataTheme::Grass;
  DataPlatform::Kind kind = DataPlatform::Kind::Regular;
  DataPlatform::Ring ring = DataPlatform::Ring::First;
  Curve curve;
  std::vector<int> list;
  DataWave wave;
  void Reflect(Fields& fields) {
    fields("b", b);
    fields("i", i);
    fields("f", f);
    fields("d", d);
    fields("s", s);
    fields("v2", v2);
    fields("v4", v4);
    fields("c", c);
    fields("e", e);
    fields("kind", kind);
    fields("ring", ring);
    fields("curve", curve);
    fields("list", list);
    fields("wave", wave);
  }
};

// No objects: every reference is missing.
class ErrorsOnly final : public FieldReader {
 public:
  std::vector<std::pair<std::string, std::string>> errors;
  void Error(const std::string& pointer, std::string message) override {
    errors.emplace_back(pointer, std::move(message));
  }
  bool FindObject(std::string_view, Ref<SceneObject>&, std::string& why) override {
    why = "none";
    return false;
  }
  bool FindComponent(std::string_view, const ComponentRefType&, Component*&,
                     std::string& why) override {
    why = "none";
    return false;
  }
  bool FindTemplate(std::string_view, Ref<SceneObject>&, std::string& why) override {
    why = "none";
    return false;
  }
};

TEST(DataFieldTypes, AcceptsEachWrittenFormAndNamesWhatItRefuses) {
  struct Case {
    std::string json;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {R"({"b": true, "i": -7, "f": 1, "d": 0.25, "s": "x", "e": "Desert"})", ""},
      {R"({"v2": [1, 2], "v4": [1, 2, 3, 4], "list": [1, 2], "wave": {"count": 3}})", ""},
      {R"({"c": "#00ff00"})", ""},
      {R"({"c": "#00FF0080"})", ""},
      {R"({"c": [0, 1, 0]})", ""},
      {R"({"c": [0, 1, 0, 0.5]})", ""},
      {R"({"b": 1})", "/b: expected true or false, found 1"},
      {R"({"i": 1.5})", "/i: expected an integer, found 1.5"},
      {R"({"i": 3000000000})", "/i: expected an integer that fits in 32 bits, found 3000000000"},
      {R"({"f": 1e300})", "/f: expected a number, found 1e+300"},
      {R"({"s": null})", "/s: expected a string, found null"},
      {R"({"v2": [1, 2, 3]})", "/v2: expected [x, y], found [1,2,3]"},
      {R"({"c": "#GG0000"})", "/c: expected a colour"},
      {R"({"c": [1, 1]})", "/c: expected a colour"},
      {R"({"e": 1, "kind": "Boss", "ring": 2})", ""},
      {R"({"ring": 3})", ""},  // open: a number past the names is a value the code may ignore
      {R"({"ring": -1})", ""},
      {R"({"e": 3})", "/e: expected a DataTheme (one of: Grass, Desert, Snow, or a number 0..2)"},
      {R"({"e": -1})", "/e: expected a DataTheme"},
      {R"({"e": 1.0})", "/e: expected a DataTheme"},
      {R"({"kind": "Large"})",
       "/kind: expected a DataPlatform.Kind (one of: Regular, Boss, or a number 0..1), found"},
      {R"({"ring": 3000000000})",
       "/ring: expected a DataPlatform.Ring (one of: First, Second, "
       "Third, or any 32-bit integer), found 3000000000"},
      {R"({"curve": [[0, 0], [0.5, 1], [0.5, 2], [1, 0]]})", ""},
      {R"({"curve": [[0, 0], [1, 1], [0.5, 2]]})",
       "/curve/2: keys must be in order of t: [0.5,2] comes after [1,1]"},
      {R"({"curve": [[0, 0], [1, "one"]]})",
       "/curve/1: expected a key [t, value] of two numbers, found [1,\"one\"]"},
      {R"({"curve": [[0, 0, 1]]})", "/curve/0: expected a key [t, value]"},
      {R"({"curve": []})", "/curve: expected a curve [[t, value], ...] with at least one key"},
      {R"({"curve": 1})", "/curve: expected a curve"},
      {R"({"list": {"a": 1}})", "/list: expected an array (list of integer), found an object"},
      {R"({"wave": {"spawnPoint": "Nowhere"}})", "/wave/spawnPoint: none"},
      {R"({"wave": 3})", "/wave: expected an object with the fields of DataWave, found 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    AllKinds value;
    ErrorsOnly reader;
    const bool ok = ReadFields([&](Fields& f) { value.Reflect(f); }, "AllKinds",
                               nlohmann::json::parse(c.json), reader, "");
    EXPECT_EQ(ok, c.error.empty());
    if (c.error.empty()) {
      EXPECT_TRUE(reader.errors.empty()) << reader.errors[0].second;
      continue;
    }
    ASSERT_EQ(reader.errors.size(), 1u);
    const std::string text = reader.errors[0].first + ": " + reader.errors[0].second;
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
  }
}

TEST(DataFieldTypes, WrittenValuesReadBackEqual) {
  AllKinds original;
  original.b = true;
  original.i = -3;
  original.f = 0.5f;
  original.s = "é/~";
  original.v4 = {1, 2, 3, 4};
  original.c = {0.25f, 0.5f, 1, 0.75f};
  original.e = DataTheme::Snow;
  original.kind = DataPlatform::Kind::Boss;
  original.ring = static_cast<DataPlatform::Ring>(7);
  original.curve.keys = {{0, 1}, {0.25f, -2}, {1, 3}};
  original.list = {4, 5};
  original.wave.count = 9;
  const nlohmann::json written = WriteFields([&](Fields& f) { original.Reflect(f); });
  AllKinds copy;
  ErrorsOnly reader;
  ASSERT_TRUE(ReadFields([&](Fields& f) { copy.Reflect(f); }, "AllKinds", written, reader, ""));
  EXPECT_EQ(copy.b, original.b);
  EXPECT_EQ(copy.i, original.i);
  EXPECT_EQ(copy.f, original.f);
  EXPECT_EQ(copy.s, original.s);
  EXPECT_EQ(copy.v4, original.v4);
  EXPECT_EQ(copy.c, original.c);
  EXPECT_EQ(copy.e, original.e);
  EXPECT_EQ(copy.kind, original.kind);
  EXPECT_EQ(copy.ring, original.ring);
  EXPECT_EQ(copy.curve, original.curve);
  EXPECT_EQ(copy.list, original.list);
  EXPECT_EQ(copy.wave.count, 9);
  EXPECT_EQ(written["e"], "Snow");
  EXPECT_EQ(written["kind"], "Boss");
  EXPECT_EQ(written["ring"], 7);  // no name: written as the number it is
}

TEST(DataCurve, LinearBetweenKeysAndFlatOutside) {
  const Curve straight;
  const Curve hill{{{0, 0}, {0.5f, 1}, {1, 0}}};
  const Curve step{{{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}};
  const Curve single{{{2, 5}}};
  struct Case {
    const Curve& curve;
    float t, value;
  };
  const Case cases[] = {
      {straight, 0.25f, 0.25f}, {straight, -1, 0},   {straight, 2, 1}, {hill, 0.25f, 0.5f},
      {hill, 0.5f, 1},          {hill, 0.75f, 0.5f}, {hill, 1.5f, 0},  {step, 0.49f, 0},
      {step, 0.5f, 1},          {step, 0.75f, 1},    {single, -3, 5},  {single, 9, 5},
      {hill, std::nanf(""), 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.curve.Evaluate(c.t), c.value) << "t=" << c.t;
}

}  // namespace
}  // namespace sky::test
