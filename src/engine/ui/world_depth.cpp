#include "engine/ui/world_depth.h"

#include <imgui.h>

#include <cstdint>
#include <cstring>

#include "engine/render/gl_api.h"

namespace sky {

namespace {

// The depth travels in the command's own data pointer, so recording one allocates nothing.
void* Encode(float depth) {
  uint32_t bits = 0;
  std::memcpy(&bits, &depth, sizeof bits);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
}

float Decode(const void* data) {
  const auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  float depth = 0;
  std::memcpy(&depth, &bits, sizeof depth);
  return depth;
}

void BeginDepthTest(const ImDrawList*, const ImDrawCmd* cmd) {
  // ImGui draws flat quads at one depth; a range of one value places every fragment at it.
  const float depth = Decode(cmd->UserCallbackData);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);  // labels hide behind the scene, never the scene behind them
  glDepthRangef(depth, depth);
}

void EndDepthTest(const ImDrawList*, const ImDrawCmd*) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthRangef(0, 1);
}

}  // namespace

void WorldDepth::Begin(ImDrawList& list, float depth) {
  list.AddCallback(&BeginDepthTest, Encode(depth));
}

void WorldDepth::End(ImDrawList& list) {
  list.AddCallback(&EndDepthTest, nullptr);
}

std::optional<float> WorldDepth::DepthOf(const ImDrawCmd& cmd) {
  if (cmd.UserCallback != &BeginDepthTest) return std::nullopt;
  return Decode(cmd.UserCallbackData);
}

bool WorldDepth::IsEnd(const ImDrawCmd& cmd) {
  return cmd.UserCallback == &EndDepthTest;
}

}  // namespace sky
