// Draws a world's Graphics with OpenGL ES 3.0 (WebGL 2 in a browser): one instanced draw per mesh
// and material of what the view can see, the outline hulls of outlined layers, and all lines in one
// more draw. Draw calls depend on how many kinds of things there are, not on how many.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/fwd.h"

namespace sky {

struct CameraView;

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;        // mesh instances drawn, outline hulls not counted
  int particles = 0;        // of those, particles drawn apart from whole instances
  int culled = 0;           // instances wholly outside the view, not sent to GL
  long long triangles = 0;  // of the mesh instances drawn: a software rasteriser's main cost
  int lineSegments = 0;
};

class GlRenderer {
 public:
  // Needs a current GL context. Null with `error` filled when shaders or buffers fail.
  static std::unique_ptr<GlRenderer> Create(std::string& error);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws what `graphics` holds as seen from `view`; the aspect comes from the drawable size.
  // What is drawn next (the GUI, world labels tested against the scene's depth) lands in the
  // same picture: the multisampled target stays bound until Resolve; a scaled scene is already
  // stretched over the window, with its depth, when Render returns.
  void Render(const Graphics& graphics, const CameraView& view, glm::ivec2 drawableSize);
  // Copies the last Render's full-size multisampled picture into the window and binds the
  // window again; nothing otherwise. Call it before reading or showing the window.
  void Resolve();
  // Figures of the last Render.
  const RenderStats& Stats() const { return stats_; }
  // Draws the scene with `samples` per pixel of multisampling (0: straight to the window),
  // at most what the driver offers, into a target of its own that Resolve copies into the
  // window. The count it draws with: 0 when the driver cannot make one
  // (tried at once for `drawableSize`), and it drops to 0 should a later size fail.
  int SetSamples(int samples, glm::ivec2 drawableSize);
  int Samples() const;
  // The share of each side of the window the scene is drawn at (SceneTarget): below 1 it is
  // drawn smaller and stretched over the window, the GUI still at the window's full size.
  void SetScale(float scale);
  float Scale() const;

  // A lost context (a browser dropping WebGL) takes every GL object with it. Lose forgets them
  // without a GL call, and Render and Resolve draw nothing until Restore, on the new context,
  // builds them again from what the renderer keeps on the CPU, the multisampling asked for
  // included. False, still lost, with `error` filled when they cannot be built. Every GL object
  // is made in one build step (or on demand from CPU data) and let go in one drop step, which
  // serve creation, destruction and both of these: a new kind of object joins those two.
  void Lose();
  bool Restore(std::string& error);
  bool Lost() const { return lost_; }

 private:
  struct Impl;
  GlRenderer();
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
  bool lost_ = false;
};

}  // namespace sky
