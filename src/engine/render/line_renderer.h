// A polyline drawn as a flat strip that always faces the camera: the aim line and similar
// guides. Enabled and live, it is listed in the world's Graphics; disabling it hides it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace sky {

// One corner of a line strip as the GL renderer uploads it.
struct LineVertex {
  Vec3 position;
  Color color;  // linear
};

class LineRenderer : public Component {
 public:
  // The most points data may give one line; each becomes two vertices every frame.
  static constexpr int kMaxPoints = 4096;

  std::vector<Vec3> positions;
  float width = 0.1f;         // world units
  Color color;                // as data writes it (sRGB)
  bool useWorldSpace = true;  // false: positions are in the object's local space
  bool dashed = false;        // every other segment is left out: a dashed guide

  void Reflect(Fields& f) override;

  int PositionCount() const { return static_cast<int>(positions.size()); }
  // Keeps the first points; new ones start at the last point (or the origin).
  void SetPositionCount(int count);
  // Out-of-range indices are ignored: a stale count from a caller never writes past the end.
  void SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const;
  void SetPositions(std::span<const Vec3> points);

  // Appends this line's strip, two corners per point and two triangles per segment, facing
  // `cameraPosition` (a dashed line skips the triangles of every second segment). Nothing for
  // fewer than two points or no width.
  void AppendStrip(Vec3 cameraPosition, std::vector<LineVertex>& vertices,
                   std::vector<uint32_t>& indices) const;

  void OnEnable() override;
  void OnDisable() override;
  ~LineRenderer() override;

 private:
  friend class Graphics;
  int registryIndex_ = -1;
};

}  // namespace sky
