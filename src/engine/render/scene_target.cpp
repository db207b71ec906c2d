#include "engine/render/scene_target.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/gl_program.h"

namespace sky {

namespace {

// One triangle over the window; the picture's colour and depth are copied to each pixel it
// covers, the colour blended between the picture's pixels.
const char* const kStretchVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kStretchFragment = R"(
uniform sampler2D uColor;
uniform highp sampler2D uDepth;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = texture(uColor, vUv);
  gl_FragDepth = texture(uDepth, vUv).r;
}
)";

void Clear(glm::ivec2 size) {
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

GLuint MakeTexture(GLenum internalFormat, GLenum format, GLenum type, GLint filter,
                   glm::ivec2 size) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), size.x, size.y, 0, format,
               type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace

SceneTarget::~SceneTarget() {
  Drop(true);
}

void SceneTarget::Drop(bool contextStands) {
  if (contextStands) {
    DeleteMultisampled();
    DeleteScaled();
    if (stretchProgram_) glDeleteProgram(stretchProgram_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  }
  msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
  msaaSize_ = glm::ivec2(0);
  scaledFbo_ = scaledColor_ = scaledDepth_ = 0;
  scaledSize_ = glm::ivec2(0);
  stretchProgram_ = emptyVao_ = 0;
  colorFormat_ = 0;  // the new context's window may have another
  pendingResolve_ = glm::ivec2(0);
}

int SceneTarget::SetSamples(int samples, glm::ivec2 windowSize) {
  DeleteMultisampled();
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  samples_ = std::clamp(samples, 0, std::max(most, 0));
  if (samples_ > 0 && windowSize.x > 0 && windowSize.y > 0) MakeMultisampled(windowSize);
  return samples_;
}

void SceneTarget::SetScale(float scale) {
  if (scaleRefused_) return;
  // NaN fails both comparisons and is taken as the full size.
  scale_ = scale >= kMinScale ? std::min(scale, 1.0f) : scale < kMinScale ? kMinScale : 1.0f;
}

glm::ivec2 SceneTarget::ScaledSize(glm::ivec2 windowSize, float scale) {
  const auto side = [scale](int pixels) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels) * scale)));
  };
  return {side(windowSize.x), side(windowSize.y)};
}

glm::ivec2 SceneTarget::Begin(glm::ivec2 windowSize) {
  windowSize_ = windowSize;
  pendingResolve_ = glm::ivec2(0);
  const glm::ivec2 size = ScaledSize(windowSize, scale_);
  scaled_ = size != windowSize && BindScaled(size);
  if (scaled_) {
    sceneSize_ = size;
    multisampled_ = false;
  } else {
    sceneSize_ = windowSize;
    multisampled_ = BindMultisampled(windowSize);
    if (!multisampled_) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  Clear(sceneSize_);
  return sceneSize_;
}

void SceneTarget::EndScene() {
  if (!scaled_) {
    if (multisampled_) pendingResolve_ = sceneSize_;
    return;
  }
  // A multisampled picture is resolved into the textures first: only a single-sampled one can
  // be sampled, and only a same-size copy can resolve.
  if (msaaFbo_ && msaaSize_ == sceneSize_)
    ResolveMultisampled(sceneSize_, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, scaledFbo_);
  Stretch(windowSize_);
}

void SceneTarget::Resolve() {
  if (pendingResolve_.x <= 0) return;
  ResolveMultisampled(pendingResolve_, GL_COLOR_BUFFER_BIT, 0);
  pendingResolve_ = glm::ivec2(0);
}

GLenum SceneTarget::ColorFormat() {
  if (colorFormat_) return colorFormat_;
  // The resolving blit needs the window's own colour format: with alpha or without.
  GLint alphaBits = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK,
                                        GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
  colorFormat_ = alphaBits > 0 ? GL_RGBA8 : GL_RGB8;
  return colorFormat_;
}

// Binds the multisampled target, (re)made when the size changes. False, drawing without it from
// then on, when samples are off or the driver cannot make or resolve it.
bool SceneTarget::BindMultisampled(glm::ivec2 size) {
  if (samples_ <= 0) return false;
  if ((!msaaFbo_ || msaaSize_ != size) && !MakeMultisampled(size)) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
  return true;
}

// Makes the target for `size`; when the driver refuses it, deletes what was made and turns
// multisampling off, so the scene goes without it.
bool SceneTarget::MakeMultisampled(glm::ivec2 size) {
  DeleteMultisampled();
  TakeGlErrors();  // errors left by others are not this target's
  const GLenum format = ColorFormat();
  glGenFramebuffers(1, &msaaFbo_);
  glGenRenderbuffers(1, &msaaColor_);
  glGenRenderbuffers(1, &msaaDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, format, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // One resolve at once, so a driver that refuses it is found before a frame is lost to it.
  if (complete) {
    Clear(size);
    ResolveMultisampled(size, GL_COLOR_BUFFER_BIT, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Every error the trial raised is taken here, so none is left for others to find.
  const bool failed = TakeGlErrors() || !complete;
  if (failed) {
    DeleteMultisampled();
    samples_ = 0;
    return false;
  }
  msaaSize_ = size;
  return true;
}

void SceneTarget::ResolveMultisampled(glm::ivec2 size, GLbitfield buffers, GLuint into) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, into);
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, buffers, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneTarget::DeleteMultisampled() {
  if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
  const GLuint buffers[] = {msaaColor_, msaaDepth_};
  if (msaaColor_ || msaaDepth_) glDeleteRenderbuffers(2, buffers);
  msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
  msaaSize_ = glm::ivec2(0);
}

// Binds what a scaled scene is drawn into: the multisampled target at that size when samples
// are on, else the textures themselves. False, and no scaling from then on, when the driver
// cannot make the textures or the pass that stretches them.
bool SceneTarget::BindScaled(glm::ivec2 size) {
  if ((!scaledFbo_ || scaledSize_ != size) && !MakeScaled(size)) {
    DeleteScaled();
    scaleRefused_ = true;
    scale_ = 1;
    return false;
  }
  if (!BindMultisampled(size)) glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
  return true;
}

bool SceneTarget::MakeScaled(glm::ivec2 size) {
  DeleteScaled();
  TakeGlErrors();
  if (!stretchProgram_) {
    std::string error;
    stretchProgram_ = LinkProgram(kStretchVertex, kStretchFragment, error);
    if (!stretchProgram_) return false;
    glUseProgram(stretchProgram_);
    glUniform1i(glGetUniformLocation(stretchProgram_, "uColor"), 0);
    glUniform1i(glGetUniformLocation(stretchProgram_, "uDepth"), 1);
    glUseProgram(0);
    glGenVertexArrays(1, &emptyVao_);
  }
  // The same colour format as the multisampled target, which a resolve into it needs.
  const bool alpha = ColorFormat() == GL_RGBA8;
  scaledColor_ =
      MakeTexture(ColorFormat(), alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR, size);
  // Depth is copied as it is: a blend of two depths would put a label behind neither.
  scaledDepth_ =
      MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST, size);
  glGenFramebuffers(1, &scaledFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaledColor_, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, scaledDepth_, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (TakeGlErrors() || !complete) return false;
  scaledSize_ = size;
  return true;
}

void SceneTarget::DeleteScaled() {
  if (scaledFbo_) glDeleteFramebuffers(1, &scaledFbo_);
  const GLuint textures[] = {scaledColor_, scaledDepth_};
  if (scaledColor_ || scaledDepth_) glDeleteTextures(2, textures);
  scaledFbo_ = scaledColor_ = scaledDepth_ = 0;
  scaledSize_ = glm::ivec2(0);
}

// Every pixel of the window takes the picture's colour and depth; depth is written, so the
// test must run, and always passes.
void SceneTarget::Stretch(glm::ivec2 windowSize) const {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowSize.x, windowSize.y);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glUseProgram(stretchProgram_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, scaledDepth_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scaledColor_);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glDepthFunc(GL_LESS);
  glUseProgram(0);
}

}  // namespace sky
