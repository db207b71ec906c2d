// Which render layers are drawn with an outline, in what colour and how wide: the "outlines"
// list of layers.json, which the layer table's own loader leaves to the renderer.
//   "outlines": [{"layer": 8, "color": [0.3, 0.75, 1], "width": 0.006}, ...]
// "layer" 0..31, each listed once; "color" in sRGB, as data writes colours ([r, g, b],
// [r, g, b, a] or "#RRGGBB[AA]"), every component 0..1; "width" above 0, a fraction of the
// distance to the camera (0.006 if left out). Layers not listed are drawn without an outline.
#pragma once

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/problem.h"
#include "engine/render/graphics.h"

namespace sky {

struct LayerOutlineEntry {
  int layer = -1;
  LayerOutline outline;  // colour already linear
};

// The outlines of a layers.json object; none when it lists none. Null when any entry is unsound,
// every fault appended to `problems` against `file`.
std::optional<std::vector<LayerOutlineEntry>> ReadLayerOutlines(const nlohmann::json& layersFile,
                                                                const std::string& file,
                                                                std::vector<Problem>& problems);

// The outlines of `dataDir`/layers.json; none without the file. A file that cannot be read, or
// is not a JSON object, is left to the layer table's loader to report.
std::optional<std::vector<LayerOutlineEntry>> ReadLayerOutlines(
    const std::filesystem::path& dataDir, std::vector<Problem>& problems);

// Reads them and gives `graphics` exactly those outlines. False, leaving `graphics` as it was,
// when they are unsound.
bool LoadLayerOutlines(const std::filesystem::path& dataDir, Graphics& graphics,
                       std::vector<Problem>& problems);

}  // namespace sky
