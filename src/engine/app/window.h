// The window: SDL2 with an OpenGL ES 3.0 context (WebGL 2 in a browser), pointer input from the
// mouse or touch, and screenshots read back before the swap.
#pragma once

#include <chrono>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/dynamic_resolution.h"
#include "engine/frame_backend.h"

namespace sky {
class FrameFences;
class GlRenderer;
class GuiBackend;
}  // namespace sky

namespace sky {

// How the window chooses the share of its pixels the scene is drawn at; the GUI always gets all.
struct RenderScaleOptions {
  // The most pixels per point (a browser's CSS pixel) the scene is drawn at.
  float densityCap = 2;
  // A fixed share of the window's pixels along each side instead, from 0.25 to 1.
  std::optional<float> fixedScale;
  // Lowered and raised by the measured frame intervals (never with a fixed scale).
  bool adapting = true;
  // While adapting, the multisampling is dropped before the scale is lowered; false keeps the
  // samples a user asked for.
  bool samplesAdapt = true;
};

class Window final : public FrameBackend {
 public:
  // Null with `error` filled when no window or GL context can be had. The scene is drawn with
  // `samples` per pixel of multisampling (0: none) where the driver offers them, else without.
  static std::unique_ptr<Window> Open(int width, int height, int samples, std::string& error);
  ~Window() override;

  void PollInput(Input& input) override;
  void Render(World& world) override;
  void BeginGui() override;
  void EndGui() override;
  void ShowCursor(bool visible) override;
  // In a browser: the ad host's mraid.open when the page has one, else a new window.
  void OpenUrl(const std::string& url) override;
  bool CursorShown() const;
  // A pulse on the first rumble-capable controller, if one is plugged in.
  void Rumble(float strength, int milliseconds);
  // Shows the frame; a requested screenshot is taken first. Under SDL's offscreen driver it also
  // waits until the driver has drawn every frame shown before this one (elsewhere the swap paces
  // them).
  void Present();
  bool SaveScreenshot(const std::string& path, std::string& error);

  // Samples per pixel the scene is drawn with: 0 without multisampling.
  int Samples() const { return samples_; }
  // Takes effect from the next frame; a "render_scale" trace line tells each scale and samples
  // drawn with.
  void SetRenderScale(const RenderScaleOptions& options);
  bool QuitRequested() const { return quit_; }
  // True once after the window (or the browser's page) was hidden or minimised, or, in a
  // browser, lost the focus; showing it again says nothing: the game resumes on a tap. A page's
  // hide is known before the frame's events are read, so the first frame back can hold still.
  bool TakeHidden();

  // What became of the GL context since the last call. A browser may drop the WebGL context and
  // give a new one later: the renderer and the GUI draw nothing in between and are rebuilt on
  // the new context by themselves. `error` says why a rebuild failed.
  enum class ContextEvent { None, Lost, Restored, RestoreFailed };
  ContextEvent TakeContextEvent(std::string& error);

 private:
  Window() = default;
  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<GuiBackend> gui_;
  std::unique_ptr<FrameFences> fences_;  // only where the swap itself does not bound the frames
  // Chooses and applies the render scale before a frame is drawn, tracing each change.
  void UpdateRenderScale(World& world);
  // Drawable pixels per window point.
  float Density() const;

  int width_ = 0, height_ = 0;
  int samples_ = 0;
  // The samples the window opened with, which the dynamic resolution drops and gives back.
  int topSamples_ = 0;
  // The samples last asked of the renderer, which may have given fewer.
  int samplesAsked_ = 0;
  RenderScaleOptions scaleOptions_;
  DynamicResolution resolution_;
  // The density the top scale was worked out for; 0 before the first frame or after new options.
  float scaleDensity_ = 0;
  float tracedScale_ = -1;
  int tracedSamples_ = -1;
  glm::ivec2 tracedSize_{0};
  // When the last frame was shown, for the interval the dynamic resolution is fed.
  std::optional<std::chrono::steady_clock::time_point> lastPresent_;
  bool quit_ = false;
  bool hidden_ = false;
#ifdef __EMSCRIPTEN__
  void PollContext();
  int pageHides_ = 0;
  int contextRestores_ = 0;
#endif
  bool contextLost_ = false;
  bool restoreFailed_ = false;
  ContextEvent contextEvent_ = ContextEvent::None;
  std::string contextError_;
  // The finger the pointer follows while it is down (SDL's finger id).
  std::optional<int64_t> finger_;
};

}  // namespace sky
