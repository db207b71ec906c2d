#include "engine/render/meshes/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <initializer_list>
#include <utility>

namespace sky {

namespace {

constexpr float kPi = 3.14159265358979f;

// Sum of the edge crosses: a polygon's area vector, pointing the way of a counter-clockwise
// turn in a right-handed reading (the opposite of FaceNormal's outward direction).
Vec3 NewellSum(std::span<const Vec3> p) {
  Vec3 sum(0);
  for (std::size_t i = 0; i < p.size(); ++i) sum += glm::cross(p[i], p[(i + 1) % p.size()]);
  return sum;
}

Vec3 Transform(const Mat4& m, Vec3 p) {
  return Vec3(m * Vec4(p, 1));
}

float Cross2(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

float SignedArea(std::span<const Vec2> p) {
  float area = 0;
  for (std::size_t i = 0; i < p.size(); ++i) area += Cross2(p[i], p[(i + 1) % p.size()]);
  return area / 2;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const float d1 = Cross2(b - a, p - a), d2 = Cross2(c - b, p - b), d3 = Cross2(a - c, p - c);
  return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Ear clipping of a counter-clockwise 2D polygon; triangles keep its winding.
std::vector<std::array<int, 3>> EarClip(std::vector<Vec2> p) {
  std::vector<int> left(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) left[i] = static_cast<int>(i);
  std::vector<std::array<int, 3>> triangles;
  while (left.size() > 3) {
    bool clipped = false;
    for (std::size_t i = 0; i < left.size() && !clipped; ++i) {
      const int a = left[(i + left.size() - 1) % left.size()], b = left[i],
                c = left[(i + 1) % left.size()];
      if (Cross2(p[b] - p[a], p[c] - p[b]) <= 1e-9f) continue;  // reflex or flat corner
      bool empty = true;
      for (int other : left)
        if (other != a && other != b && other != c && InTriangle(p[other], p[a], p[b], p[c]))
          empty = false;
      if (!empty) continue;
      triangles.push_back({a, b, c});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) break;  // not simple; what is left is dropped rather than looping forever
  }
  if (left.size() == 3) triangles.push_back({left[0], left[1], left[2]});
  return triangles;
}

using Stroke = std::vector<Vec2>;
struct GlyphShape {
  std::vector<Stroke> open;
  std::vector<Stroke> loops;
};

Stroke Turned(Stroke s) {
  for (Vec2& p : s) p = Vec2(kGlyphWidth, kGlyphHeight) - p;
  return s;
}

const GlyphShape* GlyphShapeFor(char c) {
  constexpr float l = 0.15f, r = 0.85f, b = 0.15f, t = 1.25f, m = 0.7f, k = 0.15f;
  static const Stroke six = {{r - 0.1f, t},      {l + 0.2f, t}, {l, t - 0.2f}, {l, b + k},
                             {l + k, b},         {r - k, b},    {r, b + k},    {r, m - 0.1f},
                             {r - k, m + 0.05f}, {l, m + 0.05f}};
  static const std::array<GlyphShape, 14> shapes = {
      GlyphShape{{},
                 {{{l + 0.12f, b},
                   {r - 0.12f, b},
                   {r, b + 0.2f},
                   {r, t - 0.2f},
                   {r - 0.12f, t},
                   {l + 0.12f, t},
                   {l, t - 0.2f},
                   {l, b + 0.2f}}}},
      GlyphShape{{{{0.28f, t - 0.22f}, {0.55f, t}, {0.55f, b}}, {{0.28f, b}, {0.82f, b}}}, {}},
      GlyphShape{
          {{{l, t - 0.2f}, {l + k, t}, {r - k, t}, {r, t - 0.2f}, {r, m + k}, {l, b}, {r, b}}}, {}},
      GlyphShape{{{{l, t - k},
                   {l + k, t},
                   {r - k, t},
                   {r, t - k},
                   {r, m + k},
                   {r - k, m},
                   {0.4f, m},
                   {r - k, m},
                   {r, m - k},
                   {r, b + k},
                   {r - k, b},
                   {l + k, b},
                   {l, b + k}}},
                 {}},
      GlyphShape{{{{0.68f, b}, {0.68f, t}, {l, 0.5f}, {r, 0.5f}}}, {}},
      GlyphShape{{{{r, t},
                   {l, t},
                   {l, m + 0.05f},
                   {r - k, m + 0.05f},
                   {r, m - 0.1f},
                   {r, b + k},
                   {r - k, b},
                   {l, b}}},
                 {}},
      GlyphShape{{six}, {}},
      GlyphShape{{{{l, t}, {r, t}, {0.42f, b}}}, {}},
      GlyphShape{{},
                 {{{l, b + k},
                   {l + k, b},
                   {r - k, b},
                   {r, b + k},
                   {r, m - k},
                   {r - k, m},
                   {l + k, m},
                   {l, m - k}},
                  {{l + 0.05f, m + 0.12f},
                   {l + 0.17f, m},
                   {r - 0.17f, m},
                   {r - 0.05f, m + 0.12f},
                   {r - 0.05f, t - 0.12f},
                   {r - 0.17f, t},
                   {l + 0.17f, t},
                   {l + 0.05f, t - 0.12f}}}},
      GlyphShape{{Turned(six)}, {}},
      GlyphShape{{{{0.5f, 0.32f}, {0.5f, 1.08f}}, {{l, m}, {r, m}}}, {}},
      GlyphShape{{{{l, m}, {r, m}}}, {}},
      GlyphShape{{{{0.2f, 0.38f}, {0.8f, 1.02f}}, {{0.2f, 1.02f}, {0.8f, 0.38f}}}, {}},
      GlyphShape{{{{l, m}, {r, m}}, {{0.5f, 1.12f}}, {{0.5f, 0.28f}}}, {}},
  };
  if (c >= '0' && c <= '9') return &shapes[static_cast<std::size_t>(c - '0')];
  switch (c) {
    case '+':
      return &shapes[10];
    case '-':
      return &shapes[11];
    case 'x':
      return &shapes[12];
    case '/':
      return &shapes[13];
    default:
      return nullptr;
  }
}

}  // namespace

Vec3 FaceNormal(Vec3 a, Vec3 b, Vec3 c) {
  return Normalized(glm::cross(c - a, b - a));
}

Mat4 Place(Vec3 position, Vec3 eulerDegrees, Vec3 scale) {
  return glm::translate(Mat4(1), position) * glm::mat4_cast(QuatFromEuler(eulerDegrees)) *
         glm::scale(Mat4(1), scale);
}

Mat4 AlongY(Vec3 from, Vec3 dir) {
  const Vec3 y = Normalized(dir);
  const Vec3 x = Normalized(glm::cross(y, std::abs(y.z) < 0.9f ? kForward : kRight));
  Mat4 m(1);
  m[0] = Vec4(x, 0);
  m[1] = Vec4(y, 0);
  m[2] = Vec4(glm::cross(x, y), 0);
  m[3] = Vec4(from, 1);
  return m;
}

Color Rgb(int r, int g, int b) {
  auto linear = [](int v) {
    const float s = static_cast<float>(v) / 255.0f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
  };
  return {linear(r), linear(g), linear(b), 1};
}

void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 normal, Color color) {
  const auto base = static_cast<uint32_t>(mesh_.vertices.size());
  for (Vec3 p : {a, b, c}) mesh_.vertices.push_back({p, normal, color});
  for (uint32_t i = 0; i < 3; ++i) mesh_.indices.push_back(base + i);
}

void MeshBuilder::Face(std::span<const Vec3> points, Vec3 outward, const Mat4& at, Color color,
                       bool convex) {
  if (points.size() < 3) return;
  std::vector<Vec3> p(points.begin(), points.end());
  // Outward is -NewellSum for a left-handed counter-clockwise face; a mirroring transform swaps
  // the sense of the turn once more.
  const bool mirrored = glm::determinant(glm::mat3(at)) < 0;
  if ((glm::dot(-NewellSum(p), outward) < 0) != mirrored) std::reverse(p.begin(), p.end());
  for (Vec3& v : p) v = Transform(at, v);
  const Vec3 normal = Normalized(-NewellSum(p));
  if (normal == Vec3(0)) return;

  const auto base = static_cast<uint32_t>(mesh_.vertices.size());
  for (Vec3 v : p) mesh_.vertices.push_back({v, normal, color});
  if (convex) {
    for (uint32_t i = 1; i + 1 < p.size(); ++i)
      mesh_.indices.insert(mesh_.indices.end(), {base, base + i, base + i + 1});
    return;
  }
  // Any flat (u, v) view of the face will do once it is turned so the outline reads
  // counter-clockwise there: ear clipping keeps each corner's order, hence the face's winding.
  const Vec3 u = Normalized(glm::cross(std::abs(normal.y) < 0.9f ? kUp : kRight, normal));
  const Vec3 v = glm::cross(normal, u);
  std::vector<Vec2> flat;
  for (Vec3 q : p) flat.emplace_back(glm::dot(q, u), glm::dot(q, v));
  if (SignedArea(flat) < 0) {
    for (Vec2& f : flat) f.x = -f.x;
  }
  for (const auto& tri : EarClip(flat))
    for (int i : tri) mesh_.indices.push_back(base + static_cast<uint32_t>(i));
}

void MeshBuilder::Box(Vec3 size, const Mat4& at, Color color) {
  ChamferBox(size, 0, at, color);
}

namespace {
thread_local MeshBuilder::Detail threadDetail = MeshBuilder::Detail::Full;
}  // namespace

MeshBuilder::FarDetail::FarDetail(Detail detail) : was_(std::exchange(threadDetail, detail)) {}
MeshBuilder::FarDetail::~FarDetail() {
  threadDetail = was_;
}

MeshBuilder::MeshBuilder() : detail_(threadDetail) {}

int MeshBuilder::Sides(int sides) const {
  switch (detail_) {
    case Detail::Full:
      return sides;
    case Detail::Far:
      // Heads and bodies keep six sides, so they stay as wide from every side; thin limbs can
      // do with four.
      return sides >= 8 ? 6 : std::max(std::min(sides, 4), (sides + 1) / 2);
    case Detail::Tiny:
      // Bodies still keep six, or they turn into boxes.
      return sides >= 8 ? 6 : std::min(sides, 4);
    case Detail::Speck:
      return sides >= 8 ? 5 : 3;
  }
  return sides;
}

void MeshBuilder::ChamferBox(Vec3 size, float chamfer, const Mat4& at, Color color) {
  if (Far()) chamfer = 0;  // a plain box
  const Vec3 h = size / 2.0f;
  chamfer = std::clamp(chamfer, 0.0f, std::min({h.x, h.y, h.z}) * 0.9f);
  const Vec3 in = h - Vec3(chamfer);
  auto axis = [](int a, float s) {
    Vec3 e(0);
    e[a] = s;
    return e;
  };
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, k = (a + 2) % 3;
    for (float s : {-1.0f, 1.0f}) {
      std::array<Vec3, 4> quad;
      const float corners[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
      for (int i = 0; i < 4; ++i) {
        quad[i][a] = s * h[a];
        quad[i][b] = corners[i][0] * in[b];
        quad[i][k] = corners[i][1] * in[k];
      }
      Face(quad, axis(a, s), at, color);
      if (chamfer <= 0) continue;
      // The cut along the edge shared with axis b, on both sides of b.
      for (float sb : {-1.0f, 1.0f}) {
        std::array<Vec3, 4> edge;
        for (int i = 0; i < 4; ++i) {
          const bool onA = i < 2;
          edge[i][a] = s * (onA ? h[a] : in[a]);
          edge[i][b] = sb * (onA ? in[b] : h[b]);
          edge[i][k] = (i == 0 || i == 3 ? 1.0f : -1.0f) * in[k];
        }
        Face(edge, axis(a, s) + axis(b, sb), at, color);
      }
    }
  }
  if (chamfer <= 0) return;
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        const Vec3 s(sx, sy, sz);
        const std::array<Vec3, 3> tri = {s * Vec3(h.x, in.y, in.z), s * Vec3(in.x, h.y, in.z),
                                         s * Vec3(in.x, in.y, h.z)};
        Face(tri, s, at, color);
      }
}

void MeshBuilder::Lathe(std::span<const Vec2> profile, int sides, const Mat4& at, Color color,
                        bool loop, float twist) {
  const std::size_t n = profile.size();
  if (n < 2 || sides < 3) return;
  const int asked = sides;
  sides = Sides(sides);
  // With fewer sides a turn of half a facet stays half a facet, so a body still faces forward.
  twist *= static_cast<float>(asked) / static_cast<float>(sides);
  auto radial = [&](float j) {
    const float angle = glm::radians(twist) + 2 * kPi * j / static_cast<float>(sides);
    return Vec3(std::cos(angle), 0, std::sin(angle));
  };
  // The last facet wraps to corner 0 itself, not to 360 degrees, so the seam closes exactly.
  auto point = [&](Vec2 rp, int j) {
    return radial(static_cast<float>(j % sides)) * rp.x + kUp * rp.y;
  };
  const std::size_t segments = loop ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const Vec2 p0 = profile[i], p1 = profile[(i + 1) % n];
    const Vec2 d = p1 - p0;
    if (p0.x <= 0 && p1.x <= 0) continue;
    for (int j = 0; j < sides; ++j) {
      const Vec3 outward = radial(static_cast<float>(j) + 0.5f) * d.y - kUp * d.x;
      if (p0.x <= 0) {
        const std::array<Vec3, 3> tri = {point(p0, j), point(p1, j + 1), point(p1, j)};
        Face(tri, outward, at, color);
      } else if (p1.x <= 0) {
        const std::array<Vec3, 3> tri = {point(p0, j), point(p0, j + 1), point(p1, j)};
        Face(tri, outward, at, color);
      } else {
        const std::array<Vec3, 4> quad = {point(p0, j), point(p0, j + 1), point(p1, j + 1),
                                          point(p1, j)};
        Face(quad, outward, at, color);
      }
    }
  }
  if (loop) return;
  for (const auto& [end, outward] :
       {std::pair{profile.front(), -kUp}, std::pair{profile.back(), kUp}}) {
    if (end.x <= 0) continue;
    std::vector<Vec3> cap;
    for (int j = 0; j < sides; ++j) cap.push_back(point(end, j));
    Face(cap, outward, at, color);
  }
}

void MeshBuilder::Cylinder(float bottomRadius, float topRadius, float height, int sides,
                           const Mat4& at, Color color) {
  const std::array<Vec2, 2> profile = {Vec2(bottomRadius, 0), Vec2(topRadius, height)};
  Lathe(profile, sides, at, color);
}

void MeshBuilder::Sphere(float radius, int sides, int rings, const Mat4& at, Color color) {
  if (Tiny()) rings = 2;
  if (Far()) rings = std::max(std::min(rings, 3), (rings + 1) / 2);  // 6 rings make 3
  std::vector<Vec2> profile;
  for (int k = 0; k <= rings; ++k) {
    const float phi = -kPi / 2 + kPi * static_cast<float>(k) / static_cast<float>(rings);
    const bool pole = k == 0 || k == rings;
    profile.emplace_back(pole ? 0.0f : radius * std::cos(phi), radius * std::sin(phi));
  }
  // Far, a ball keeps up to six sides (fewer would slim a head or a fist) and saves on rings.
  const int n = Far() ? std::min(sides, 6) : sides;
  const Detail detail = std::exchange(detail_, Detail::Full);
  Lathe(profile, n, at, color, false, 180.0f / static_cast<float>(n));
  detail_ = detail;
}

void MeshBuilder::Capsule(float radius, float length, int sides, const Mat4& at, Color color) {
  radius = std::min(radius, length / 2);
  if (Tiny()) {
    Cylinder(radius, radius, length, sides, at, color);
    return;
  }
  if (Far()) {
    const std::array<Vec2, 4> profile = {Vec2(0, 0), Vec2(radius, radius),
                                         Vec2(radius, length - radius), Vec2(0, length)};
    Lathe(profile, sides, at, color, false, 180.0f / static_cast<float>(sides));
    return;
  }
  const float c = 0.70710678f;
  const std::array<Vec2, 6> profile = {Vec2(0, 0),
                                       Vec2(radius * c, radius * (1 - c)),
                                       Vec2(radius, radius),
                                       Vec2(radius, length - radius),
                                       Vec2(radius * c, length - radius * (1 - c)),
                                       Vec2(0, length)};
  Lathe(profile, sides, at, color, false, 180.0f / static_cast<float>(sides));
}

void MeshBuilder::Torus(float radius, float tubeRadius, int sides, int tubeSides, const Mat4& at,
                        Color color) {
  tubeSides = Sides(tubeSides);
  std::vector<Vec2> profile;
  for (int k = 0; k < tubeSides; ++k) {
    const float a = 2 * kPi * (static_cast<float>(k) + 0.5f) / static_cast<float>(tubeSides);
    profile.emplace_back(radius + tubeRadius * std::cos(a), tubeRadius * std::sin(a));
  }
  Lathe(profile, sides, at, color, true);
}

void MeshBuilder::Ring(float innerRadius, float outerRadius, float height, int sides,
                       const Mat4& at, Color color) {
  const std::array<Vec2, 4> profile = {Vec2(innerRadius, 0), Vec2(outerRadius, 0),
                                       Vec2(outerRadius, height), Vec2(innerRadius, height)};
  Lathe(profile, sides, at, color, true);
}

void MeshBuilder::Extrude(std::span<const Vec2> outline, float depth, const Mat4& at, Color color) {
  const std::size_t n = outline.size();
  if (n < 3) return;
  const float turn = SignedArea(outline) > 0 ? 1.0f : -1.0f;
  const float z = depth / 2;
  std::vector<Vec3> front, back;
  for (Vec2 p : outline) {
    front.emplace_back(p, -z);
    back.emplace_back(p, z);
  }
  Face(front, -kForward, at, color, false);
  Face(back, kForward, at, color, false);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = outline[i], b = outline[(i + 1) % n];
    const Vec2 edgeOut = turn * Vec2(b.y - a.y, a.x - b.x);
    const std::array<Vec3, 4> quad = {Vec3(a, -z), Vec3(b, -z), Vec3(b, z), Vec3(a, z)};
    Face(quad, Vec3(edgeOut, 0), at, color);
  }
}

void MeshBuilder::Bar(Vec2 from, Vec2 to, float width, float depth, const Mat4& at, Color color) {
  const Vec2 d = to - from;
  const float length = glm::length(d);
  if (length <= kNormalizeEpsilon) return;
  const Vec2 u = d / length;
  Mat4 frame(1);
  frame[0] = Vec4(u, 0, 0);
  frame[1] = Vec4(-u.y, u.x, 0, 0);
  frame[3] = Vec4((from + to) / 2.0f, 0, 1);
  Box({length, width, depth}, at * frame, color);
}

bool MeshBuilder::Glyph(char c, float depth, const Mat4& at, Color color) {
  const GlyphShape* shape = GlyphShapeFor(c);
  if (!shape) return false;
  constexpr float width = 0.26f;
  // Octagonal studs on the stroke corners round the ends and fill the outer side of each bend.
  auto stud = [&](Vec2 p, float diameter) {
    Cylinder(diameter / 2, diameter / 2, depth, 8, at * Place({p, -depth / 2}, {90, 0, 0}), color);
  };
  auto draw = [&](const Stroke& s, bool loop) {
    if (s.size() == 1) stud(s[0], width * 1.25f);
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s.size() > 1) stud(s[i], width);
      if (i + 1 < s.size() || (loop && s.size() > 2))
        Bar(s[i], s[(i + 1) % s.size()], width, depth, at, color);
    }
  };
  for (const Stroke& s : shape->open) draw(s, false);
  for (const Stroke& s : shape->loops) draw(s, true);
  return true;
}

void MeshBuilder::Append(const MeshData& other, const Mat4& at) {
  const auto base = static_cast<uint32_t>(mesh_.vertices.size());
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(at)));
  for (Vertex v : other.vertices) {
    v.position = Transform(at, v.position);
    v.normal = Normalized(normalMatrix * v.normal);
    mesh_.vertices.push_back(v);
  }
  const bool mirrored = glm::determinant(glm::mat3(at)) < 0;
  for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    const uint32_t a = other.indices[i], b = other.indices[i + 1], c = other.indices[i + 2];
    mesh_.indices.insert(mesh_.indices.end(),
                         {base + a, base + (mirrored ? c : b), base + (mirrored ? b : c)});
  }
}

}  // namespace sky
