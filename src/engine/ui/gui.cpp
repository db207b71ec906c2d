#include "engine/ui/gui.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "engine/ui/font_atlas.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/ui_paint.h"

namespace sky {

void Gui::BeginFrame(float displayScale) {
  inFrame_ = true;
  displayScale_ = displayScale;
  areaCount_ = 0;
  areaDepth_ = 0;
  columns_ = column_ = 0;
}

void Gui::EndFrame() {
  inFrame_ = false;
}

void Gui::BeginArea(const Rect& rect, const GuiStyle& style) {
  if (!inFrame_) return;
  // Areas are named by their order in the pass, so each keeps its widget state frame to frame.
  char name[32];
  std::snprintf(name, sizeof(name), "##area%d", areaCount_++);
  const float s = displayScale_;
  ImGui::SetNextWindowPos(ImVec2(rect.min.x * s, rect.min.y * s), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(rect.Size().x * s, rect.Size().y * s), ImGuiCond_Always);
  ImGui::Begin(name, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoFocusOnAppearing);
  ++areaDepth_;
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  SpritePainter::Draw(*ImGui::GetWindowDrawList(), style.backgroundSprite,
                      Rect{{pos.x, pos.y}, {pos.x + size.x, pos.y + size.y}},
                      UiPaint::Pack(style.background));
}

void Gui::EndArea() {
  if (!inFrame_ || areaDepth_ == 0) return;
  --areaDepth_;
  columns_ = 0;
  ImGui::End();
}

void Gui::BeginHorizontal(int columns) {
  if (!inFrame_ || areaDepth_ == 0) return;
  columns_ = std::max(columns, 1);
  column_ = 0;
  rowWidth_ = ImGui::GetContentRegionAvail().x;
}

void Gui::EndHorizontal() {
  columns_ = 0;
}

float Gui::NextWidth() {
  if (columns_ == 0) return ImGui::GetContentRegionAvail().x;
  if (column_ > 0) ImGui::SameLine();
  // Past the last column a new row starts.
  if (column_ == columns_) column_ = 0;
  ++column_;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  return std::max(
      (rowWidth_ - spacing * static_cast<float>(columns_ - 1)) / static_cast<float>(columns_),
      1.0f);
}

namespace {

// A text wider than its widget is drawn smaller, so that it shows whole rather than cut at the
// area's edge (a font sized by the screen's height in a column a share of its width).
void FittedText(ImDrawList& list, std::string_view text, const GuiStyle& style, float pixels,
                const Rect& box, TextAlign align) {
  constexpr float kMargin = 0.04f;  // of the width, each side
  const float width = box.Size().x * (1 - 2 * kMargin);
  const float fitted =
      UiPaint::FitWidth(text, FontAtlas::ForSize(pixels, style.bold), pixels, width);
  const float inset = box.Size().x * kMargin;
  const Rect inner{{box.min.x + inset, box.min.y}, {box.max.x - inset, box.max.y}};
  UiPaint::Text(list, text, FontAtlas::ForSize(fitted, style.bold), fitted, inner, align,
                UiPaint::Pack(style.textColor));
}

}  // namespace

void Gui::Label(std::string_view text, const GuiStyle& style, float height) {
  if (!inFrame_ || areaDepth_ == 0) return;
  const float pixels = std::max(style.fontSize, 1.0f) * displayScale_;
  const float width = NextWidth();
  const ImVec2 size(width, std::max(height * displayScale_, pixels));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const Rect box{{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  SpritePainter::Draw(list, style.backgroundSprite, box, UiPaint::Pack(style.background));
  FittedText(list, text, style, pixels, box, style.alignment);
  ImGui::Dummy(size);
}

bool Gui::Button(std::string_view text, const GuiStyle& style, float height) {
  if (!inFrame_ || areaDepth_ == 0) return false;
  const float pixels = std::max(style.fontSize, 1.0f) * displayScale_;
  const float width = NextWidth();
  const ImVec2 size(width, std::max(height * displayScale_, pixels * 1.4f));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::PushID(text.data(), text.data() + text.size());
  const bool clicked = ImGui::InvisibleButton("##button", size);
  const Color& fill = ImGui::IsItemActive()    ? style.buttonActiveColor
                      : ImGui::IsItemHovered() ? style.buttonHoveredColor
                                               : style.buttonColor;
  ImGui::PopID();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const Rect box{{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  list.AddRectFilled(ImVec2(box.min.x, box.min.y), ImVec2(box.max.x, box.max.y),
                     UiPaint::Pack(fill), ImGui::GetStyle().FrameRounding);
  FittedText(list, text, style, pixels, box, TextAlign::MiddleCenter);
  return clicked;
}

}  // namespace sky
