#include "engine/ui/ui_system.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>

#include "engine/camera/cameras.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/services/input.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_atlas.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_paint.h"
#include "engine/ui/world_depth.h"
#include "engine/ui/world_text.h"

namespace sky {

namespace {

constexpr float kPi = 3.14159265f;

// What an object of a canvas inherits from above: its box, pixels per canvas unit, the product
// of the panel alphas and whether every panel above takes input; and the screen's safe area,
// which objects with a SafeArea are laid out in, with the pixels of one dp for minimum sizes.
struct Frame {
  Rect rect;
  Rect safe;
  Vec2 scale{1, 1};
  float dp = 1;
  float alpha = 1;
  bool input = true;
};

Frame WithPanel(Frame f, const SceneObject& o) {
  if (const auto* panel = o.GetComponent<PanelGroup>(); panel && panel->IsLive()) {
    f.alpha *= std::clamp(panel->alpha, 0.0f, 1.0f);
    f.input = f.input && panel->takesInput;
  }
  return f;
}

Frame ChildFrame(const Frame& parent, const SceneObject& o) {
  Frame f = parent;
  const Vec3 s = o.LocalScale();
  const auto* rt = o.GetComponent<RectTransform>();
  const auto* safe = o.GetComponent<SafeArea>();
  const Rect& within = safe && safe->IsLive() ? parent.safe : parent.rect;
  f.rect = RectTransform::AtLeastMinSize(
      rt, RectTransform::Layout(rt, within, f.scale, Vec2(s.x, s.y)), parent.dp);
  return WithPanel(f, o);
}

// Depth first in drawing order: an object, then its children, later ones on top. `visit`
// returns false to skip what lies below the object.
template <class Visit>
void Walk(const SceneObject& o, const Frame& frame, Visit& visit) {
  if (!visit(o, frame)) return;
  for (const SceneObject* child : o.Children())
    if (child->ActiveInHierarchy()) Walk(*child, ChildFrame(frame, *child), visit);
}

// The screen less its insets; insets that are no sound number count as none, and insets wider
// than the screen leave an empty box at their meeting point rather than a negative one.
Rect SafeRect(Vec2 screen, const ScreenInsets& in) {
  auto inset = [](float v) { return v > 0 && std::isfinite(v) ? v : 0.0f; };
  Rect r{{inset(in.left), inset(in.top)},
         {screen.x - inset(in.right), screen.y - inset(in.bottom)}};
  r.max = glm::max(r.max, r.min);
  return r;
}

// A screen canvas's frame: the whole screen, scaled so that its reference fits the safe area.
Frame ScreenRoot(const Canvas& canvas, Vec2 screen, const Input& input) {
  Frame root;
  root.rect = Rect{{0, 0}, screen};
  root.safe = SafeRect(screen, input.SafeInsets());
  const float s = canvas.ScaleFor(root.safe.Size());
  root.scale = Vec2(s, s);
  root.dp = input.PixelsPerDp() > 0 ? input.PixelsPerDp() : s;
  return WithPanel(root, canvas.Object());
}

Rect Scaled(const Rect& r, float s) {
  return Rect{r.min * s, r.max * s};
}

bool TakesPress(const SceneObject& o) {
  for (const Component* c : o.Components()) {
    if (!c->IsLive()) continue;
    if (const auto* image = dynamic_cast<const Image*>(c); image && image->hitTarget) return true;
    if (dynamic_cast<const Button*>(c)) return true;
  }
  return false;
}

Button* ButtonOf(const SceneObject& o) {
  Button* b = o.GetComponentInParent<Button>();
  return b && b->IsLive() ? b : nullptr;
}

void LogRecovered(void* user, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  static_cast<sky::Log*>(user)->Error(std::string("GUI pass: ") + line);
}

void DrawObject(ImDrawList& list, const SceneObject& o, const Frame& f, float displayScale) {
  const Rect box = Scaled(f.rect, displayScale);
  for (const Component* c : o.Components()) {
    if (!c->IsLive()) continue;
    if (const auto* image = dynamic_cast<const Image*>(c)) {
      SpritePainter::Draw(list, image->sprite, box, UiPaint::Pack(image->color, f.alpha),
                          image->fillAmount);
    } else if (const auto* text = dynamic_cast<const Text*>(c)) {
      const float pixels = text->fontSize * f.scale.y * displayScale;
      UiPaint::Text(list, text->text, FontAtlas::ForSize(pixels, text->bold), pixels, box,
                    text->alignment, UiPaint::Pack(text->color, f.alpha));
    }
  }
}

}  // namespace

UiSystem::UiSystem(Log& log, const Input& input, const Cameras& cameras, const Clock& clock)
    : log_(log), input_(input), cameras_(cameras), clock_(clock) {
  context_ = ImGui::CreateContext(&FontAtlas::Shared());
  // The window's back end attaches to the current context; the newest world is the one it shows.
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // Headless frames draw nothing, so no renderer limits how many vertices a list may hold.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  if (FontAtlas::UsingFallback())
    log_.Error("UI: Roboto fonts not found; text uses ImGui's built-in font");
  canvases_.reserve(32);
  worldScratch_.reserve(256);
}

UiSystem::~UiSystem() {
  ImGui::DestroyContext(context_);
}

void UiSystem::Add(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
    canvases_.push_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
}

void UiSystem::Add(WorldText& text) {
  worldTexts_.Add(&text, text.liveIndex_);
}

void UiSystem::Remove(WorldText& text) {
  worldTexts_.Remove(text.liveIndex_);
}

Vec2 UiSystem::Screen() const {
  const glm::ivec2 s = input_.ScreenSize();
  return Vec2(std::max(s.x, 0), std::max(s.y, 0));
}

void UiSystem::SortCanvases() {
  // Insertion sort: stable, in place, and the list is short and almost always sorted already.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j - 1]->sortOrder > canvases_[j]->sortOrder; --j)
      std::swap(canvases_[j - 1], canvases_[j]);
}

bool UiSystem::IsRootCanvas(const Canvas& canvas) const {
  // A canvas inside another one is laid out as part of it.
  const SceneObject* parent = canvas.Object().Parent();
  return !parent || !parent->GetComponentInParent<Canvas>();
}

SceneObject* UiSystem::HitTest(Vec2 p) {
  const Vec2 screen = Screen();
  SceneObject* top = nullptr;
  auto visit = [&](const SceneObject& o, const Frame& f) {
    if (!f.input) return false;  // nothing below can take the pointer
    if (f.rect.Contains(p) && TakesPress(o)) top = const_cast<SceneObject*>(&o);
    return true;
  };
  for (const Canvas* canvas : canvases_) {
    if (canvas->worldSpace || !IsRootCanvas(*canvas)) continue;
    Walk(canvas->Object(), ScreenRoot(*canvas, screen, input_), visit);
  }
  return top;
}

bool UiSystem::OverGuiArea(Vec2 p) const {
  const ImVec2 at(p.x * displayScale_, p.y * displayScale_);
  // The windows of the last pass: this frame's have not been submitted yet.
  for (const ImGuiWindow* w : context_->Windows) {
    if (!w->Active || w->Hidden || w->IsFallbackWindow ||
        (w->Flags & ImGuiWindowFlags_NoMouseInputs))
      continue;
    if (at.x >= w->Pos.x && at.y >= w->Pos.y && at.x < w->Pos.x + w->Size.x &&
        at.y < w->Pos.y + w->Size.y)
      return true;
  }
  return false;
}

void UiSystem::ProcessInput(Input& input) {
  SortCanvases();
  SceneObject* top = HitTest(input.Position());
  pointerOverUi_ = top || OverGuiArea(input.Position());
  if (!input.Held() && !input.Pressed() && !input.Released()) pressStartedOnUi_ = false;
  if (input.Pressed()) {
    pressStartedOnUi_ = pointerOverUi_;
    pressedButton_ = top ? ButtonOf(*top) : nullptr;
  }
  Button* tapped = nullptr;
  if (input.Released()) {
    Button* pressed = pressedButton_.Get();
    if (pressed && top && ButtonOf(*top) == pressed) tapped = pressed;
    pressedButton_.Reset();
  }
  // Last, once the hit tests are done: the handler may change or destroy any of the UI.
  if (tapped) tapped->Tap();
}

bool UiSystem::WorldToScreen(Vec3 world, Vec2& screen, float& pixelsPerUnit) const {
  const CameraView& view = cameras_.View();
  const Vec3 local = glm::inverse(view.rotation) * (world - view.position);
  if (!(local.z > std::max(view.nearPlane, 1e-4f))) return false;
  const Vec2 size = Screen();
  const float fov = std::clamp(view.fieldOfView, 1.0f, 179.0f) * kPi / 180.0f;
  const float focal = size.y * 0.5f / std::tan(fov * 0.5f);
  // Left-handed, y up: +x is right on the screen, +y is up, screen y grows downwards.
  screen =
      Vec2(size.x * 0.5f + local.x / local.z * focal, size.y * 0.5f - local.y / local.z * focal);
  pixelsPerUnit = focal / local.z;
  return std::isfinite(screen.x) && std::isfinite(screen.y);
}

Vec3 UiSystem::ClearOf(const WorldText& mine, Vec3 at, const WorldText& theirs, int& side,
                       float margin) const {
  Rect a, b;
  if (!WorldLabelRect(mine, a) || !WorldLabelRect(theirs, b)) {
    side = 0;
    return Vec3(0);
  }
  if (!a.Overlaps(b, margin)) {
    side = 0;
    return Vec3(0);
  }
  if (side == 0) side = a.Center().y >= b.Center().y ? 1 : -1;
  const float down = side > 0 ? b.max.y + margin - a.min.y : b.min.y - margin - a.max.y;
  // Along the view's own up the depth stays, so a world unit there is the point's pixels per unit.
  Vec2 p;
  float perUnit = 0;
  if (!WorldToScreen(at, p, perUnit) || !(perUnit > 1e-3f)) return Vec3(0);
  return cameras_.View().rotation * Vec3(0, 1, 0) * (-down / perUnit);
}

bool UiSystem::WorldLabelRect(const WorldText& label, Rect& out) const {
  const SceneObject& o = label.Object();
  Vec2 at;
  float ppu = 0;
  if (label.text.empty() || !WorldToScreen(o.Position(), at, ppu)) return false;
  const float pixels = label.size * std::abs(o.LossyScale().y) * ppu;
  const ImFont* font = FontAtlas::ForSize(pixels, label.bold);
  const float width = font ? font->CalcTextSizeA(pixels, FLT_MAX, 0, label.text.data(),
                                                 label.text.data() + label.text.size())
                                 .x
                           : pixels * 0.6f * static_cast<float>(label.text.size());
  const float lines =
      1 + static_cast<float>(std::count(label.text.begin(), label.text.end(), '\n'));
  out = Rect{at - Vec2(width, pixels * lines) * 0.5f, at + Vec2(width, pixels * lines) * 0.5f};
  // The badges are drawn with the label (DrawWorldItems): the canvases right under it that show
  // something.
  for (const SceneObject* child : o.Children()) {
    const Canvas* canvas = child->GetComponent<Canvas>();
    if (!canvas || !canvas->worldSpace || !child->ActiveInHierarchy()) continue;
    // A canvas with nothing shown in it (a mutant picture on a gate of another function).
    const auto children = child->Children();
    if (std::none_of(children.begin(), children.end(),
                     [](const SceneObject* c) { return c->ActiveSelf(); }))
      continue;
    Vec2 c;
    float unit = 0;
    if (!WorldToScreen(child->Position(), c, unit)) continue;
    const Vec3 scale = child->LossyScale();
    const Vec2 half = canvas->referenceResolution * canvas->worldScale * unit *
                      Vec2(std::abs(scale.x), std::abs(scale.y)) * 0.5f;
    out.min = glm::min(out.min, c - half);
    out.max = glm::max(out.max, c + half);
  }
  return true;
}

bool UiSystem::ScreenRect(const SceneObject& object, Rect& out) const {
  float unit = 0;
  return object.ActiveInHierarchy() && LayOut(object, out, unit);
}

bool UiSystem::ShownRect(const SceneObject& object, Rect& out) const {
  float unit = 0;
  return LayOut(object, out, unit);
}

bool UiSystem::TextBounds(const Text& text, Rect& out) const {
  Rect box;
  float unit = 0;
  if (!LayOut(text.Object(), box, unit)) return false;
  const float pixels = text.fontSize * unit;
  out = UiPaint::TextBounds(text.text, FontAtlas::ForSize(pixels, text.bold), pixels, box,
                            text.alignment);
  return true;
}

bool UiSystem::LayOut(const SceneObject& object, Rect& out, float& unit) const {
  // The chain from the root canvas down to `object`, walked down to lay each level out.
  constexpr int kMaxDepth = 128;
  const SceneObject* chain[kMaxDepth];
  int depth = 0;
  const Canvas* canvas = nullptr;
  for (const SceneObject* o = &object; o && depth < kMaxDepth; o = o->Parent()) {
    chain[depth++] = o;
    if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsLive() && IsRootCanvas(*c)) {
      canvas = c;
      break;
    }
  }
  if (!canvas || canvas->worldSpace) return false;
  Frame f = ScreenRoot(*canvas, Screen(), input_);
  for (int i = depth - 2; i >= 0; --i) f = ChildFrame(f, *chain[i]);
  out = f.rect;
  unit = f.scale.y;
  return true;
}

void UiSystem::BeginGui() {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  if (inFrame_) {
    // The last pass never reached EndGui (an exception left OnGui): close it before the next.
    ImGui::ErrorCheckEndFrameRecover(LogRecovered, &log_);
    ImGui::EndFrame();
    inFrame_ = false;
  }
  const Vec2 screen = Screen();
  // A window back end sets the display size itself; headless, the screen is the display.
  if (!io.BackendPlatformName) {
    io.DisplaySize = ImVec2(screen.x, screen.y);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  }
  displayScale_ = screen.x > 0 && io.DisplaySize.x > 0 ? io.DisplaySize.x / screen.x : 1;
  // ImGui refuses a zero frame time.
  io.DeltaTime = std::max(clock_.DeltaTime(), 1e-5f);
  // The pointer as the game sees it, so scripted input clicks GUI buttons too. A press and a
  // release in one frame hold the button down for this frame and let go in the next.
  const Input& input = input_;
  io.MousePos = ImVec2(input.Position().x * displayScale_, input.Position().y * displayScale_);
  io.MouseDown[0] = input.Held() || input.Pressed();
  ImGui::NewFrame();
  inFrame_ = true;
  gui_.BeginFrame(displayScale_);

  DrawWorldItems(screen);
  for (const Canvas* canvas : canvases_)
    if (!canvas->worldSpace && IsRootCanvas(*canvas)) DrawCanvas(*canvas, screen);
}

void UiSystem::EndGui() {
  if (!inFrame_) return;
  ImGui::SetCurrentContext(context_);
  // A component that left a window or style open loses it here, with a log line, rather than
  // stopping the game on ImGui's assertion.
  ImGui::ErrorCheckEndFrameRecover(LogRecovered, &log_);
  gui_.EndFrame();
  ImGui::Render();
  inFrame_ = false;
}

void UiSystem::DrawScreenPrompt(std::string_view text) {
  if (!inFrame_) return;
  ImGui::SetCurrentContext(context_);
  const Vec2 screen = Screen() * displayScale_;
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  list.AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), UiPaint::Pack({0, 0, 0, 0.55f}));
  // A line a twelfth of the narrow side high, fitted to the width with a margin.
  const float side = std::min(screen.x, screen.y);
  ImFont* font = FontAtlas::ForSize(side / 12, true);
  const float pixels = UiPaint::FitWidth(text, font, side / 12, screen.x * 0.85f);
  UiPaint::Text(list, text, FontAtlas::ForSize(pixels, true), pixels, Rect{{0, 0}, screen},
                TextAlign::MiddleCenter, UiPaint::Pack({1, 1, 1, 1}));
}

void UiSystem::DrawCanvas(const Canvas& canvas, Vec2 screen) {
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  auto visit = [&](const SceneObject& o, const Frame& f) {
    if (f.alpha <= 0) return false;  // nothing below can show
    DrawObject(list, o, f, displayScale_);
    return true;
  };
  Walk(canvas.Object(), ScreenRoot(canvas, screen, input_), visit);
}

void UiSystem::DrawWorldItems(Vec2 screen) {
  worldScratch_.clear();
  const CameraView& view = cameras_.View();
  const Quat toView = glm::inverse(view.rotation);
  auto add = [&](Component* c, const SceneObject& group, int rank) {
    const float depth = (toView * (group.Position() - view.position)).z;
    if (depth > view.nearPlane) worldScratch_.push_back({depth, c, &group, rank});
  };
  for (WorldText* t : worldTexts_.Items())
    if (!t->text.empty()) add(t, t->Object(), 1);
  for (Canvas* c : canvases_) {
    if (!c->worldSpace || !IsRootCanvas(*c)) continue;
    const SceneObject* parent = c->Object().Parent();
    const WorldText* label = parent ? parent->GetComponentInParent<WorldText>() : nullptr;
    add(c, label && !label->text.empty() ? label->Object() : c->Object(), 0);
  }
  // Far first, so nearer labels cover farther ones; a group's items stay together.
  std::sort(worldScratch_.begin(), worldScratch_.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.depth != b.depth) return a.depth > b.depth;
    if (a.group != b.group) return std::less<const SceneObject*>()(a.group, b.group);
    return a.rank < b.rank;
  });

  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  // Whether the list's commands are now tested against the scene's depth.
  bool depthTested = false;
  auto depthTest = [&](bool on, float depth) {
    if (on) {
      WorldDepth::Begin(list, view.DepthBufferValue(depth));
    } else if (depthTested) {
      WorldDepth::End(list);
    }
    depthTested = on;
  };
  for (const WorldItem& item : worldScratch_) {
    const SceneObject& o = item.item->Object();
    Vec2 at;
    float ppu = 0;
    if (!WorldToScreen(o.Position(), at, ppu)) continue;
    const Vec3 scale = o.LossyScale();
    if (const auto* text = dynamic_cast<const WorldText*>(item.item)) {
      const float pixels = text->size * std::abs(scale.y) * ppu * displayScale_;
      // Beyond a screen's height a label is a smear; beyond a pixel it is noise.
      if (pixels < 1 || pixels > screen.y * 2 * displayScale_) continue;
      const Vec2 p = at * displayScale_;
      depthTest(text->depthTest, item.depth);
      UiPaint::Text(list, text->text, FontAtlas::ForSize(pixels, text->bold), pixels, Rect{p, p},
                    TextAlign::MiddleCenter, UiPaint::Pack(text->color));
    } else {
      depthTest(false, 0);
      const auto& canvas = static_cast<const Canvas&>(*item.item);
      const float unit = canvas.worldScale * ppu;
      const Vec2 size =
          canvas.referenceResolution * unit * Vec2(std::abs(scale.x), std::abs(scale.y));
      if (!(unit > 0) || size.y > screen.y * 2) continue;
      Frame root;
      root.rect = Rect{at - size * 0.5f, at + size * 0.5f};
      root.safe = root.rect;
      root.scale = Vec2(unit * std::abs(scale.x), unit * std::abs(scale.y));
      root.dp = unit;
      auto visit = [&](const SceneObject& obj, const Frame& f) {
        if (f.alpha <= 0) return false;
        DrawObject(list, obj, f, displayScale_);
        return true;
      };
      Walk(o, WithPanel(root, o), visit);
    }
  }
  // Screen canvases follow on the same list, over everything.
  depthTest(false, 0);
}

}  // namespace sky
