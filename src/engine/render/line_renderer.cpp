#include "engine/render/line_renderer.h"

#include "engine/data/fields.h"
#include "engine/render/color_space.h"
#include "engine/render/graphics.h"
#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(LineRenderer);

void LineRenderer::Reflect(Fields& f) {
  f("positions", positions, kWorldPosition.MaxItems(kMaxPoints));
  f("width", width, Range(0, 10000));
  f("color", color, kUnitInterval);
  f("useWorldSpace", useWorldSpace);
  f("dashed", dashed);
}

LineRenderer::~LineRenderer() {
  if (registryIndex_ >= 0) Graphics().Remove(*this);
}

void LineRenderer::OnEnable() {
  Graphics().Add(*this);
}
void LineRenderer::OnDisable() {
  Graphics().Remove(*this);
}

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) count = 0;
  const Vec3 fill = positions.empty() ? Vec3(0) : positions.back();
  positions.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (index < 0 || index >= PositionCount()) return;
  positions[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return Vec3(0);
  return positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vec3> points) {
  positions.assign(points.begin(), points.end());
}

void LineRenderer::AppendStrip(Vec3 cameraPosition, std::vector<LineVertex>& vertices,
                               std::vector<uint32_t>& indices) const {
  const size_t n = positions.size();
  if (n < 2 || !(width > 0)) return;
  const Mat4& toWorld = Object().WorldMatrix();
  auto point = [&](size_t i) {
    return useWorldSpace ? positions[i] : Vec3(toWorld * Vec4(positions[i], 1));
  };
  const Color linear = LinearFromSrgb(color);
  const auto first = static_cast<uint32_t>(vertices.size());
  Vec3 side{0};
  Vec3 previous = point(0), current = previous;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 next = i + 1 < n ? point(i + 1) : current;
    // The tangent at a joint averages both segments, so the strip bends without gaps.
    const Vec3 tangent = Normalized(next - previous);
    const Vec3 across = Normalized(glm::cross(tangent, cameraPosition - current));
    // Points looked at straight along the line, or repeated, keep the last good side.
    if (across != Vec3(0)) side = across * (width * 0.5f);
    vertices.push_back({current - side, linear});
    vertices.push_back({current + side, linear});
    previous = current;
    current = next;
  }
  for (uint32_t s = 0; s + 1 < n; ++s) {
    if (dashed && s % 2 == 1) continue;
    const uint32_t a = first + s * 2;
    indices.insert(indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
}

}  // namespace sky
