// What a button calls: a method that a component of the target object lists in its Reflect.
// In data: {"target": "Canvas/Manager", "method": "OnTapStart"}; the loader and `skydrop check`
// reject a method that no component of that object lists.
#pragma once

#include <string>

#include "engine/data/field_types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace sky {

struct TapTarget {
  Ref<Component> target;  // none: the button does nothing
  std::string method;
};

template <>
const FieldType& FieldTypeOf<TapTarget>();

}  // namespace sky
