// layers.json: any text through the program's JSON reader, and whatever it accepts through the
// layer table and the outline reader.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/layers.h"
#include "engine/render/layer_outlines.h"
#include "engine/services/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json json;
  std::string error;
  if (!sky::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), json, error))
    return 0;
  std::vector<sky::Problem> problems;
  const std::optional<sky::Layers> layers = sky::Layers::FromJson(json, "layers.json", problems);
  if (layers) {
    for (int i = 0; i < sky::Layers::kCount; ++i) {
      (void)layers->NameToLayer(layers->LayerToName(i));
      (void)layers->CollisionMask(i);
    }
  }
  sky::ReadLayerOutlines(json, "layers.json", problems);
  return 0;
}
