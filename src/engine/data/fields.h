// The one list of fields and schedulable methods a type declares in its `Reflect`. The same list
// serves loading, cloning, checking and the trace: each of those is a `Fields` visitor.
#pragma once

#include <functional>
#include <string_view>
#include <type_traits>

#include "engine/data/field_limits.h"
#include "engine/fwd.h"

namespace sky {

struct FieldType;

// Describes how to load, copy and remap one C++ field type. Defined in field_types.h.
template <class T>
const FieldType& FieldTypeOf();

class Fields {
 public:
  virtual ~Fields() = default;

  // `limits` (field_limits.h) narrows what data may hold: Range(1, 16384), MaxItems(64), ...
  template <class T>
  void operator()(std::string_view name, T& value, const Limits& limits = {}) {
    Field(name, FieldTypeOf<std::remove_cv_t<T>>(), &value, limits);
  }

  // A method scene data may name: scheduled calls and button taps find it by this name.
  template <class C>
  void Method(std::string_view name, void (C::*method)()) {
    static_assert(std::is_base_of_v<Component, C>);
    OnMethod(name, [method](Component& target) { (static_cast<C&>(target).*method)(); });
  }

 protected:
  virtual void Field(std::string_view /*name*/, const FieldType& /*type*/, void* /*value*/,
                     const Limits& /*limits*/) {}
  virtual void OnMethod(std::string_view /*name*/,
                        const std::function<void(Component&)>& /*call*/) {}
};

// The method `name` of `target` as a callable, or an empty function when it lists none by that
// name.
std::function<void(Component&)> FindMethod(Component& target, std::string_view name);

}  // namespace sky

// The field type definitions, wherever `f("name", value)` is used.
#include "engine/data/field_types.h"
