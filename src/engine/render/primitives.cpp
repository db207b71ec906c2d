#include "engine/render/primitives.h"

#include <cmath>
#include <numbers>

namespace sky {

void AddOrientedTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
  const Vec3& pa = mesh.vertices[a].position;
  const Vec3 n = glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
  // In a left-handed frame, counter-clockwise on screen means the cross product points away
  // from the viewer, that is against the outward side.
  if (glm::dot(n, outward) > 0) std::swap(b, c);
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr Color kWhite{1, 1, 1, 1};

uint32_t AddVertex(MeshData& mesh, Vec3 position, Vec3 normal) {
  mesh.vertices.push_back({position, normal, kWhite});
  return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

// A flat quad from four corners in order around its edge.
void AddQuad(MeshData& mesh, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal) {
  const uint32_t a = AddVertex(mesh, p0, normal), b = AddVertex(mesh, p1, normal);
  const uint32_t c = AddVertex(mesh, p2, normal), d = AddVertex(mesh, p3, normal);
  AddOrientedTriangle(mesh, a, b, c, normal);
  AddOrientedTriangle(mesh, a, c, d, normal);
}

MeshData Cube() {
  MeshData m;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      Vec3 n{0}, u{0}, v{0};
      n[axis] = sign;
      u[(axis + 1) % 3] = 0.5f;
      v[(axis + 2) % 3] = 0.5f;
      const Vec3 c = n * 0.5f;
      AddQuad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
    }
  }
  return m;
}

MeshData Sphere() {
  constexpr int kRings = 10, kSegments = 16;
  MeshData m;
  for (int r = 0; r <= kRings; ++r) {
    const float theta = kPi * static_cast<float>(r) / kRings;
    for (int s = 0; s <= kSegments; ++s) {
      const float phi = 2 * kPi * static_cast<float>(s) / kSegments;
      const Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                   std::sin(theta) * std::sin(phi)};
      AddVertex(m, n * 0.5f, n);
    }
  }
  auto at = [](int r, int s) { return static_cast<uint32_t>(r * (kSegments + 1) + s); };
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const uint32_t a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      const Vec3 mid = (m.vertices[a].normal + m.vertices[c].normal) * 0.5f;
      // Next to a pole one of the two triangles has two corners on it and no area.
      if (r > 0) AddOrientedTriangle(m, a, c, d, mid);
      if (r < kRings - 1) AddOrientedTriangle(m, a, b, c, mid);
    }
  }
  return m;
}

MeshData Cylinder() {
  constexpr int kSegments = 24;
  MeshData m;
  for (int s = 0; s < kSegments; ++s) {
    const float a0 = 2 * kPi * static_cast<float>(s) / kSegments;
    const float a1 = 2 * kPi * static_cast<float>(s + 1) / kSegments;
    const Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
    // Side: smooth normals along the ring.
    const uint32_t b0 = AddVertex(m, d0 * 0.5f + Vec3(0, -0.5f, 0), d0);
    const uint32_t b1 = AddVertex(m, d1 * 0.5f + Vec3(0, -0.5f, 0), d1);
    const uint32_t t1 = AddVertex(m, d1 * 0.5f + Vec3(0, 0.5f, 0), d1);
    const uint32_t t0 = AddVertex(m, d0 * 0.5f + Vec3(0, 0.5f, 0), d0);
    const Vec3 mid = Normalized(d0 + d1);
    AddOrientedTriangle(m, b0, b1, t1, mid);
    AddOrientedTriangle(m, b0, t1, t0, mid);
    // Caps: one fan triangle per segment each.
    for (float y : {-0.5f, 0.5f}) {
      const Vec3 n{0, y * 2, 0};
      const uint32_t c = AddVertex(m, {0, y, 0}, n);
      const uint32_t e0 = AddVertex(m, d0 * 0.5f + Vec3(0, y, 0), n);
      const uint32_t e1 = AddVertex(m, d1 * 0.5f + Vec3(0, y, 0), n);
      AddOrientedTriangle(m, c, e0, e1, n);
    }
  }
  return m;
}

MeshData Quad() {
  MeshData m;
  AddQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
  return m;
}

MeshData Plane() {
  MeshData m;
  AddQuad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
  return m;
}

}  // namespace

void RegisterPrimitives() {
  static const bool registered = [] {
    MeshLibrary::Register("Cube", Cube);
    MeshLibrary::Register("Sphere", Sphere);
    MeshLibrary::Register("Cylinder", Cylinder);
    MeshLibrary::Register("Quad", Quad);
    MeshLibrary::Register("Plane", Plane);
    return true;
  }();
  (void)registered;
}

// Also at start-up, for code that asks the library before any world exists.
[[maybe_unused]] static const bool kPrimitivesRegistered = (RegisterPrimitives(), true);

}  // namespace sky
