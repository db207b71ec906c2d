// The live tuning inspector's window (F1 in windowed runs): the scene tree, the selected
// object's fields as editable widgets and a Save button, drawn with ImGui over InspectorModel
// in the engine's GUI pass. Headless runs never make one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/devtools/inspector_model.h"

namespace sky {

class Inspector {
 public:
  // `input` gives the F1 key; the rest as InspectorModel takes them.
  Inspector(sky::Scene& scene, const Input& input, Assets& assets,
            std::function<std::string()> activeScene)
      : model_(scene, assets, std::move(activeScene)), input_(input) {}

  // In the GUI pass: F1 opens and closes it; drawn while open.
  void Draw();
  // Opens it on the object at `request` ("PATH"); "PATH#FIELD=JSON" also sets the first field of
  // that name. False, with `error`, when the object or the value is refused.
  bool Open(std::string_view request, std::string& error);

 private:
  void DrawTree();
  void DrawFields();
  bool DrawWidget(const InspectorModel::Field& f);
  // Any other field as the JSON scene files write it, applied on Enter.
  void DrawAsJson(const InspectorModel::Field& f);
  void Apply(const InspectorModel::Field& field, const nlohmann::json& value);

  InspectorModel model_;
  const Input& input_;
  bool open_ = false;
  // The tree scrolls to the selection once after it was made from outside the tree.
  bool revealSelection_ = false;
  std::string status_;
  bool statusIsError_ = false;
  // The text being typed into a text-edited field, kept until it is applied.
  std::string editingKey_;
  std::string editingText_;
};

}  // namespace sky
