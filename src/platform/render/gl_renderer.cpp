#include "platform/render/gl_renderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

namespace sky {

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& /*error*/) {
  return std::unique_ptr<GlRenderer>(new GlRenderer());
}

GlRenderer::~GlRenderer() = default;

void GlRenderer::Render(World& /*world*/, glm::ivec2 size) {
  glViewport(0, 0, size.x, size.y);
  glClearColor(0.53f, 0.74f, 0.92f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace sky
