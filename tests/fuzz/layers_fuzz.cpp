// layers.json: any text that parses as JSON through the layer table and the outline reader.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/data/layers.h"
#include "platform/render/layer_outlines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json json;
  // Only the parse is guarded: the readers themselves must not throw on any JSON value.
  try {
    json = nlohmann::json::parse(data, data + size);
  } catch (const nlohmann::json::exception&) {
    return 0;
  }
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
