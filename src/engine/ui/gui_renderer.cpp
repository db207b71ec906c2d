#include "engine/ui/gui_renderer.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "engine/render/gl_api.h"
#include "engine/render/gl_program.h"
#include "engine/ui/sprite_textures.h"

namespace sky {
namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform mat4 projection;
out vec2 fragUv;
out vec4 fragColor;
void main() {
  fragUv = uv;
  fragColor = color;
  gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
uniform sampler2D image;
in vec2 fragUv;
in vec4 fragColor;
layout(location = 0) out vec4 outColor;
void main() { outColor = fragColor * texture(image, fragUv); }
)";

constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

// Points the vertex layout at the vertex `first` of the bound buffer: ES 3.0 has no base vertex
// for indexed draws, so a command's vertex offset moves the pointers instead.
void PointAttributes(size_t first) {
  const auto at = [first](size_t member) {
    return reinterpret_cast<const void*>(first * sizeof(ImDrawVert) + member);
  };
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        at(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        at(offsetof(ImDrawVert, col)));
}

}  // namespace

struct GuiRenderer::Gl {
  GLuint program = 0;
  GLint projection = -1;
  GLuint vao = 0, vertices = 0, indices = 0;
  GLuint font = 0;               // the atlas texture this renderer made
  ImFontAtlas* atlas = nullptr;  // and the atlas it belongs to

  ~Gl() { Drop(true); }

  // The program and the buffers; the font and sprite textures are made on the next NewFrame
  // from the pictures kept on the CPU.
  bool Build(std::string& error) {
    program = LinkProgram(kVertex, kFragment, error);
    if (!program) return false;
    projection = glGetUniformLocation(program, "projection");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glUseProgram(0);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vertices);
    glGenBuffers(1, &indices);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);  // kept by the vertex array
    for (GLuint attribute = 0; attribute < 3; ++attribute) glEnableVertexAttribArray(attribute);
    PointAttributes(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
  }

  // Lets go of every GL object: deleted while the context stands, only forgotten once it is
  // lost. The atlas loses the texture this renderer gave it, so the next NewFrame makes another.
  void Drop(bool contextStands) {
    if (atlas && atlas->TexID == reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(font)))
      atlas->SetTexID(nullptr);
    if (contextStands) {
      if (font) glDeleteTextures(1, &font);
      SpriteTextures::Release();
      glDeleteBuffers(1, &vertices);
      glDeleteBuffers(1, &indices);
      glDeleteVertexArrays(1, &vao);
      if (program) glDeleteProgram(program);
    } else {
      SpriteTextures::Forget();
    }
    font = program = vao = vertices = indices = 0;
    projection = -1;
  }

  // Every state the GUI draws with, set rather than saved and restored.
  void Begin(const ImDrawData& data, int width, int height) const {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    const float l = data.DisplayPos.x, r = l + data.DisplaySize.x;
    const float t = data.DisplayPos.y, b = t + data.DisplaySize.y;
    const float ortho[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b),       0,
                             0,           0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t),
                             0,           1};
    glUseProgram(program);
    glUniformMatrix4fv(projection, 1, GL_FALSE, ortho);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
  }
};

std::unique_ptr<GuiRenderer> GuiRenderer::Create(std::string& error) {
  auto gl = std::make_unique<Gl>();
  if (!gl->Build(error)) return nullptr;
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "skydrop_gles3";
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return std::unique_ptr<GuiRenderer>(new GuiRenderer(std::move(gl)));
}

GuiRenderer::GuiRenderer(std::unique_ptr<Gl> gl) : gl_(std::move(gl)) {}
GuiRenderer::~GuiRenderer() = default;

void GuiRenderer::Lose() {
  if (lost_) return;
  gl_->Drop(false);
  lost_ = true;
}

bool GuiRenderer::Restore(std::string& error) {
  if (!lost_) return true;
  if (!gl_->Build(error)) {
    gl_->Drop(true);
    return false;
  }
  lost_ = false;
  return true;
}

void GuiRenderer::NewFrame() {
  if (lost_) return;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // The atlas may be shared with other contexts: a texture already made for it is kept.
  if (atlas && !atlas->TexID) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!gl_->font) glGenTextures(1, &gl_->font);
    glBindTexture(GL_TEXTURE_2D, gl_->font);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(gl_->font)));
    gl_->atlas = atlas;
  }
  SpriteTextures::Upload();
}

void GuiRenderer::Draw(const ImDrawData* data) {
  if (!data || lost_) return;
  const ImVec2 scale = data->FramebufferScale;
  const int width = static_cast<int>(data->DisplaySize.x * scale.x);
  const int height = static_cast<int>(data->DisplaySize.y * scale.y);
  if (width <= 0 || height <= 0) return;
  const Gl& gl = *gl_;
  gl.Begin(*data, width, height);
  const ImVec2 origin = data->DisplayPos;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList& list = *data->CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * sizeof(ImDrawVert),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.IdxBuffer.Size) * sizeof(ImDrawIdx),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    unsigned int pointedAt = 0;
    PointAttributes(0);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
          gl.Begin(*data, width, height);
        } else {
          cmd.UserCallback(&list, &cmd);
        }
        continue;
      }
      const float x0 = (cmd.ClipRect.x - origin.x) * scale.x;
      const float y0 = (cmd.ClipRect.y - origin.y) * scale.y;
      const float x1 = (cmd.ClipRect.z - origin.x) * scale.x;
      const float y1 = (cmd.ClipRect.w - origin.y) * scale.y;
      if (x1 <= x0 || y1 <= y0) continue;
      // GL's scissor box counts rows from the bottom.
      glScissor(static_cast<int>(x0), static_cast<int>(height - y1), static_cast<int>(x1 - x0),
                static_cast<int>(y1 - y0));
      if (cmd.VtxOffset != pointedAt) {
        PointAttributes(cmd.VtxOffset);
        pointedAt = cmd.VtxOffset;
      }
      glBindTexture(GL_TEXTURE_2D,
                    static_cast<GLuint>(reinterpret_cast<uintptr_t>(cmd.GetTexID())));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), kIndexType,
                     reinterpret_cast<const void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
    }
  }
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthRangef(0, 1);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace sky
