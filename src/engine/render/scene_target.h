// Where the 3D scene is drawn: straight into the window, into a multisampled target of its own
// that the GUI is drawn into too and that is resolved into the window after it, or, at a render
// scale below 1, into a smaller picture that is stretched over the window with its depth before
// the GUI, so the GUI keeps the window's full density and world labels still hide behind nearer
// things. Needs a current GL context for all but ScaledSize.
#pragma once

#include <glm/glm.hpp>

#include "engine/render/gl_api.h"

namespace sky {

class SceneTarget {
 public:
  // The smallest share of the window's side the scene is drawn at.
  static constexpr float kMinScale = 0.25f;

  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // Multisampling with `samples` per pixel (0: none), at most what the driver offers, tried at
  // once for `windowSize`. The count it draws with: 0 when the driver cannot make the target,
  // and it drops to 0 should a later size fail.
  int SetSamples(int samples, glm::ivec2 windowSize);
  int Samples() const { return samples_; }

  // The share of each side of the window the scene is drawn at, from kMinScale to 1 (anything
  // else is brought into that range). Once the driver refused a scaled picture it stays at 1.
  void SetScale(float scale);
  float Scale() const { return scale_; }
  // The picture's size at `scale` of a window of `windowSize`: rounded, at least 1 each way.
  static glm::ivec2 ScaledSize(glm::ivec2 windowSize, float scale);

  // Binds what the scene goes into for a window of `windowSize` and returns its size, the
  // viewport to draw with.
  glm::ivec2 Begin(glm::ivec2 windowSize);
  // After the scene: a scaled picture is stretched over the window now, colour and depth, and
  // the window is bound; a full-size multisampled one stays bound until Resolve.
  void EndScene();
  // Copies a full-size multisampled picture into the window and binds the window; nothing
  // otherwise.
  void Resolve();

  // Lets go of every GL object: deleted while the context stands, only forgotten once it is lost.
  // The samples and the scale are kept, and the next Begin makes what they need again.
  void Drop(bool contextStands);

 private:
  bool BindMultisampled(glm::ivec2 size);
  bool MakeMultisampled(glm::ivec2 size);
  void ResolveMultisampled(glm::ivec2 size, GLbitfield buffers, GLuint into) const;
  void DeleteMultisampled();
  bool BindScaled(glm::ivec2 size);
  bool MakeScaled(glm::ivec2 size);
  void DeleteScaled();
  void Stretch(glm::ivec2 windowSize) const;
  // The window's colour format, which a multisampled picture must match to be resolved.
  GLenum ColorFormat();

  GLenum colorFormat_ = 0;
  int samples_ = 0;
  GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  glm::ivec2 msaaSize_{0};

  float scale_ = 1;
  bool scaleRefused_ = false;
  // The scaled picture, as textures the stretching pass samples, and that pass.
  GLuint scaledFbo_ = 0, scaledColor_ = 0, scaledDepth_ = 0;
  glm::ivec2 scaledSize_{0};
  GLuint stretchProgram_ = 0, emptyVao_ = 0;

  // What the frame in progress was drawn into.
  glm::ivec2 windowSize_{0}, sceneSize_{0};
  bool scaled_ = false, multisampled_ = false;
  glm::ivec2 pendingResolve_{0};
};

}  // namespace sky
