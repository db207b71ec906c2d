#include "engine/devtools/inspector.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/services/input.h"
#include "engine/ui/font_atlas.h"

namespace sky {

namespace {

// A swatch that opens a picker, and the channels as 0..1 numbers in it: four number boxes do not
// fit half of a phone-wide window.
constexpr ImGuiColorEditFlags kColorFlags =
    ImGuiColorEditFlags_Float | ImGuiColorEditFlags_NoInputs;

bool NumberArray(const nlohmann::json& v, size_t n) {
  if (!v.is_array() || v.size() != n) return false;
  return std::all_of(v.begin(), v.end(), [](const nlohmann::json& x) { return x.is_number(); });
}

// The first `n` of `values` as the JSON list a vector or colour field reads.
nlohmann::json FloatArray(const float* values, size_t n) {
  nlohmann::json out = nlohmann::json::array();
  for (size_t k = 0; k < n; ++k) out.push_back(values[k]);
  return out;
}

// ImGui's text callback grows the std::string that backs a text box.
int Resize(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

bool InputString(const char* label, std::string& text, ImGuiInputTextFlags flags) {
  return ImGui::InputText(label, text.data(), text.capacity() + 1,
                          flags | ImGuiInputTextFlags_CallbackResize, Resize, &text);
}

}  // namespace

bool Inspector::Open(std::string_view request, std::string& error) {
  const size_t hash = request.find('#');
  const std::string_view path = request.substr(0, hash);
  if (!model_.Select(path)) {
    error = "no object \"" + std::string(path) + "\" in the scene";
    return false;
  }
  open_ = true;
  revealSelection_ = true;
  if (hash == std::string_view::npos) return true;
  const std::string_view edit = request.substr(hash + 1);
  const size_t eq = edit.find('=');
  if (eq == std::string_view::npos) {
    error = "expected FIELD=JSON after '#', found \"" + std::string(edit) + "\"";
    return false;
  }
  const std::string_view name = edit.substr(0, eq);
  const nlohmann::json value = nlohmann::json::parse(edit.substr(eq + 1), nullptr, false);
  if (value.is_discarded()) {
    error = "the value of " + std::string(name) + " is not JSON";
    return false;
  }
  for (const InspectorModel::Field& f : model_.Fields())
    if (f.name == name) return model_.Edit(f.component, name, value, error);
  error = std::string(path) + " has no field \"" + std::string(name) + "\"";
  return false;
}

void Inspector::Apply(const InspectorModel::Field& field, const nlohmann::json& value) {
  std::string error;
  if (model_.Edit(field.component, field.name, value, error)) {
    status_.clear();
  } else {
    status_ = error;
    statusIsError_ = true;
  }
}

void Inspector::Draw() {
  if (input_.KeyPressed(Key::F1)) open_ = !open_;
  if (!open_) return;
  const ImGuiIO& io = ImGui::GetIO();
  // Text a fiftieth of the screen's height: readable on a phone-shaped 720x1280 window.
  ImGui::PushFont(FontAtlas::Nearest(std::max(14.0f, io.DisplaySize.y / 50), false));
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, 0), ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.7f),
                           ImGuiCond_Appearing);
  ImGui::SetNextWindowBgAlpha(0.85f);
  if (ImGui::Begin("Inspector (F1)", &open_)) {
    const SceneObject* selected = model_.Selected();
    ImGui::BeginDisabled(!selected);
    if (ImGui::Button("Save")) {
      statusIsError_ = !model_.Save(status_);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::TextUnformatted(selected ? (model_.Unsaved() ? "edited" : "saved") : "");
    if (!status_.empty()) {
      ImGui::PushStyleColor(ImGuiCol_Text,
                            statusIsError_ ? ImVec4(1, 0.45f, 0.4f, 1) : ImVec4(0.6f, 1, 0.6f, 1));
      ImGui::TextWrapped("%s", status_.c_str());
      ImGui::PopStyleColor();
    }
    DrawTree();
    DrawFields();
  }
  ImGui::End();
  ImGui::PopFont();
}

void Inspector::DrawTree() {
  ImGui::BeginChild("tree", ImVec2(0, ImGui::GetContentRegionAvail().y * 0.35f), true);
  const SceneObject* selected = model_.Selected();
  const std::string current = selected ? selected->Path() : std::string();
  for (const InspectorModel::Node& node : model_.Tree()) {
    ImGui::Indent(static_cast<float>(node.depth) * 12 + 1);
    const bool isSelected = node.path == current;
    if (ImGui::Selectable((node.name + "##" + node.path).c_str(), isSelected))
      model_.Select(node.path);
    if (isSelected && revealSelection_) {
      ImGui::SetScrollHereY(0.5f);
      revealSelection_ = false;
    }
    ImGui::Unindent(static_cast<float>(node.depth) * 12 + 1);
  }
  ImGui::EndChild();
}

void Inspector::DrawFields() {
  ImGui::BeginChild("fields", ImVec2(0, 0), true);
  // Values take the left part of a row, names the rest, so long names stay readable.
  ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
  int lastComponent = -1;
  int id = 0;
  for (const InspectorModel::Field& f : model_.Fields()) {
    if (f.component != lastComponent) {
      lastComponent = f.component;
      ImGui::Separator();
      ImGui::TextUnformatted(f.componentType.c_str());
    }
    ImGui::PushID(id++);
    if (!DrawWidget(f)) DrawAsJson(f);
    ImGui::PopID();
  }
  ImGui::PopItemWidth();
  ImGui::EndChild();
}

// The widget of the field's kind, when its value has the shape that widget edits; false when
// it has none or the value does not fit it.
bool Inspector::DrawWidget(const InspectorModel::Field& f) {
  const char* label = f.name.c_str();
  const nlohmann::json& v = f.value;
  switch (f.kind) {
    case FieldKind::Bool: {
      bool b = v.get<bool>();
      if (ImGui::Checkbox(label, &b)) Apply(f, b);
      return true;
    }
    case FieldKind::Int: {
      int i = v.get<int>();
      if (ImGui::DragInt(label, &i)) Apply(f, i);
      return true;
    }
    case FieldKind::Float:
    case FieldKind::Double: {
      float x = v.get<float>();
      if (ImGui::DragFloat(label, &x, std::max(0.001f, std::fabs(x) * 0.01f), 0, 0, "%.4g"))
        Apply(f, x);
      return true;
    }
    case FieldKind::Color:
      if (NumberArray(v, 3) || NumberArray(v, 4)) {
        float c[4] = {0, 0, 0, 1};
        for (size_t k = 0; k < v.size(); ++k) c[k] = v[k].get<float>();
        const bool changed = v.size() == 3 ? ImGui::ColorEdit3(label, c, kColorFlags)
                                           : ImGui::ColorEdit4(label, c, kColorFlags);
        if (changed) Apply(f, FloatArray(c, v.size()));
        return true;
      }
      [[fallthrough]];
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Vec4:
    case FieldKind::Quat:
      if (v.is_array() && v.size() >= 2 && v.size() <= 4 && NumberArray(v, v.size())) {
        float c[4] = {};
        for (size_t k = 0; k < v.size(); ++k) c[k] = v[k].get<float>();
        if (ImGui::DragScalarN(label, ImGuiDataType_Float, c, static_cast<int>(v.size()), 0.01f))
          Apply(f, FloatArray(c, v.size()));
        return true;
      }
      [[fallthrough]];
    case FieldKind::Enum:
      if (f.enumNames && v.is_string()) {
        const std::string now = v.get<std::string>();
        if (ImGui::BeginCombo(label, now.c_str())) {
          for (const std::string& name : f.enumNames->Names())
            if (ImGui::Selectable(name.c_str(), name == now)) Apply(f, name);
          ImGui::EndCombo();
        }
        return true;
      }
      [[fallthrough]];
    default:
      return false;
  }
}

void Inspector::DrawAsJson(const InspectorModel::Field& f) {
  const char* label = f.name.c_str();
  const nlohmann::json& v = f.value;
  // Text, references (paths), templates, assets, curves, lists and records: their JSON as
  // scene files write it, applied on Enter. Plain text is edited without its quotes.
  const bool plain = f.kind == FieldKind::String;
  const std::string key = std::to_string(f.component) + "/" + f.name;
  const std::string shown = plain ? v.get<std::string>() : v.dump();
  std::string buffer = editingKey_ == key ? editingText_ : shown;
  buffer.reserve(buffer.size() + 64);
  if (InputString(label, buffer, ImGuiInputTextFlags_EnterReturnsTrue)) {
    nlohmann::json value =
        plain ? nlohmann::json(buffer) : nlohmann::json::parse(buffer, nullptr, false);
    if (value.is_discarded()) {
      status_ = f.name + ": not JSON";
      statusIsError_ = true;
    } else {
      Apply(f, value);
    }
    editingKey_.clear();
  } else if (ImGui::IsItemActive()) {
    editingKey_ = key;
    editingText_ = buffer;
  } else if (editingKey_ == key) {
    editingKey_.clear();
  }
  if (!plain && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", f.typeName.c_str());
}

}  // namespace sky
