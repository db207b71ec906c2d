// Platform grounds, one per theme (Forest, Island, Roof, in the order of the theme values): a
// floating island whose flat top is at y = 0 with a radius of kPlatformRadius. Decoration keeps
// to the rim so the middle stays clear for figures, spikes and the landing marker.
#include <cmath>
#include <cstdint>

#include "art/model_meshes.h"
#include "engine/render/meshes/mesh_builder.h"

namespace sky::meshes {

namespace {

constexpr float kPlatformRadius = 6.0f;
constexpr float kPi = 3.14159265358979f;

// Fixed-seed scatter: the same island every build, without the engine's random service.
class Scatter {
 public:
  explicit Scatter(uint32_t seed) : state_(seed) {}
  float Next(float lo, float hi) {
    // Unsigned arithmetic wraps modulo 2^32, so the state never overflows into undefined
    // behaviour.
    state_ = state_ * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives a
    // fraction from 0 to just under 1. A state of 0x80000000 gives 0.5, midway between lo and hi.
    return lo + (hi - lo) * static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  // Uses two draws, the angle and then the radius. The point lies at y = 0, so callers add any
  // height themselves.
  Vec3 OnRim(float inner, float outer) {
    const float a = Next(0, 2 * kPi), r = Next(inner, outer);
    return {r * std::cos(a), 0, r * std::sin(a)};
  }

 private:
  uint32_t state_;
};

// The rocky underside: a main cone and a few hanging chunks around it.
void AddUnderside(MeshBuilder& b, Scatter& s, float top, Color rock, Color dark) {
  const float r = kPlatformRadius;
  // Points are (radius, height). The lower two depend only on the platform radius, the upper two
  // follow `top`: Forest's -0.85 puts them at (5.4, -1.35) and (5.82, -0.85).
  const std::array<Vec2, 4> cone = {Vec2(0.15f, -r * 0.95f), Vec2(r * 0.55f, -r * 0.5f),
                                    Vec2(r * 0.9f, top - 0.5f), Vec2(r * 0.97f, top)};
  b.Lathe(cone, 10, Mat4(1), rock, false, 9);
  for (int i = 0; i < 6; ++i) {
    // The jitter stays below 0.6 of a 60 degree sector, so neighbouring chunks keep at least 24
    // degrees between their centres.
    const float a = 2 * kPi * (static_cast<float>(i) + s.Next(0, 0.6f)) / 6;
    const float d = s.Next(r * 0.45f, r * 0.7f), h = s.Next(1.2f, 2.4f);
    const Vec3 at(d * std::cos(a), top - 0.4f, d * std::sin(a));
    // The cylinder tapers to a point at its upper end; the half turn about x makes that point hang
    // down.
    b.Cylinder(s.Next(0.8f, 1.3f), 0, h, 5, Place(at, {180, s.Next(0, 90), 0}),
               i % 2 ? rock : dark);
  }
}

void AddPine(MeshBuilder& b, Vec3 at, float size) {
  b.Cylinder(0.16f * size, 0.12f * size, 0.7f * size, 6, Place(at), Rgb(140, 90, 50));
  const Color leaves[] = {Rgb(46, 150, 70), Rgb(60, 176, 80), Rgb(82, 196, 92)};
  for (int i = 0; i < 3; ++i) {
    // Tiers start at 0.5, 1.05 and 1.6 times the size and are 1.0 tall, so each overlaps the next
    // by 0.45 and the tree reaches 2.6 times its size. The lowest starts below the trunk's top at
    // 0.7 and hides it.
    const float y = (0.5f + 0.55f * static_cast<float>(i)) * size;
    b.Cylinder((0.85f - 0.2f * static_cast<float>(i)) * size, 0, 1.0f * size, 7,
               Place(at + Vec3(0, y, 0), {0, 20.0f * static_cast<float>(i), 0}), leaves[i]);
  }
}

MeshData Forest() {
  const float r = kPlatformRadius;
  Scatter s(7);
  MeshBuilder b;
  b.Cylinder(r, r, 0.3f, 24, Place({0, -0.3f, 0}), Rgb(118, 204, 74));
  b.Ring(r - 0.3f, r + 0.06f, 0.1f, 24, Place({0, -0.06f, 0}), Rgb(150, 222, 92));
  // Earth fills -0.85 to -0.3, right under the grass layer. Its bottom height is also the `top`
  // given to the underside, so change both together.
  b.Cylinder(r * 0.99f, r * 0.97f, 0.55f, 24, Place({0, -0.85f, 0}), Rgb(156, 104, 62));
  AddUnderside(b, s, -0.85f, Rgb(128, 110, 100), Rgb(104, 88, 82));
  for (int i = 0; i < 14; ++i) {
    const Vec3 at = s.OnRim(r - 0.9f, r - 0.3f);
    for (int blade = 0; blade < 3; ++blade)
      b.Cylinder(0.08f, 0, s.Next(0.25f, 0.45f), 4,
                 Place(at + Vec3(0.1f * static_cast<float>(blade - 1), 0, 0),
                       {0, 0, 20.0f * static_cast<float>(blade - 1)}),
                 Rgb(70, 170, 60));
  }
  // Fixed angles keep the pines apart; only their size is drawn from the scatter.
  for (float a : {0.4f, 2.3f, 4.1f, 5.3f})
    AddPine(b, {(r - 0.7f) * std::cos(a), 0, (r - 0.7f) * std::sin(a)}, s.Next(0.8f, 1.2f));
  // The boxes are centred on y = 0, so the stones sit half sunk in the grass.
  for (int i = 0; i < 5; ++i)
    b.ChamferBox(Vec3(s.Next(0.3f, 0.6f), s.Next(0.2f, 0.35f), s.Next(0.3f, 0.5f)), 0.06f,
                 Place(s.OnRim(r - 0.8f, r - 0.4f), {0, s.Next(0, 90), 0}), Rgb(170, 172, 180));
  const Color petals[] = {Rgb(255, 90, 120), Rgb(255, 220, 60), Rgb(255, 255, 255)};
  for (int i = 0; i < 10; ++i)
    b.Sphere(0.09f, 5, 3, Place(s.OnRim(r - 1.2f, r - 0.3f) + Vec3(0, 0.06f, 0)), petals[i % 3]);
  return std::move(b).Build();
}

// `lean` is a compass angle in radians, not an amount: the tilt itself is fixed at about 19
// degrees.
void AddPalm(MeshBuilder& b, Vec3 at, float lean) {
  Vec3 p = at;
  const Vec3 dir = Normalized(Vec3(std::cos(lean) * 0.35f, 1, std::sin(lean) * 0.35f));
  for (int i = 0; i < 4; ++i) {
    const float radius = 0.18f - 0.025f * static_cast<float>(i);
    b.Cylinder(radius, radius * 0.85f, 0.6f, 6, AlongY(p, dir),
               i % 2 ? Rgb(170, 120, 70) : Rgb(150, 100, 60));
    // The step is shorter than the 0.6 segment, so the joints overlap by 0.04. After the loop p is
    // the crown, where the fronds and the coconut attach.
    p += dir * 0.56f;
  }
  for (int i = 0; i < 6; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 6;
    // With the 0.2 of up added below, the direction drops by only 0.15. The inner Place lays the
    // box's long side along that direction, from just behind the crown to about 1.25 out.
    const Vec3 out(std::cos(a), -0.35f, std::sin(a));
    b.ChamferBox({0.34f, 0.05f, 1.3f}, 0.02f,
                 AlongY(p, Vec3(0, 1, 0) * 0.2f + out) * Place({0, 0.6f, 0}, {90, 0, 0}),
                 i % 2 ? Rgb(60, 190, 80) : Rgb(90, 210, 90));
  }
  b.Sphere(0.14f, 5, 3, Place(p + Vec3(0.1f, -0.12f, 0)), Rgb(120, 80, 50));
}

MeshData Island() {
  const float r = kPlatformRadius;
  Scatter s(11);
  MeshBuilder b;
  b.Cylinder(r, r, 0.3f, 24, Place({0, -0.3f, 0}), Rgb(248, 222, 150));
  b.Ring(r - 0.35f, r + 0.05f, 0.08f, 24, Place({0, -0.05f, 0}), Rgb(232, 196, 118));
  // Water and foam reach beyond the platform radius, out to 7.0, and lie below the sand. The two
  // rings overlap between 6.8 and 6.9, leaving no gap.
  b.Ring(r - 0.1f, r + 0.9f, 0.12f, 24, Place({0, -0.42f, 0}), Rgb(70, 196, 236));
  b.Ring(r + 0.8f, r + 1.0f, 0.16f, 24, Place({0, -0.44f, 0}), Rgb(240, 250, 255));
  AddUnderside(b, s, -0.45f, Rgb(196, 160, 110), Rgb(168, 130, 90));
  for (int i = 0; i < 6; ++i)
    b.Sphere(s.Next(0.6f, 1.0f), 8, 4,
             Place(s.OnRim(r - 0.9f, r - 0.5f), {0, s.Next(0, 90), 0}, {1.4f, 0.3f, 1}),
             Rgb(240, 210, 136));
  // Adding half a turn makes each palm lean inwards, opposite to its own direction from the
  // centre.
  for (float a : {1.0f, 3.6f, 5.0f})
    AddPalm(b, {(r - 0.8f) * std::cos(a), 0, (r - 0.8f) * std::sin(a)}, a + kPi);
  for (int i = 0; i < 5; ++i) {
    std::vector<Vec2> star;
    // Ten points 36 degrees apart alternate between radius 0.18 and 0.07, which gives five arms.
    for (int k = 0; k < 10; ++k) {
      const float a = kPi / 2 + kPi * static_cast<float>(k) / 5;
      star.push_back((k % 2 ? 0.07f : 0.18f) * Vec2(std::cos(a), std::sin(a)));
    }
    b.Extrude(star, 0.05f,
              Place(s.OnRim(r - 1.1f, r - 0.4f) + Vec3(0, 0.025f, 0), {90, s.Next(0, 90), 0}),
              i % 2 ? Rgb(255, 120, 80) : Rgb(255, 170, 60));
  }
  return std::move(b).Build();
}

MeshData Roof() {
  const float r = kPlatformRadius;
  Scatter s(5);
  MeshBuilder b;
  const Color concrete = Rgb(196, 200, 212), wall = Rgb(150, 156, 172), glass = Rgb(70, 110, 170);
  b.Cylinder(r * 1.02f, r * 1.02f, 0.3f, 8, Place({0, -0.3f, 0}, {0, 22.5f, 0}), concrete);
  b.Ring(r * 0.98f, r * 1.1f, 0.45f, 8, Place({0, -0.05f, 0}, {0, 22.5f, 0}), wall);
  // The building below: floors of wall and window bands, narrowing to a broken stump.
  for (int floor = 0; floor < 3; ++floor) {
    // Floor bases are -1.4, -2.5 and -3.6. Each wall band ends where the floor above begins, and
    // its window band overlaps it by 0.01. The last base is the `top` passed to AddUnderside.
    const float y = -0.3f - 1.1f * static_cast<float>(floor + 1);
    b.Cylinder(r * 0.92f, r * 0.92f, 0.75f, 8, Place({0, y + 0.35f, 0}, {0, 22.5f, 0}),
               Rgb(120, 150, 206));
    b.Cylinder(r * 0.9f, r * 0.9f, 0.36f, 8, Place({0, y, 0}, {0, 22.5f, 0}), glass);
  }
  AddUnderside(b, s, -3.6f, Rgb(140, 146, 160), Rgb(110, 116, 132));
  // Helipad paint, flush with the roof.
  b.Ring(1.5f, 1.75f, 0.02f, 20, Mat4(1), Rgb(255, 206, 40));
  for (float x : {-0.45f, 0.45f})
    b.Box({0.18f, 0.02f, 1.2f}, Place({x, 0.01f, 0}), Rgb(255, 206, 40));
  b.Box({0.9f, 0.02f, 0.18f}, Place({0, 0.01f, 0}), Rgb(255, 206, 40));
  for (float a : {0.6f, 2.8f}) {
    // The turn of -a, in degrees for Place, points the box's local x outwards along the radius.
    const Vec3 at((r - 1.1f) * std::cos(a), 0, (r - 1.1f) * std::sin(a));
    b.ChamferBox({1.1f, 0.7f, 0.8f}, 0.06f, Place(at + Vec3(0, 0.35f, 0), {0, glm::degrees(-a), 0}),
                 Rgb(220, 224, 232));
    b.Cylinder(0.3f, 0.3f, 0.05f, 8, Place(at + Vec3(0, 0.7f, 0)), Rgb(80, 86, 100));
  }
  const Vec3 tank((r - 1.2f) * std::cos(4.4f), 0, (r - 1.2f) * std::sin(4.4f));
  for (float dx : {-0.4f, 0.4f})
    for (float dz : {-0.4f, 0.4f})
      b.Cylinder(0.06f, 0.06f, 0.8f, 4, Place(tank + Vec3(dx, 0, dz)), Rgb(90, 90, 100));
  // The tank rests on the 0.8 legs and its roof starts at 1.8, so these heights move together.
  b.Cylinder(0.7f, 0.7f, 1.0f, 10, Place(tank + Vec3(0, 0.8f, 0)), Rgb(170, 110, 70));
  b.Cylinder(0.75f, 0.05f, 0.4f, 10, Place(tank + Vec3(0, 1.8f, 0)), Rgb(140, 86, 56));
  for (int i = 0; i < 4; ++i)
    b.Cylinder(0.12f, 0.12f, s.Next(0.4f, 0.8f), 6, Place(s.OnRim(r - 0.6f, r - 0.4f)),
               Rgb(130, 136, 150));
  return std::move(b).Build();
}

}  // namespace

// Only pairs names with functions; no mesh is built by this call.
std::vector<NamedBuilder> PlatformMeshes() {
  return {{"Platform/Forest", Forest}, {"Platform/Island", Island}, {"Platform/Roof", Roof}};
}

}  // namespace sky::meshes
