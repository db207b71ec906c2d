#include "engine/render/layer_outlines.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/data/field_reader.h"
#include "engine/data/field_types.h"
#include "engine/data/fields.h"
#include "engine/render/color_space.h"
#include "engine/services/json_text.h"

namespace sky {

using nlohmann::json;

namespace {

const std::string kLayersFile = "layers.json";

// One entry as data writes it, before its values are checked.
struct OutlineRecord {
  int layer = -1;
  Color color{1, 1, 1, 1};
  float width = LayerOutline{}.width;

  void Reflect(Fields& f) {
    f("layer", layer);
    f("color", color);
    f("width", width);
  }
};

// Field errors become problems of the file; an outline names no objects, templates or assets.
class ProblemReader final : public FieldReader {
 public:
  ProblemReader(const std::string& file, std::vector<Problem>& problems)
      : file_(file), problems_(problems) {}
  void Error(const std::string& pointer, std::string message) override {
    problems_.push_back({file_, pointer, std::move(message)});
  }
  bool FindObject(std::string_view, Ref<SceneObject>&, std::string& why) override {
    return Nothing(why);
  }
  bool FindComponent(std::string_view, const ComponentRefType&, Component*&,
                     std::string& why) override {
    return Nothing(why);
  }
  bool FindTemplate(std::string_view, Ref<SceneObject>&, std::string& why) override {
    return Nothing(why);
  }

 private:
  static bool Nothing(std::string& why) {
    why = "an outline refers to nothing";
    return false;
  }
  const std::string& file_;
  std::vector<Problem>& problems_;
};

bool InUnitRange(float v) {
  return v >= 0 && v <= 1;  // false for NaN too
}

}  // namespace

std::optional<std::vector<LayerOutlineEntry>> ReadLayerOutlines(const json& layersFile,
                                                                const std::string& file,
                                                                std::vector<Problem>& problems) {
  std::vector<LayerOutlineEntry> out;
  if (!layersFile.is_object()) return out;
  auto list = layersFile.find("outlines");
  if (list == layersFile.end()) return out;
  const size_t before = problems.size();
  auto fail = [&](const std::string& pointer, std::string message) {
    problems.push_back({file, pointer, std::move(message)});
  };
  if (!list->is_array()) {
    fail("/outlines",
         "expected an array of {\"layer\", \"color\", \"width\"}, found " + DescribeJson(*list));
    return std::nullopt;
  }
  ProblemReader reader(file, problems);
  bool listed[Graphics::kLayerCount] = {};
  for (size_t i = 0; i < list->size(); ++i) {
    const json& entry = (*list)[i];
    const std::string pointer = JsonPointer("/outlines", i);
    OutlineRecord r;
    if (!ReadFields([&](Fields& f) { r.Reflect(f); }, "outline", entry, reader, pointer)) continue;
    if (!entry.contains("layer")) {
      fail(pointer, "missing \"layer\": the render layer to outline, 0..31");
    } else if (r.layer < 0 || r.layer >= Graphics::kLayerCount) {
      fail(JsonPointer(pointer, "layer"),
           "expected a render layer 0..31, found " + DescribeJson(entry.at("layer")));
    } else if (listed[r.layer]) {
      fail(JsonPointer(pointer, "layer"),
           "layer " + std::to_string(r.layer) + " has an outline already");
    } else {
      listed[r.layer] = true;
    }
    if (!InUnitRange(r.color.r) || !InUnitRange(r.color.g) || !InUnitRange(r.color.b) ||
        !InUnitRange(r.color.a))
      fail(JsonPointer(pointer, "color"),
           "expected every colour component within 0..1, found " + DescribeJson(entry.at("color")));
    if (!(r.width > 0) || !std::isfinite(r.width))
      fail(JsonPointer(pointer, "width"),
           "expected a width above 0, found " + DescribeJson(entry.at("width")));
    out.push_back({r.layer, {true, LinearFromSrgb(r.color), r.width}});
  }
  if (problems.size() != before) return std::nullopt;
  return out;
}

std::optional<std::vector<LayerOutlineEntry>> ReadLayerOutlines(
    const std::filesystem::path& dataDir, std::vector<Problem>& problems) {
  json layers;
  JsonError unused;
  // A file that cannot be read or parsed is the layer table loader's to report.
  if (!ReadJsonFile(dataDir / kLayersFile, layers, unused)) return std::vector<LayerOutlineEntry>{};
  return ReadLayerOutlines(layers, kLayersFile, problems);
}

bool LoadLayerOutlines(const std::filesystem::path& dataDir, Graphics& graphics,
                       std::vector<Problem>& problems) {
  const auto outlines = ReadLayerOutlines(dataDir, problems);
  if (!outlines) return false;
  for (int layer = 0; layer < Graphics::kLayerCount; ++layer) graphics.SetOutline(layer, {});
  for (const LayerOutlineEntry& e : *outlines) graphics.SetOutline(e.layer, e.outline);
  return true;
}

}  // namespace sky
