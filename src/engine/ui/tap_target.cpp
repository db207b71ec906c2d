#include "engine/ui/tap_target.h"

#include <nlohmann/json.hpp>

#include "engine/data/fields.h"

namespace sky {

using nlohmann::json;

namespace {

// Matches the components that list `method`: the object lookup then finds the component to call
// and, while data is only checked, reports an object where none lists it.
struct MethodHolder final : ComponentRefType {
  explicit MethodHolder(const std::string& method) : method(method) {}
  const std::string& method;

  bool Accepts(const Component& c) const override {
    // Listing methods reads nothing and writes nothing; Reflect is simply not const.
    return static_cast<bool>(FindMethod(const_cast<Component&>(c), method));
  }
  Component* Get(const void* value) const override {
    return static_cast<const Ref<Component>*>(value)->Get();
  }
  void Set(void* value, Component* target) const override {
    *static_cast<Ref<Component>*>(value) = Ref<Component>(target);
  }
  std::string TargetName() const override { return json(method).dump() + " method on any"; }
  void Copy(const void* from, void* to) const override {
    *static_cast<Ref<Component>*>(to) = *static_cast<const Ref<Component>*>(from);
  }
};

struct TapTargetType final : RecordFieldType {
  std::string Name() const override { return "TapTarget"; }
  void Reflect(void* record, Fields& f) const override {
    auto& t = *static_cast<TapTarget*>(record);
    f("target", t.target);
    f("method", t.method);
  }
  void Copy(const void* from, void* to) const override {
    *static_cast<TapTarget*>(to) = *static_cast<const TapTarget*>(from);
  }

  bool Read(const json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override {
    auto& out = *static_cast<TapTarget*>(value);
    if (!data.is_object()) {
      reader.Error(pointer,
                   "expected {\"target\": \"Object/Path\", \"method\": \"OnTap\"}, found " +
                       DescribeJson(data));
      return false;
    }
    bool ok = true;
    for (auto it = data.begin(); it != data.end(); ++it)
      if (it.key() != "target" && it.key() != "method") {
        reader.Error(JsonPointer(pointer, it.key()),
                     "unknown key " + json(it.key()).dump() +
                         " of a tap target (expected one of: target, method)");
        ok = false;
      }
    auto method = data.find("method");
    if (method == data.end() || !method->is_string() ||
        method->get_ref<const std::string&>().empty()) {
      reader.Error(method == data.end() ? pointer : JsonPointer(pointer, "method"),
                   method == data.end()
                       ? std::string("missing \"method\": the name of the method to call")
                       : "expected a method name, found " + DescribeJson(*method));
      return false;
    }
    out.method = method->get<std::string>();
    out.target.Reset();
    auto target = data.find("target");
    if (target == data.end() || target->is_null()) return ok;
    const std::string targetPointer = JsonPointer(pointer, "target");
    if (!target->is_string() || target->get_ref<const std::string&>().empty()) {
      reader.Error(targetPointer,
                   "expected the path of an object or null, found " + DescribeJson(*target));
      return false;
    }
    const MethodHolder holder(out.method);
    Component* found = nullptr;
    std::string why;
    if (!reader.FindComponent(target->get_ref<const std::string&>(), holder, found, why)) {
      reader.Error(targetPointer, why);
      return false;
    }
    out.target = Ref<Component>(found);
    return ok;
  }
};

}  // namespace

template <>
const FieldType& FieldTypeOf<TapTarget>() {
  static const TapTargetType type;
  return type;
}

}  // namespace sky
