#include "engine/data/field_types.h"

#include <cxxabi.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/data/shortest_decimal.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace sky {

using nlohmann::json;

std::string DescribeJson(const json& value) {
  constexpr size_t kMaxShown = 48;
  if (value.is_object()) return value.empty() ? "{}" : "an object";
  if (value.is_array()) {
    // Only flat arrays are shown whole: dumping nested ones could run as deep as the data.
    const bool flat =
        std::none_of(value.begin(), value.end(), [](const json& v) { return v.is_structured(); });
    if (flat && value.size() <= 8) {
      std::string text = value.dump();
      if (text.size() <= kMaxShown) return text;
    }
    return "an array of " + std::to_string(value.size()) + " items";
  }
  std::string text = value.dump();
  if (text.size() > kMaxShown) text = text.substr(0, kMaxShown) + "...";
  return text;
}

std::string ReadableTypeName(const std::type_info& info) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : info.name();
  // Drop namespaces: messages name types as the data does.
  size_t depth = 0, start = 0;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>' && depth > 0) --depth;
    if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

// ---- visitors ------------------------------------------------------------------------------

namespace {

class JsonFieldReader final : public Fields {
 public:
  JsonFieldReader(const json& data, FieldReader& reader, const std::string& pointer)
      : data_(data), reader_(reader), pointer_(pointer) {}

  std::vector<std::string> listed;
  bool ok = true;

 protected:
  void Field(std::string_view name, const FieldType& type, void* value,
             const Limits& limits) override {
    listed.emplace_back(name);
    auto it = data_.find(name);
    if (it == data_.end()) return;
    if (!ReadField(type, *it, value, limits, reader_, JsonPointer(pointer_, name))) ok = false;
  }

 private:
  const json& data_;
  FieldReader& reader_;
  const std::string& pointer_;
};

class JsonFieldWriter final : public Fields {
 public:
  json out = json::object();

 protected:
  void Field(std::string_view name, const FieldType& type, void* value, const Limits&) override {
    out[std::string(name)] = type.Write(value);
  }
};

class FieldRemapper final : public Fields {
 public:
  explicit FieldRemapper(const RefMap& map) : map_(map) {}

 protected:
  void Field(std::string_view, const FieldType& type, void* value, const Limits&) override {
    type.Remap(value, map_);
  }

 private:
  const RefMap& map_;
};

// Holds every number `value` holds to `limits`, each reported at the JSON it was read from.
bool CheckNumbers(const FieldType& type, const json& data, const void* value, const Limits& limits,
                  FieldReader& reader, const std::string& pointer) {
  auto check = [&](double v, const json& found, const std::string& at, bool integer) {
    if (limits.Admits(v)) return true;
    reader.Error(at, "expected " + limits.Expected(integer) + ", found " + DescribeJson(found));
    return false;
  };
  // A vector or colour written as an array points at the bad component; a hex colour at itself.
  auto components = [&](std::initializer_list<float> values) {
    bool ok = true;
    size_t i = 0;
    for (float v : values) {
      const bool inArray = data.is_array() && i < data.size();
      if (!check(v, inArray ? data[i] : data, inArray ? JsonPointer(pointer, i) : pointer, false))
        ok = false;
      ++i;
    }
    return ok;
  };
  switch (type.Kind()) {
    case FieldKind::Int:
      return check(*static_cast<const int*>(value), data, pointer, true);
    case FieldKind::Float:
      return check(*static_cast<const float*>(value), data, pointer, false);
    case FieldKind::Double:
      return check(*static_cast<const double*>(value), data, pointer, false);
    case FieldKind::Vec2: {
      const Vec2& v = *static_cast<const Vec2*>(value);
      return components({v.x, v.y});
    }
    case FieldKind::Vec3: {
      const Vec3& v = *static_cast<const Vec3*>(value);
      return components({v.x, v.y, v.z});
    }
    case FieldKind::Vec4: {
      const Vec4& v = *static_cast<const Vec4*>(value);
      return components({v.x, v.y, v.z, v.w});
    }
    case FieldKind::Color: {
      const Color& c = *static_cast<const Color*>(value);
      // Three channels written leave alpha at 1, which any colour range admits.
      return components({c.r, c.g, c.b, c.a});
    }
    case FieldKind::List: {
      const auto& list = static_cast<const ListFieldType&>(type);
      void* items = const_cast<void*>(value);
      bool ok = true;
      for (size_t i = 0; i < list.Size(value) && i < data.size(); ++i)
        if (!CheckNumbers(list.element, data[i], list.At(items, i), limits, reader,
                          JsonPointer(pointer, i)))
          ok = false;
      return ok;
    }
    default:
      return true;
  }
}

}  // namespace

bool ReadField(const FieldType& type, const json& data, void* value, const Limits& limits,
               FieldReader& reader, const std::string& pointer) {
  // Before reading: a list is sized from the data, so an over-long one is never allocated.
  if (limits.CapsItems() && data.is_array() && data.size() > limits.maxItems) {
    reader.Error(JsonPointer(pointer, limits.maxItems),
                 "expected a list of at most " + std::to_string(limits.maxItems) +
                     " items, found " + std::to_string(data.size()) + " items");
    return false;
  }
  if (!type.Read(data, value, reader, pointer)) return false;
  return !limits.BoundsNumbers() || CheckNumbers(type, data, value, limits, reader, pointer);
}

bool ReadFields(const ReflectFn& reflect, std::string_view owner, const json& data,
                FieldReader& reader, const std::string& pointer,
                const std::vector<std::string_view>& skipKeys) {
  if (!data.is_object()) {
    reader.Error(pointer, "expected an object with the fields of " + std::string(owner) +
                              ", found " + DescribeJson(data));
    return false;
  }
  JsonFieldReader visitor(data, reader, pointer);
  reflect(visitor);
  bool ok = visitor.ok;
  for (auto it = data.begin(); it != data.end(); ++it) {
    const std::string& key = it.key();
    if (std::find(skipKeys.begin(), skipKeys.end(), key) != skipKeys.end()) continue;
    if (std::find(visitor.listed.begin(), visitor.listed.end(), key) != visitor.listed.end())
      continue;
    std::string known;
    for (const std::string& n : visitor.listed) known += (known.empty() ? "" : ", ") + n;
    reader.Error(JsonPointer(pointer, key),
                 "unknown field \"" + key + "\" of " + std::string(owner) + " (expected one of: " +
                     (known.empty() ? "none, it has no fields" : known) + ")");
    ok = false;
  }
  return ok;
}

json WriteFields(const ReflectFn& reflect) {
  JsonFieldWriter visitor;
  reflect(visitor);
  return std::move(visitor.out);
}

void RemapFields(const ReflectFn& reflect, const RefMap& map) {
  FieldRemapper visitor(map);
  reflect(visitor);
}

// ---- plain values --------------------------------------------------------------------------

namespace {

template <class T, FieldKind K>
struct PlainType : FieldType {
  FieldKind Kind() const override { return K; }
  void Copy(const void* from, void* to) const override {
    *static_cast<T*>(to) = *static_cast<const T*>(from);
  }
  bool Fail(FieldReader& reader, const std::string& pointer, const std::string& expected,
            const json& found) const {
    reader.Error(pointer, "expected " + expected + ", found " + DescribeJson(found));
    return false;
  }
};

struct BoolType final : PlainType<bool, FieldKind::Bool> {
  std::string Name() const override { return "boolean"; }
  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    if (!data.is_boolean()) return Fail(reader, pointer, "true or false", data);
    *static_cast<bool*>(value) = data.get<bool>();
    return true;
  }
  json Write(const void* value) const override { return *static_cast<const bool*>(value); }
};

struct IntType final : PlainType<int, FieldKind::Int> {
  std::string Name() const override { return "integer"; }
  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    if (data.is_number_unsigned()) {
      if (data.get<uint64_t>() > static_cast<uint64_t>(INT_MAX))
        return Fail(reader, pointer, "an integer that fits in 32 bits", data);
    } else if (data.is_number_integer()) {
      const int64_t v = data.get<int64_t>();
      if (v < INT_MIN || v > INT_MAX)
        return Fail(reader, pointer, "an integer that fits in 32 bits", data);
    } else {
      return Fail(reader, pointer, "an integer", data);
    }
    *static_cast<int*>(value) = static_cast<int>(data.get<int64_t>());
    return true;
  }
  json Write(const void* value) const override { return *static_cast<const int*>(value); }
};

bool ReadNumber(const json& data, double limit, double& out) {
  if (!data.is_number()) return false;
  out = data.get<double>();
  return out >= -limit && out <= limit;
}

// A float as the shortest decimal that reads back as the same float: 3.2f is written 3.2, not
// the 3.200000047683716 its double would print.
json FloatJson(float f) {
  return ShortestDecimal(f);
}

struct FloatType final : PlainType<float, FieldKind::Float> {
  std::string Name() const override { return "number"; }
  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    double v = 0;
    if (!ReadNumber(data, FLT_MAX, v)) return Fail(reader, pointer, "a number", data);
    *static_cast<float*>(value) = static_cast<float>(v);
    return true;
  }
  json Write(const void* value) const override {
    return FloatJson(*static_cast<const float*>(value));
  }
};

struct DoubleType final : PlainType<double, FieldKind::Double> {
  std::string Name() const override { return "number"; }
  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    double v = 0;
    if (!ReadNumber(data, DBL_MAX, v)) return Fail(reader, pointer, "a number", data);
    *static_cast<double*>(value) = v;
    return true;
  }
  json Write(const void* value) const override { return *static_cast<const double*>(value); }
};

struct StringType final : PlainType<std::string, FieldKind::String> {
  std::string Name() const override { return "string"; }
  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    if (!data.is_string()) return Fail(reader, pointer, "a string", data);
    *static_cast<std::string*>(value) = data.get<std::string>();
    return true;
  }
  json Write(const void* value) const override { return *static_cast<const std::string*>(value); }
};

// Reads an array of exactly `n` numbers that fit in a float.
bool ReadFloats(const json& data, size_t n, float* out) {
  if (!data.is_array() || data.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    double v = 0;
    if (!ReadNumber(data[i], FLT_MAX, v)) return false;
    out[i] = static_cast<float>(v);
  }
  return true;
}

template <class V, FieldKind K>
struct VectorType final : PlainType<V, K> {
  static constexpr size_t kSize = sizeof(V) / sizeof(float);
  std::string Name() const override { return "Vec" + std::to_string(kSize); }
  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    static const char* const kShapes[] = {"", "", "[x, y]", "[x, y, z]", "[x, y, z, w]"};
    float v[kSize];
    if (!ReadFloats(data, kSize, v)) return this->Fail(reader, pointer, kShapes[kSize], data);
    V& out = *static_cast<V*>(value);
    for (size_t i = 0; i < kSize; ++i) out[static_cast<int>(i)] = v[i];
    return true;
  }
  json Write(const void* value) const override {
    const V& v = *static_cast<const V*>(value);
    json out = json::array();
    for (size_t i = 0; i < kSize; ++i) out.push_back(FloatJson(v[static_cast<int>(i)]));
    return out;
  }
};

struct QuatType final : PlainType<Quat, FieldKind::Quat> {
  std::string Name() const override { return "rotation"; }
  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    float v[3];
    if (!ReadFloats(data, 3, v))
      return Fail(reader, pointer, "Euler angles in degrees [x, y, z]", data);
    *static_cast<Quat*>(value) = QuatFromEuler(Vec3(v[0], v[1], v[2]));
    return true;
  }
  json Write(const void* value) const override {
    const Vec3 e = EulerFromQuat(*static_cast<const Quat*>(value));
    return json::array({FloatJson(e.x), FloatJson(e.y), FloatJson(e.z)});
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexColor(const std::string& text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

struct ColorType final : PlainType<Color, FieldKind::Color> {
  std::string Name() const override { return "colour"; }
  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    Color c;
    float v[4] = {1, 1, 1, 1};
    bool ok = false;
    if (data.is_string()) {
      ok = ParseHexColor(data.get<std::string>(), c);
    } else if (data.is_array() && (data.size() == 3 || data.size() == 4)) {
      ok = ReadFloats(data, data.size(), v);
      c = {v[0], v[1], v[2], v[3]};
    }
    if (!ok)
      return Fail(reader, pointer, "a colour [r, g, b], [r, g, b, a] or \"#RRGGBB[AA]\"", data);
    *static_cast<Color*>(value) = c;
    return true;
  }
  json Write(const void* value) const override {
    const Color& c = *static_cast<const Color*>(value);
    return json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
  }
};

struct ObjectRefType final : PlainType<Ref<SceneObject>, FieldKind::ObjectRef> {
  std::string Name() const override { return "Ref<SceneObject>"; }
  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    auto& ref = *static_cast<Ref<SceneObject>*>(value);
    if (data.is_null()) {
      ref.Reset();
      return true;
    }
    if (!data.is_string() || data.get_ref<const std::string&>().empty())
      return Fail(reader, pointer, "the path of an object (\"Level/Marker\") or null", data);
    Ref<SceneObject> found;
    std::string why;
    if (!reader.FindObject(data.get_ref<const std::string&>(), found, why)) {
      reader.Error(pointer, why);
      return false;
    }
    ref = found;
    return true;
  }
  json Write(const void* value) const override {
    SceneObject* o = static_cast<const Ref<SceneObject>*>(value)->Get();
    return o ? json(o->Path()) : json(nullptr);
  }
  void Remap(void* value, const RefMap& map) const override {
    auto& ref = *static_cast<Ref<SceneObject>*>(value);
    auto it = map.objects.find(ref.Get());
    if (it != map.objects.end()) ref = it->second;
  }
};

struct CurveType final : PlainType<Curve, FieldKind::Curve> {
  std::string Name() const override { return "curve"; }
  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    static const std::string kShape = "a curve [[t, value], ...] with at least one key";
    if (!data.is_array() || data.empty()) return Fail(reader, pointer, kShape, data);
    std::vector<CurveKey> keys(data.size());
    bool ok = true;
    for (size_t i = 0; i < data.size(); ++i) {
      float v[2];
      if (!ReadFloats(data[i], 2, v)) {
        ok = Fail(reader, JsonPointer(pointer, i), "a key [t, value] of two numbers", data[i]);
        continue;
      }
      keys[i] = {v[0], v[1]};
      // Evaluate searches the keys in order; out of order they would give a wrong value silently.
      if (i > 0 && ok && keys[i].t < keys[i - 1].t) {
        reader.Error(JsonPointer(pointer, i),
                     "keys must be in order of t: " + DescribeJson(data[i]) + " comes after " +
                         DescribeJson(data[i - 1]));
        ok = false;
      }
    }
    if (ok) static_cast<Curve*>(value)->keys = std::move(keys);
    return ok;
  }
  json Write(const void* value) const override {
    json out = json::array();
    for (const CurveKey& k : static_cast<const Curve*>(value)->keys)
      out.push_back(json::array({FloatJson(k.t), FloatJson(k.value)}));
    return out;
  }
};

struct TemplateRefType final : TemplateFieldType {
  TemplateRef& Value(void* value) const override { return *static_cast<TemplateRef*>(value); }
};

}  // namespace

template <>
const FieldType& FieldTypeOf<bool>() {
  static const BoolType type;
  return type;
}
template <>
const FieldType& FieldTypeOf<int>() {
  static const IntType type;
  return type;
}
template <>
const FieldType& FieldTypeOf<float>() {
  static const FloatType type;
  return type;
}
template <>
const FieldType& FieldTypeOf<double>() {
  static const DoubleType type;
  return type;
}
template <>
const FieldType& FieldTypeOf<std::string>() {
  static const StringType type;
  return type;
}
template <>
const FieldType& FieldTypeOf<Vec2>() {
  static const VectorType<Vec2, FieldKind::Vec2> type;
  return type;
}
template <>
const FieldType& FieldTypeOf<Vec3>() {
  static const VectorType<Vec3, FieldKind::Vec3> type;
  return type;
}
template <>
const FieldType& FieldTypeOf<Vec4>() {
  static const VectorType<Vec4, FieldKind::Vec4> type;
  return type;
}
template <>
const FieldType& FieldTypeOf<Quat>() {
  static const QuatType type;
  return type;
}
template <>
const FieldType& FieldTypeOf<Color>() {
  static const ColorType type;
  return type;
}
template <>
const FieldType& FieldTypeOf<Curve>() {
  static const CurveType type;
  return type;
}
template <>
const FieldType& FieldTypeOf<Ref<SceneObject>>() {
  static const ObjectRefType type;
  return type;
}
template <>
const FieldType& FieldTypeOf<TemplateRef>() {
  static const TemplateRefType type;
  return type;
}

// ---- kinds with a typed part in the header --------------------------------------------------

bool EnumFieldType::Read(const json& data, void* value, FieldReader& reader,
                         const std::string& pointer) const {
  if (data.is_number_integer()) {
    // An unsigned value too large for int64 would wrap into range when read as one.
    const bool fits =
        !data.is_number_unsigned() || data.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
    if (fits && names.Accepts(data.get<int64_t>())) {
      Set(value, static_cast<int>(data.get<int64_t>()));
      return true;
    }
  }
  const int index = data.is_string() ? names.Find(data.get_ref<const std::string&>()) : -1;
  if (index < 0) {
    const std::string numbers =
        names.Open() ? "any 32-bit integer"
                     : "a number 0.." + std::to_string(static_cast<int>(names.Names().size()) - 1);
    reader.Error(pointer, "expected a " + names.TypeName() + " (one of: " + names.Joined() +
                              ", or " + numbers + "), found " + DescribeJson(data));
    return false;
  }
  Set(value, index);
  return true;
}

json EnumFieldType::Write(const void* value) const {
  const std::string_view name = names.Name(Get(value));
  return name.empty() ? json(Get(value)) : json(std::string(name));
}

std::string TemplateFieldType::Name() const {
  const ComponentRefType* root = RootType();
  return root ? "template with a " + root->TargetName() : "template";
}

bool TemplateFieldType::Read(const json& data, void* value, FieldReader& reader,
                             const std::string& pointer) const {
  TemplateRef& ref = Value(value);
  if (data.is_null()) {
    ref = {};
    return true;
  }
  if (!data.is_string() || data.get_ref<const std::string&>().empty()) {
    reader.Error(pointer,
                 "expected a " + Name() + " (its name) or null, found " + DescribeJson(data));
    return false;
  }
  const std::string& name = data.get_ref<const std::string&>();
  Ref<SceneObject> prototype;
  std::string why;
  const ComponentRefType* root = RootType();
  if (!(root ? reader.FindTemplateWith(name, *root, prototype, why)
             : reader.FindTemplate(name, prototype, why))) {
    reader.Error(pointer, why);
    return false;
  }
  ref.name = name;
  ref.prototype = prototype;
  return true;
}

json TemplateFieldType::Write(const void* value) const {
  const TemplateRef& ref = Value(value);
  return ref.name.empty() ? json(nullptr) : json(ref.name);
}

bool ComponentRefType::Read(const json& data, void* value, FieldReader& reader,
                            const std::string& pointer) const {
  if (data.is_null()) {
    Set(value, nullptr);
    return true;
  }
  if (!data.is_string() || data.get_ref<const std::string&>().empty()) {
    reader.Error(pointer, "expected the path of an object with a " + TargetName() +
                              " (\"Level/Marker\") or null, found " + DescribeJson(data));
    return false;
  }
  Component* found = nullptr;
  std::string why;
  if (!reader.FindComponent(data.get_ref<const std::string&>(), *this, found, why)) {
    reader.Error(pointer, why);
    return false;
  }
  Set(value, found);
  return true;
}

json ComponentRefType::Write(const void* value) const {
  Component* c = Get(value);
  return c ? json(c->Object().Path()) : json(nullptr);
}

void ComponentRefType::Remap(void* value, const RefMap& map) const {
  auto it = map.components.find(Get(value));
  if (it != map.components.end()) Set(value, it->second);
}

bool ListFieldType::Read(const json& data, void* value, FieldReader& reader,
                         const std::string& pointer) const {
  if (!data.is_array()) {
    reader.Error(pointer, "expected an array (" + Name() + "), found " + DescribeJson(data));
    return false;
  }
  bool ok = true;
  Resize(value, data.size());
  for (size_t i = 0; i < data.size(); ++i)
    if (!element.Read(data[i], At(value, i), reader, JsonPointer(pointer, i))) ok = false;
  return ok;
}

json ListFieldType::Write(const void* value) const {
  json out = json::array();
  void* list = const_cast<void*>(value);
  for (size_t i = 0; i < Size(value); ++i) out.push_back(element.Write(At(list, i)));
  return out;
}

void ListFieldType::Remap(void* value, const RefMap& map) const {
  for (size_t i = 0; i < Size(value); ++i) element.Remap(At(value, i), map);
}

bool RecordFieldType::Read(const json& data, void* value, FieldReader& reader,
                           const std::string& pointer) const {
  return ReadFields([&](Fields& f) { Reflect(value, f); }, Name(), data, reader, pointer);
}

json RecordFieldType::Write(const void* value) const {
  return WriteFields([&](Fields& f) { Reflect(const_cast<void*>(value), f); });
}

void RecordFieldType::Remap(void* value, const RefMap& map) const {
  RemapFields([&](Fields& f) { Reflect(value, f); }, map);
}

}  // namespace sky
