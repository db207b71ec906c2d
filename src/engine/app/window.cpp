#include "engine/app/window.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <stb_image_write.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/camera/cameras.h"
#include "engine/render/frame_fences.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/scene_target.h"
#include "engine/services/input.h"
#include "engine/services/trace.h"
#include "engine/ui/gui_backend.h"
#include "engine/world.h"

namespace sky {

namespace {

// Shown frames Mesa may still be drawing under the offscreen driver: one keeps its rasteriser
// busy while the next frame is made (two drew no faster and held 30 MB more).
constexpr int kOffscreenFramesInFlight = 1;
// A phone's screen shows 60 frames a second.
constexpr float kFrameBudget = 1.0f / 60;

// Mesa's software rasteriser takes its frame's command blocks (64 KB each, hundreds for a
// crowd) from the heap and frees them when the frame is drawn. glibc handed the heap's top back
// to the system each time and the next frame faulted every page in again: nearly half of a
// fight's drawing thread, or nothing, as the heap happened to lie. The heap keeps what it had
// (up to 64 MB free at its top), and blocks of up to 32 MB, streamed buffers included, come
// from it rather than from a mapping of their own each frame.
void KeepHeapForTheDriver() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

}  // namespace

struct Window::Sdl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_GameController* controller = nullptr;
  ~Sdl() {
    if (controller) SDL_GameControllerClose(controller);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }
};

std::unique_ptr<Window> Window::Open(int width, int height, int samples, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  KeepHeapForTheDriver();
  std::unique_ptr<Window> w(new Window());
  w->sdl_ = std::make_unique<Sdl>();
  // OpenGL ES 3.0 everywhere (WebGL 2 in a browser), so one set of shaders runs on every target.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // The window itself is single-sampled (WebGL's antialias off): the renderer draws the scene
  // and then the GUI into a multisampled target of its own and resolves it after the GUI, which
  // reads back the same way everywhere, screenshots included.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  w->sdl_->window =
      SDL_CreateWindow("Skydrop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->sdl_->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->sdl_->context = SDL_GL_CreateContext(w->sdl_->window);
  if (!w->sdl_->context) {
    error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_SetSwapInterval(1);
  // The offscreen driver's swap neither flushes nor waits: the window bounds the frames queued.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "offscreen") == 0)
    w->fences_ = std::make_unique<FrameFences>(kOffscreenFramesInFlight);
  SDL_GL_GetDrawableSize(w->sdl_->window, &w->width_, &w->height_);
  w->renderer_ = GlRenderer::Create(error);
  if (!w->renderer_) return nullptr;
  w->samples_ = w->topSamples_ = w->samplesAsked_ =
      w->renderer_->SetSamples(samples, {w->width_, w->height_});
  w->gui_ = GuiBackend::Create(w->sdl_->window, w->sdl_->context, error);
  if (!w->gui_ && !error.empty()) return nullptr;
  // Rumble is optional: no controller, no pulses, nothing else changes.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    for (int i = 0; i < SDL_NumJoysticks() && !w->sdl_->controller; ++i)
      if (SDL_IsGameController(i)) w->sdl_->controller = SDL_GameControllerOpen(i);
  }
  return w;
}

Window::~Window() {
  // GL objects go before the context that owns them.
  gui_.reset();
  renderer_.reset();
  fences_.reset();
}

#ifdef __EMSCRIPTEN__
// The page's own listeners (shell.html) count what SDL's events tell late or not at all: the
// WebGL context's loss and restorations (and, read by TakeHidden, the page's hides).
void Window::PollContext() {
  // clang-format off
  const int gl = EM_ASM_INT({
    return (Module.glContextLost ? 1 : 0) | ((Module.glContextRestores | 0) << 1);
  });
  // clang-format on
  const bool lostNow = (gl & 1) != 0;
  const int restores = gl >> 1;
  // A loss and its restoration may both fall between two frames: the count tells.
  if (!contextLost_ && (lostNow || restores != contextRestores_)) {
    renderer_->Lose();
    if (gui_) gui_->Lose();
    contextLost_ = true;
    contextEvent_ = ContextEvent::Lost;
  }
  if (contextLost_ && !lostNow && !restoreFailed_) {
    contextRestores_ = restores;
    std::string error;
    if (renderer_->Restore(error) && (!gui_ || gui_->Restore(error))) {
      contextLost_ = false;
      contextEvent_ = ContextEvent::Restored;
    } else {
      // Tried once: the same context would refuse the same objects again.
      restoreFailed_ = true;
      contextError_ = error;
      contextEvent_ = ContextEvent::RestoreFailed;
    }
  }
}
#endif

void Window::PollInput(Input& input) {
#ifdef __EMSCRIPTEN__
  PollContext();
#endif
  SDL_Event e;
  auto size = [&] { return glm::vec2(width_, height_); };
  // Mouse events come in window points, the screen is measured in drawable pixels; on a HiDPI
  // display the two differ, so points are scaled to pixels.
  auto pixels = [&](int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_->window, &w, &h);
    const glm::vec2 scale = w > 0 && h > 0 ? size() / glm::vec2(w, h) : glm::vec2(1);
    return glm::vec2(static_cast<float>(x), static_cast<float>(y)) * scale;
  };
  while (SDL_PollEvent(&e)) {
    if (gui_) gui_->ProcessEvent(e);
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          SDL_GL_GetDrawableSize(sdl_->window, &width_, &height_);
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                   e.window.event == SDL_WINDOWEVENT_HIDDEN) {
          // Offscreen and headless runs never see these, so they are never held.
          hidden_ = true;
        }
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && e.key.keysym.sym == SDLK_F1) input.FeedKeyDown(Key::F1);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        input.Feed({e.type == SDL_MOUSEBUTTONDOWN ? PointerEventType::Down : PointerEventType::Up,
                    pixels(e.button.x, e.button.y)});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.Feed({PointerEventType::Move, pixels(e.motion.x, e.motion.y)});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // The game follows one finger, the first down: a second one resting on the screen
        // neither moves the aim nor ends the drag when lifted.
        if (e.type == SDL_FINGERDOWN && !finger_) finger_ = e.tfinger.fingerId;
        if (!finger_ || *finger_ != e.tfinger.fingerId) break;
        const PointerEventType type = e.type == SDL_FINGERDOWN ? PointerEventType::Down
                                      : e.type == SDL_FINGERUP ? PointerEventType::Up
                                                               : PointerEventType::Move;
        if (type == PointerEventType::Up) finger_.reset();
        // Finger positions are fractions of the window, so they map straight to drawable pixels.
        input.Feed({type, glm::vec2(e.tfinger.x, e.tfinger.y) * size()});
        break;
      }
      default:
        break;
    }
  }
  input.SetScreenSize({width_, height_});
#ifdef __EMSCRIPTEN__
  // The page keeps its CSS safe-area insets in Module.safeAreaInsets (CSS pixels: top, right,
  // bottom, left); the drawing buffer has devicePixelRatio pixels to each of those.
  int pointsWide = 0, pointsHigh = 0;
  SDL_GetWindowSize(sdl_->window, &pointsWide, &pointsHigh);
  const float pixelsPerDp = pointsWide > 0 ? static_cast<float>(width_) / pointsWide : 1;
  input.SetPixelsPerDp(pixelsPerDp);
  // clang-format off
  const auto inset = [](int side) {
    return static_cast<float>(EM_ASM_DOUBLE({
      var insets = Module.safeAreaInsets;
      var v = insets ? Number(insets[$0]) : 0;
      return isFinite(v) && v > 0 ? v : 0;
    }, side));
  };
  // clang-format on
  input.SetSafeInsets({inset(0) * pixelsPerDp, inset(1) * pixelsPerDp, inset(2) * pixelsPerDp,
                       inset(3) * pixelsPerDp});
#endif
}

void Window::Render(World& world) {
  UpdateRenderScale(world);
  renderer_->Render(world.Graphics(), world.Cameras().View(), {width_, height_});
}

void Window::SetRenderScale(const RenderScaleOptions& options) {
  scaleOptions_ = options;
  scaleDensity_ = 0;
}

float Window::Density() const {
  int points = 0, unused = 0;
  SDL_GetWindowSize(sdl_->window, &points, &unused);
  return points > 0 && width_ > 0 ? static_cast<float>(width_) / static_cast<float>(points) : 1;
}

void Window::UpdateRenderScale(World& world) {
  const float density = Density();
  std::string_view reason;
  if (scaleDensity_ == 0) {
    const RenderScaleOptions& o = scaleOptions_;
    resolution_.Reset(
        o.fixedScale ? *o.fixedScale : DynamicResolution::TopScale(density, o.densityCap),
        o.adapting && !o.fixedScale, topSamples_, o.samplesAdapt);
    reason = "start";
  } else if (density != scaleDensity_) {
    if (!scaleOptions_.fixedScale)
      resolution_.SetTop(DynamicResolution::TopScale(density, scaleOptions_.densityCap));
    reason = "density";
  } else {
    reason = resolution_.LastReason();
  }
  scaleDensity_ = density;
  renderer_->SetScale(resolution_.Scale());
  // Only a change of what is asked remakes the multisampled target: a driver that refuses it
  // leaves none, and is not asked again each frame. A lost context would refuse any, so the
  // change waits for the new one.
  if (resolution_.Samples() != samplesAsked_ && !renderer_->Lost()) {
    samplesAsked_ = resolution_.Samples();
    samples_ = renderer_->SetSamples(samplesAsked_, {width_, height_});
  }
  const float scale = renderer_->Scale();
  const glm::ivec2 size = SceneTarget::ScaledSize({width_, height_}, scale);
  if (scale == tracedScale_ && samples_ == tracedSamples_ && size == tracedSize_) return;
  // A new window size alone changes the picture's size, not the scale.
  if (scale == tracedScale_ && samples_ == tracedSamples_) reason = "resize";
  tracedScale_ = scale;
  tracedSamples_ = samples_;
  tracedSize_ = size;
  if (Trace* trace = world.Trace())
    trace->Record("render_scale",
                  {{"scale", std::round(static_cast<double>(scale) * 1000) / 1000},
                   {"width", size.x},
                   {"height", size.y},
                   {"density", std::round(static_cast<double>(density) * 1000) / 1000},
                   {"reason", reason},
                   {"samples", samples_}});
}

void Window::ShowCursor(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  if (gui_) gui_->SetCursorVisible(visible);
}

bool Window::CursorShown() const {
  return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void Window::BeginGui() {
  if (gui_) gui_->NewFrame();
}

void Window::EndGui() {
  if (gui_) gui_->RenderDrawData();
  // The GUI went into the scene's multisampled picture, world labels tested against its depth.
  renderer_->Resolve();
}

void Window::OpenUrl(const std::string& url) {
#ifdef __EMSCRIPTEN__
  // An ad host (MRAID) opens the address itself; a plain page opens it in a new window.
  // clang-format off
  EM_ASM({
    var url = UTF8ToString($0);
    if (typeof window.mraid === 'object' && window.mraid && typeof window.mraid.open === 'function') {
      window.mraid.open(url);
    } else {
      window.open(url, '_blank');
    }
  }, url.c_str());
  // clang-format on
#else
  (void)url;  // the desktop game has no full game to send the player to
#endif
}

void Window::Rumble(float strength, int milliseconds) {
#ifdef __EMSCRIPTEN__
  // A phone's browser has no controller but may vibrate, for as long as the pulse lasts. Only
  // once the player touched the page: before that the browser refuses, with a console warning.
  // clang-format off
  EM_ASM({
    var activation = navigator.userActivation;
    if (navigator.vibrate && (!activation || activation.hasBeenActive)) navigator.vibrate($0);
  }, milliseconds);
  // clang-format on
#endif
  if (!sdl_->controller) return;
  const auto level = static_cast<Uint16>(glm::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
  SDL_GameControllerRumble(sdl_->controller, level, level, static_cast<Uint32>(milliseconds));
}

void Window::Present() {
  SDL_GL_SwapWindow(sdl_->window);
  if (fences_) fences_->EndFrame();
  // From one shown frame to the next: in a browser the repaint's pace, which the drawing of a
  // frame slows down long before the game's own work does.
  const auto now = std::chrono::steady_clock::now();
  if (lastPresent_)
    resolution_.Feed(std::chrono::duration<float>(now - *lastPresent_).count(), kFrameBudget);
  lastPresent_ = now;
}

bool Window::SaveScreenshot(const std::string& path, std::string& error) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL reads bottom-up; PNG rows go top-down.
  const size_t stride = static_cast<size_t>(width_) * 4;
  std::vector<unsigned char> flipped(pixels.size());
  for (int y = 0; y < height_; ++y)
    std::copy_n(pixels.data() + stride * static_cast<size_t>(height_ - 1 - y), stride,
                flipped.data() + stride * static_cast<size_t>(y));
  if (!stbi_write_png(path.c_str(), width_, height_, 4, flipped.data(), static_cast<int>(stride))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool Window::TakeHidden() {
#ifdef __EMSCRIPTEN__
  // clang-format off
  const int hides = EM_ASM_INT({ return Module.pageHides | 0; });
  // clang-format on
  if (hides != pageHides_) hidden_ = true, pageHides_ = hides;
#endif
  return std::exchange(hidden_, false);
}

Window::ContextEvent Window::TakeContextEvent(std::string& error) {
  if (contextEvent_ == ContextEvent::RestoreFailed) error = contextError_;
  return std::exchange(contextEvent_, ContextEvent::None);
}

}  // namespace sky
