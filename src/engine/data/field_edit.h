// Writes one reflected field of a live component from a JSON value, the way a live inspector
// edits a value: read by the loader's own field reader and held to the field's declared range
// (and to the component's whole-value check, checked_values.h), then the component's
// OnValidate runs so the change shows at once. A refused value changes nothing.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/fwd.h"

namespace sky {

class Assets;

// `field` is a name Reflect lists; `value` is written as scene files write it (references as
// paths from the scene's roots, templates and data assets by name, enums by name). `assets`
// resolves template, data asset and layer names; null: values naming them are refused. False,
// with every problem in `error`, when the value does not fit; the component is then untouched
// and OnValidate does not run. `target` must be on a scene object.
bool EditField(Component& target, std::string_view field, const nlohmann::json& value,
               const Assets* assets, std::string& error);

}  // namespace sky
