// The screen UI and the immediate-mode GUI pass (Dear ImGui). Runs headless too: layout, taps and
// GUI code work without a window; only drawing needs one.
//
// Retained UI lives under Canvas objects and is drawn on ImGui's background list at the start of
// the GUI pass, so immediate-mode windows from components' OnGui sit on top of it. Taps are
// resolved in ProcessInput, topmost canvas and last child first.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/fwd.h"
#include "engine/scene/handle.h"
#include "engine/scene/live_list.h"
#include "engine/scene/math.h"
#include "engine/ui/gui.h"
#include "engine/ui/rect.h"

struct ImGuiContext;

namespace sky {

class Button;
class Canvas;
class Text;
class WorldText;

class UiSystem {
 public:
  // The services it reads each frame: the log for GUI faults, the screen and pointer, the live
  // camera for world labels and the clock.
  UiSystem(Log& log, const Input& input, const Cameras& cameras, const Clock& clock);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // After the pointer was read: taps on buttons, panels that take the pointer.
  void ProcessInput(Input& input);
  // Around the components' OnGui calls.
  void BeginGui();
  void EndGui();

  // The pointer is over UI that takes input: a hit image or button of a screen canvas, or an
  // immediate-mode area. Game code asks before treating a press as its own (aiming).
  bool PointerOverUi() const { return pointerOverUi_; }
  // The press now held (or released this frame) began over such UI.
  bool PressStartedOnUi() const { return pressStartedOnUi_; }

  // The box of a UI object under a live screen canvas, in screen pixels; false when it is in none
  // or is not active.
  bool ScreenRect(const SceneObject& object, Rect& out) const;
  // The same box for an object as it would be when shown, even while it or an object above it is
  // inactive: for checking a layout at any screen size.
  bool ShownRect(const SceneObject& object, Rect& out) const;
  // The box the lines of `text` cover when it shows, measured in the font it is drawn with.
  bool TextBounds(const Text& text, Rect& out) const;
  // The current camera view's projection of a world point, in screen pixels, with the size of
  // one world unit there; false when the point is not in front of the camera.
  bool WorldToScreen(Vec3 world, Vec2& screen, float& pixelsPerUnit) const;
  // The box a world label covers on the screen, in screen pixels: its text as drawn, and the
  // world-space canvases under it (a counter's badge). False when nothing of it is in front of
  // the camera or its text is empty.
  bool WorldLabelRect(const WorldText& label, Rect& out) const;
  // The move along the view's up that keeps `mine`, as placed now, `margin` pixels clear of
  // `theirs` on the screen: zero when they do not meet; `at` is the world point the move is
  // measured at. `side` is kept by the caller from frame to frame (1: below theirs, -1: above,
  // 0: not in the way), so a label never flips across.
  Vec3 ClearOf(const WorldText& mine, Vec3 at, const WorldText& theirs, int& side,
               float margin = kLabelClearance) const;
  // Screen pixels ClearOf keeps between two labels unless told otherwise.
  static constexpr float kLabelClearance = 6.0f;

  // In a GUI pass: the whole screen dimmed and `text` across its middle, over everything else
  // (the prompt of a game held still until a tap).
  void DrawScreenPrompt(std::string_view text);

  // Immediate-mode widgets for OnGui.
  sky::Gui& Gui() { return gui_; }
  // The ImGui context every GUI call of this world runs in; the window's back end draws it.
  ImGuiContext* Context() const { return context_; }

  // Canvases and world labels are drawn while they are live; they register themselves.
  void Add(Canvas& canvas);
  void Remove(Canvas& canvas);
  void Add(WorldText& text);
  void Remove(WorldText& text);

 private:
  // A label and the boards below it (a counter's number and its badge) are one group: drawn
  // together at the label's depth, board first, so that of two overlapping counters the nearer
  // one covers the farther one's number as well as its badge.
  struct WorldItem {
    float depth;
    Component* item;
    const SceneObject* group;
    int rank;  // boards 0, the label 1
  };

  Vec2 Screen() const;
  // An object's box and pixels per canvas unit, whether or not it is active.
  bool LayOut(const SceneObject& object, Rect& out, float& unit) const;
  void SortCanvases();
  bool IsRootCanvas(const Canvas& canvas) const;
  // The topmost UI object that takes a press at `p`, or null.
  SceneObject* HitTest(Vec2 p);
  bool OverGuiArea(Vec2 p) const;
  void DrawWorldItems(Vec2 screen);
  void DrawCanvas(const Canvas& canvas, Vec2 screen);

  Log& log_;
  const Input& input_;
  const Cameras& cameras_;
  const Clock& clock_;
  ImGuiContext* context_ = nullptr;
  sky::Gui gui_;
  bool inFrame_ = false;
  float displayScale_ = 1;

  // Canvases keep their registration order, which breaks ties of sortOrder; a handful at most.
  std::vector<Canvas*> canvases_;
  LiveList<WorldText> worldTexts_{256};
  std::vector<WorldItem> worldScratch_;

  bool pointerOverUi_ = false;
  bool pressStartedOnUi_ = false;
  Ref<Button> pressedButton_;
};

}  // namespace sky
