// Pointer input state for one frame (a finger or the mouse), fed with events by the app or by an
// input script in headless runs, and the few keys the engine's tools listen to.
#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace sky {

enum class PointerEventType { Down, Move, Up };

struct PointerEvent {
  PointerEventType type;
  glm::vec2 position;  // pixels from the top-left
};

// The strips along the screen's edges that a notch, rounded corners or a home bar may cover, in
// pixels.
struct ScreenInsets {
  float top = 0, right = 0, bottom = 0, left = 0;
};

// Keys a desktop window reports; the game itself is played by pointer only.
enum class Key { F1, Count };

class Input {
 public:
  // Went down this frame.
  bool Pressed() const { return pressed_; }
  bool Held() const { return held_; }
  // Went up this frame.
  bool Released() const { return released_; }
  glm::vec2 Position() const { return position_; }

  glm::ivec2 ScreenSize() const { return screenSize_; }
  void SetScreenSize(glm::ivec2 size) { screenSize_ = size; }
  // The part of the screen that UI may use is inside these (a browser's safe-area insets).
  ScreenInsets SafeInsets() const { return safeInsets_; }
  void SetSafeInsets(ScreenInsets insets) { safeInsets_ = insets; }
  // Screen pixels per density-independent pixel (a browser's CSS pixel); 0 where the platform
  // has no such unit (a desktop window), and UI takes its own canvas unit for one.
  float PixelsPerDp() const { return pixelsPerDp_; }
  void SetPixelsPerDp(float pixels) { pixelsPerDp_ = pixels; }

  // Went down this frame (a key held down does not repeat).
  bool KeyPressed(Key key) const { return keysPressed_[static_cast<int>(key)]; }
  void FeedKeyDown(Key key) { keysPressed_[static_cast<int>(key)] = true; }

  void BeginFrame() {
    pressed_ = false;
    released_ = false;
    for (bool& k : keysPressed_) k = false;
  }
  // A down and an up within one frame report both Pressed and Released, so a quick tap is never
  // lost. A down while already held and an up while not held only move the pointer.
  void Feed(const PointerEvent& event);

  // Events made during a frame (a player driven from code) wait here and are fed at the next
  // frame's input, after the platform's own, so buttons and aiming see them as a finger's.
  void Queue(const PointerEvent& event) { queued_.push_back(event); }
  void FeedQueued();

  // Every event fed from now on is appended to `log` as well (a recording of the run's input);
  // null stops it. The log is the caller's and must outlive its use here.
  void SetFeedLog(std::vector<PointerEvent>* log) { feedLog_ = log; }

 private:
  bool pressed_ = false;
  bool held_ = false;
  bool released_ = false;
  glm::vec2 position_{0.0f, 0.0f};
  glm::ivec2 screenSize_{0, 0};
  ScreenInsets safeInsets_;
  float pixelsPerDp_ = 0;
  std::vector<PointerEvent> queued_;
  std::vector<PointerEvent>* feedLog_ = nullptr;
  bool keysPressed_[static_cast<int>(Key::Count)] = {};
};

}  // namespace sky
