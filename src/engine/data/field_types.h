// How each C++ type a `Reflect` list may hold is read from JSON, written to JSON, copied, and
// redirected when a subtree is cloned. `FieldTypeOf<T>()` gives the one description of T.
//
// Supported: bool, int, float, double, std::string, Vec2/Vec3/Vec4 ([x, y, z]), Quat (Euler
// degrees [x, y, z]), Color ([r, g, b], [r, g, b, a] or "#RRGGBB[AA]"), Curve (its keys
// [[t, value], ...], t in order), enums declared with SKY_ENUM or SKY_MEMBER_ENUM (by name or
// number), Ref<SceneObject> and Ref<T> of a component type (a path of object names from the
// file's roots, or null), TemplateRef and TypedTemplateRef<T> (a template's name; the typed one
// only of a template whose root carries a T), AssetRef<T> (asset_ref.h: a data asset's name, or
// null), std::vector of any of these, and plain records: structs with a non-virtual
// `void Reflect(Fields&)` (a JSON object).
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/data/curve.h"
#include "engine/data/enum_names.h"
#include "engine/data/field_reader.h"
#include "engine/data/fields.h"
#include "engine/data/json_pointer.h"
#include "engine/data/template_ref.h"
#include "engine/fwd.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"

namespace sky {

enum class FieldKind {
  Bool,
  Int,
  Float,
  Double,
  String,
  Vec2,
  Vec3,
  Vec4,
  Quat,
  Color,
  Curve,
  Enum,
  ObjectRef,
  ComponentRef,
  Template,
  Asset,
  List,
  Record,
};

// Originals to their copies, filled while a subtree is cloned.
struct RefMap {
  std::unordered_map<const SceneObject*, SceneObject*> objects;
  std::unordered_map<const Component*, Component*> components;
};

struct FieldType {
  virtual ~FieldType() = default;
  virtual FieldKind Kind() const = 0;
  // For messages and the inspector: "integer", "Vec3", "Ref<Enemy>", "list of integer".
  virtual std::string Name() const = 0;
  // False (with the error reported at `pointer`) when `data` does not fit.
  virtual bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
                    const std::string& pointer) const = 0;
  virtual nlohmann::json Write(const void* value) const = 0;
  virtual void Copy(const void* from, void* to) const = 0;
  // Points references at the copies of their targets where the map has them.
  virtual void Remap(void* /*value*/, const RefMap& /*map*/) const {}
};

struct EnumFieldType : FieldType {
  explicit EnumFieldType(const EnumNames& names) : names(names) {}
  const EnumNames& names;
  virtual int Get(const void* value) const = 0;
  virtual void Set(void* value, int index) const = 0;

  FieldKind Kind() const override { return FieldKind::Enum; }
  std::string Name() const override { return names.TypeName(); }
  bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override;
  nlohmann::json Write(const void* value) const override;
};

struct ComponentRefType : FieldType {
  // Whether `c` is of the referenced type (or derives from it).
  virtual bool Accepts(const Component& c) const = 0;
  virtual Component* Get(const void* value) const = 0;
  virtual void Set(void* value, Component* target) const = 0;
  // The referenced type's name, e.g. "Enemy".
  virtual std::string TargetName() const = 0;

  FieldKind Kind() const override { return FieldKind::ComponentRef; }
  std::string Name() const override { return "Ref<" + TargetName() + ">"; }
  bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override;
  nlohmann::json Write(const void* value) const override;
  void Remap(void* value, const RefMap& map) const override;
};

// TemplateRef and TypedTemplateRef<T>: a template's name, and for the typed one the component
// its root must carry.
struct TemplateFieldType : FieldType {
  // Null: any template will do.
  virtual const ComponentRefType* RootType() const { return nullptr; }
  virtual TemplateRef& Value(void* value) const = 0;
  const TemplateRef& Value(const void* value) const { return Value(const_cast<void*>(value)); }

  FieldKind Kind() const override { return FieldKind::Template; }
  std::string Name() const override;
  bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override;
  nlohmann::json Write(const void* value) const override;
  void Copy(const void* from, void* to) const override { Value(to) = Value(from); }
  // A template stays the template when something holding it is cloned: spawners keep spawning
  // from the prototype, not from a copy of it.
};

struct ListFieldType : FieldType {
  explicit ListFieldType(const FieldType& element) : element(element) {}
  const FieldType& element;
  virtual size_t Size(const void* list) const = 0;
  virtual void Resize(void* list, size_t size) const = 0;
  virtual void* At(void* list, size_t index) const = 0;

  FieldKind Kind() const override { return FieldKind::List; }
  std::string Name() const override { return "list of " + element.Name(); }
  bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override;
  nlohmann::json Write(const void* value) const override;
  void Remap(void* value, const RefMap& map) const override;
};

struct RecordFieldType : FieldType {
  virtual void Reflect(void* record, Fields& f) const = 0;

  FieldKind Kind() const override { return FieldKind::Record; }
  bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override;
  nlohmann::json Write(const void* value) const override;
  void Remap(void* value, const RefMap& map) const override;
};

// How messages show a JSON value that did not fit: "three" quoted, numbers as written, an
// object or array by its kind and size.
std::string DescribeJson(const nlohmann::json& value);
// "Enemy" for sky::Enemy: readable type names for messages.
std::string ReadableTypeName(const std::type_info& info);

// Reads one field's value and holds it to the limits its Reflect list declares (field_limits.h):
// false, with each problem reported, when the data does not fit the type or the limits.
bool ReadField(const FieldType& type, const nlohmann::json& data, void* value, const Limits& limits,
               FieldReader& reader, const std::string& pointer);

// Reads the fields of a JSON object into whatever `reflect` lists. Keys that name no field are
// errors, except those in `skipKeys` (which the caller reads itself). False on any error.
using ReflectFn = std::function<void(Fields&)>;
bool ReadFields(const ReflectFn& reflect, std::string_view owner, const nlohmann::json& data,
                FieldReader& reader, const std::string& pointer,
                const std::vector<std::string_view>& skipKeys = {});
// Every listed field as one JSON object: the inspector's and the trace's view of a value.
nlohmann::json WriteFields(const ReflectFn& reflect);
void RemapFields(const ReflectFn& reflect, const RefMap& map);

namespace detail {

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
struct FieldTypeFor {
  static_assert(kAlwaysFalse<T>,
                "no field type for this C++ type: see field_types.h for the supported ones");
};

template <NamedEnum E>
struct FieldTypeFor<E> {
  struct Type final : EnumFieldType {
    Type() : EnumFieldType(SkyEnumNames(E{})) {}
    int Get(const void* value) const override {
      return static_cast<int>(*static_cast<const E*>(value));
    }
    void Set(void* value, int index) const override {
      *static_cast<E*>(value) = static_cast<E>(index);
    }
    void Copy(const void* from, void* to) const override {
      *static_cast<E*>(to) = *static_cast<const E*>(from);
    }
  };
  static const FieldType& Get() {
    static const Type type;
    return type;
  }
};

template <class T>
requires std::is_base_of_v<Component, T>
struct FieldTypeFor<Ref<T>> {
  struct Type final : ComponentRefType {
    bool Accepts(const Component& c) const override {
      if constexpr (std::is_same_v<T, Component>) {
        return true;
      } else {
        return dynamic_cast<const T*>(&c) != nullptr;
      }
    }
    Component* Get(const void* value) const override {
      return static_cast<const Ref<T>*>(value)->Get();
    }
    void Set(void* value, Component* target) const override {
      *static_cast<Ref<T>*>(value) = Ref<T>(dynamic_cast<T*>(target));
    }
    std::string TargetName() const override { return ReadableTypeName(typeid(T)); }
    void Copy(const void* from, void* to) const override {
      *static_cast<Ref<T>*>(to) = *static_cast<const Ref<T>*>(from);
    }
  };
  static const FieldType& Get() {
    static const Type type;
    return type;
  }
};

template <class T>
struct FieldTypeFor<TypedTemplateRef<T>> {
  struct Type final : TemplateFieldType {
    const ComponentRefType* RootType() const override {
      return &static_cast<const ComponentRefType&>(FieldTypeOf<Ref<T>>());
    }
    TemplateRef& Value(void* value) const override {
      return *static_cast<TypedTemplateRef<T>*>(value);
    }
  };
  static const FieldType& Get() {
    static const Type type;
    return type;
  }
};

template <class X>
struct FieldTypeFor<std::vector<X>> {
  static_assert(!std::is_same_v<X, bool>, "std::vector<bool> has no addressable elements");
  struct Type final : ListFieldType {
    Type() : ListFieldType(FieldTypeOf<X>()) {}
    size_t Size(const void* list) const override {
      return static_cast<const std::vector<X>*>(list)->size();
    }
    void Resize(void* list, size_t size) const override {
      static_cast<std::vector<X>*>(list)->resize(size);
    }
    void* At(void* list, size_t index) const override {
      return &(*static_cast<std::vector<X>*>(list))[index];
    }
    void Copy(const void* from, void* to) const override {
      *static_cast<std::vector<X>*>(to) = *static_cast<const std::vector<X>*>(from);
    }
  };
  static const FieldType& Get() {
    static const Type type;
    return type;
  }
};

template <class R>
concept PlainRecord = std::is_class_v<R> && !std::is_base_of_v<Component, R> &&
                      std::is_copy_assignable_v<R> && requires(R & r, Fields& f) {
  r.Reflect(f);
};

template <PlainRecord R>
struct FieldTypeFor<R> {
  struct Type final : RecordFieldType {
    std::string Name() const override { return ReadableTypeName(typeid(R)); }
    void Reflect(void* record, Fields& f) const override { static_cast<R*>(record)->Reflect(f); }
    void Copy(const void* from, void* to) const override {
      *static_cast<R*>(to) = *static_cast<const R*>(from);
    }
  };
  static const FieldType& Get() {
    static const Type type;
    return type;
  }
};

}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
  return detail::FieldTypeFor<T>::Get();
}

template <>
const FieldType& FieldTypeOf<bool>();
template <>
const FieldType& FieldTypeOf<int>();
template <>
const FieldType& FieldTypeOf<float>();
template <>
const FieldType& FieldTypeOf<double>();
template <>
const FieldType& FieldTypeOf<std::string>();
template <>
const FieldType& FieldTypeOf<Vec2>();
template <>
const FieldType& FieldTypeOf<Vec3>();
template <>
const FieldType& FieldTypeOf<Vec4>();
template <>
const FieldType& FieldTypeOf<Quat>();
template <>
const FieldType& FieldTypeOf<Color>();
template <>
const FieldType& FieldTypeOf<Curve>();
template <>
const FieldType& FieldTypeOf<Ref<SceneObject>>();
template <>
const FieldType& FieldTypeOf<TemplateRef>();

}  // namespace sky
