#include "engine/ui/sprite_textures.h"

#include <vector>

#include "engine/render/gl_api.h"
#include "engine/ui/sprite_library.h"
#include "engine/ui/ui_paint.h"

namespace sky {

namespace {

void UploadOne(const SpritePixels& pixels, uintptr_t& texture) {
  if (texture || !pixels.IsSound()) return;
  // ImGui's packing is the byte order R, G, B, A in memory: what GL_RGBA reads.
  std::vector<uint32_t> packed(pixels.pixels.size());
  for (size_t i = 0; i < packed.size(); ++i) packed[i] = UiPaint::Pack(pixels.pixels[i]);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, packed.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  texture = id;
}

void ReleaseOne(const SpritePixels&, uintptr_t& texture) {
  if (!texture) return;
  const auto id = static_cast<GLuint>(texture);
  glDeleteTextures(1, &id);
  texture = 0;
}

void ForgetOne(const SpritePixels&, uintptr_t& texture) {
  texture = 0;
}

}  // namespace

void SpriteTextures::Upload() {
  SpriteLibrary::ForEachPixels(&UploadOne);
}

void SpriteTextures::Release() {
  SpriteLibrary::ForEachPixels(&ReleaseOne);
}

void SpriteTextures::Forget() {
  SpriteLibrary::ForEachPixels(&ForgetOne);
}

}  // namespace sky
