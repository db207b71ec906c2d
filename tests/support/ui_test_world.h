// A headless world on a 720x1280 screen (unless `screen` says otherwise) whose pointer events
// are fed the way the window feeds them: during the frame's input poll.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sky::test {

class TapCounter : public Component {
 public:
  int taps = 0;
  void OnTap() { ++taps; }
  void Reflect(Fields& f) override { f.Method("OnTap", &TapCounter::OnTap); }
};

class UiTestWorld : public FrameBackend {
 public:
  static constexpr float kDt = 1.0f / 60;

  explicit UiTestWorld(const WorldOptions& options = {}) : world(options) {
    world.SetBackend(this);
  }
  ~UiTestWorld() override { world.SetBackend(nullptr); }

  void PollInput(Input& input) override {
    input.SetScreenSize(screen);
    for (const PointerEvent& e : next_) input.Feed(e);
    next_.clear();
  }

  // Addresses the game sent the player to, in order.
  void OpenUrl(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;

  void Step(std::vector<PointerEvent> events = {}) {
    next_ = std::move(events);
    world.Step(kDt);
  }
  void Press(Vec2 p) { Step({{PointerEventType::Move, p}, {PointerEventType::Down, p}}); }
  void Release(Vec2 p) { Step({{PointerEventType::Move, p}, {PointerEventType::Up, p}}); }
  void Tap(Vec2 p) {
    Press(p);
    Release(p);
  }
  // The held pointer moves to `p` in one frame.
  void MoveTo(Vec2 p) { Step({{PointerEventType::Move, p}}); }
  // Presses at `from` and moves to `to` in `steps` equal frames; the pointer stays down.
  void Drag(Vec2 from, Vec2 to, int steps = 1) {
    Press(from);
    for (int i = 1; i <= steps; ++i)
      MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
  }

  SceneObject& MakeCanvas(const char* name = "Canvas") {
    SceneObject& o = world.Scene().CreateObject(name);
    o.AddComponent<Canvas>();
    return o;
  }
  // A box of `size` canvas units centred on `center` (from the top-left).
  static SceneObject& Box(SceneObject& parent, const char* name, Vec2 center, Vec2 size) {
    SceneObject& o = parent.GetWorld().Scene().CreateObject(name, &parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = Vec2(0, 0);
    rt.position = center;
    rt.size = size;
    return o;
  }

  // The highest vertex alpha the last GUI pass drew (0 when it drew nothing).
  int MaxDrawnAlpha() const {
    ImGui::SetCurrentContext(world.Ui().Context());
    const ImDrawData* data = ImGui::GetDrawData();
    int alpha = 0;
    for (int i = 0; data && i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
        alpha = std::max(alpha, static_cast<int>((v.col >> IM_COL32_A_SHIFT) & 0xFF));
    return alpha;
  }
  // Every vertex colour the last GUI pass drew, packed as ImGui packs them.
  std::set<uint32_t> DrawnColors() const {
    ImGui::SetCurrentContext(world.Ui().Context());
    const ImDrawData* data = ImGui::GetDrawData();
    std::set<uint32_t> colors;
    for (int i = 0; data && i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) colors.insert(v.col);
    return colors;
  }
  int DrawnVertices() const {
    ImGui::SetCurrentContext(world.Ui().Context());
    const ImDrawData* data = ImGui::GetDrawData();
    return data ? data->TotalVtxCount : 0;
  }

  World world;
  // What the platform reports each frame.
  glm::ivec2 screen{720, 1280};

 private:
  std::vector<PointerEvent> next_;
};

// The first T anywhere in `scene`, or none.
template <class T>
T* FindComponent(const Scene& scene) {
  for (SceneObject* root : scene.Roots())
    if (T* found = root->GetComponentInChildren<T>()) return found;
  return nullptr;
}

}  // namespace sky::test
