// Figures: one set of proportions per look drives both the part meshes and the rig's joints, so
// a mesh always meets its neighbours at the joint the rig puts it on.
#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <utility>

#include "art/model_meshes.h"
#include "engine/render/meshes/mesh_builder.h"

namespace sky::meshes {

namespace {

// Turns a table of proportions into part meshes and into the hierarchy that places them. Looks()
// holds the table; the part and gear functions each read one Look and return a mesh modelled in
// its own joint's or bone's frame. Templates bind table indices into plain function pointers,
// which FigureMeshes() lists by name at near and far detail. BuildFigureRig() picks a row, writes
// the same names into its parts, adds ragdoll capsules and then measures the height from the
// meshes in MeshLibrary. The row order, the name strings and the two count constants therefore
// have to stay in step.
enum class HeadShape { Round, Angular, Big };
enum class TorsoShape { Round, Hunched, Barrel };
// The order must match kBodyPartNames below, because BuildFigureRig uses the enum value as an
// index into that array to form mesh names.
enum class BodyPart { Pelvis, Torso, Head, Arm, Leg };
constexpr std::array<const char*, 5> kBodyPartNames = {"Pelvis", "Torso", "Head", "Arm", "Leg"};

// Declared ahead because the two types refer to each other: Gear's build function takes a Look,
// and Look holds a vector of Gear.
struct Look;
// One wearable item of a look. The name becomes both the end of the mesh name and the part name in
// the rig, and the strings in bones must be body part names from the rig, since they are used as
// parents.
struct Gear {
  const char* name;
  std::vector<const char*> bones;  // one part object per bone, each showing the same mesh
  MeshData (*build)(const Look&);
};

// Proportions of one figure, in the same units as the meshes. Joint positions are derived here
// rather than stored, so changing a width or height moves the joints and the meshes together.
struct Look {
  std::string prefix;
  float hip;  // pelvis joint above the soles
  float pelvisWidth;
  float torsoHeight, torsoWidth, torsoDepth;
  float headRadius;
  float armLength, armRadius, handRadius;
  float legRadius;
  HeadShape head;
  TorsoShape torso;
  std::vector<Gear> gear;

  // The leg joint sits kLegDrop below the pelvis joint, so this is exactly its height above the
  // soles. With hip 0.78 the leg is 0.78 - 0.06 = 0.72 long.
  float LegLength() const { return hip - kLegDrop; }
  // In the torso's frame, with side -1 for left and 1 for right. The joint lies 0.6 of an arm
  // radius outside the torso's half width, so the arm still overlaps the body a little. For the
  // first look the right one is at x = 0.19 + 0.039 = 0.229 and y = 0.50 - 0.065 - 0.03 = 0.405.
  Vec3 Shoulder(float side) const {
    return {side * (torsoWidth / 2 + armRadius * 0.6f), torsoHeight - armRadius - 0.03f, 0};
  }
  Vec3 Hip(float side) const { return {side * pelvisWidth * 0.28f, -kLegDrop, 0}; }
  static constexpr float kTorsoRise = 0.05f;
  static constexpr float kLegDrop = 0.06f;
};

const Color kWhite = Rgb(255, 255, 255);
const Color kShorts = Rgb(214, 218, 230);
const Color kDark = Rgb(44, 46, 62);
const Color kSteel = Rgb(176, 188, 204);
const Color kDarkSteel = Rgb(92, 98, 116);
const Color kGold = Rgb(255, 196, 36);
const Color kBone = Rgb(246, 238, 214);
const Color kRed = Rgb(226, 44, 58);
const Color kLeather = Rgb(140, 82, 44);

// A small dark feature on the front of a head (eye, brow, mouth): a box near; far, where it is
// a pixel or two, its front face with a point behind it, closed like every model mesh.
void FrontDetail(MeshBuilder& b, Vec3 size, float chamfer, const Mat4& at, Color color) {
  if (b.Speck()) return;  // under a pixel, and the crowd is seen from behind
  if (!b.Far()) {
    b.ChamferBox(size, chamfer, at, color);
    return;
  }
  const Vec3 h = size / 2.0f;
  const std::array<Vec3, 4> front = {Vec3(-h.x, -h.y, h.z), Vec3(h.x, -h.y, h.z),
                                     Vec3(h.x, h.y, h.z), Vec3(-h.x, h.y, h.z)};
  b.Face(front, kForward, at, color);
  const Vec3 apex(0, 0, -h.z);
  for (std::size_t i = 0; i < front.size(); ++i) {
    const Vec3 a = front[i], c = front[(i + 1) % front.size()];
    const std::array<Vec3, 3> side = {a, c, apex};
    b.Face(side, Vec3((a.x + c.x) / 2, (a.y + c.y) / 2, 0), at, color);
  }
}

MeshData Pelvis(const Look& l) {
  MeshBuilder b;
  // A speck's belt would be a sliver of a pixel: one box of the belt's size.
  if (b.Speck()) {
    b.Box({l.pelvisWidth + 0.02f, 0.2f, l.torsoDepth * 0.92f + 0.02f}, Place({0, -0.03f, 0}),
          kShorts);
    return std::move(b).Build();
  }
  b.ChamferBox({l.pelvisWidth, 0.2f, l.torsoDepth * 0.92f}, 0.05f, Place({0, -0.03f, 0}), kShorts);
  b.ChamferBox({l.pelvisWidth + 0.02f, 0.06f, l.torsoDepth * 0.92f + 0.02f}, 0.02f,
               Place({0, 0.05f, 0}), kDark);
  return std::move(b).Build();
}

MeshData Torso(const Look& l) {
  std::array<Vec2, 4> shape;
  switch (l.torso) {
    case TorsoShape::Round:
      shape = {{{0.8f, 0}, {1.0f, 0.62f}, {0.94f, 0.9f}, {0.55f, 1}}};
      break;
    case TorsoShape::Hunched:
      shape = {{{0.6f, 0}, {0.95f, 0.5f}, {1.06f, 0.84f}, {0.5f, 1}}};
      break;
    case TorsoShape::Barrel:
      shape = {{{0.86f, 0}, {1.06f, 0.45f}, {1.0f, 0.86f}, {0.6f, 1}}};
      break;
  }
  std::vector<Vec2> profile;
  MeshBuilder b;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // A speck keeps the waist, the widest ring and the neck: the shoulders' bend is a pixel.
    if (b.Speck() && i == 2) continue;
    profile.emplace_back(shape[i].x * l.torsoWidth / 2, shape[i].y * l.torsoHeight);
  }
  b.Lathe(profile, 8, Place({}, {}, {1, 1, l.torsoDepth / l.torsoWidth}), kWhite, false, 22.5f);
  return std::move(b).Build();
}

MeshData Head(const Look& l) {
  const float r = l.headRadius;
  MeshBuilder b;
  // Tiny, the neck is hidden between head and shoulders anyway.
  if (!b.Tiny()) b.Cylinder(r * 0.42f, r * 0.42f, r * 0.4f, 6, Place({0, -0.05f, 0}), kWhite);
  switch (l.head) {
    case HeadShape::Round:
      b.Sphere(r, 8, 6, Place({0, r, 0}), kWhite);
      for (float s : {-1.0f, 1.0f})
        FrontDetail(b, {r * 0.22f, r * 0.34f, r * 0.2f}, 0.01f,
                    Place({s * r * 0.36f, r * 1.05f, r * 0.86f}), kDark);
      break;
    case HeadShape::Angular:
      b.ChamferBox({r * 2.1f, r * 1.8f, r * 1.9f}, r * 0.28f, Place({0, r * 0.9f, 0}), kWhite);
      for (float s : {-1.0f, 1.0f}) {
        // Brows slant down to the middle: the enemy always looks cross.
        FrontDetail(b, {r * 0.55f, r * 0.14f, r * 0.16f}, 0,
                    Place({s * r * 0.38f, r * 1.25f, r * 0.92f}, {0, 0, s * 18}), kDark);
        FrontDetail(b, {r * 0.26f, r * 0.2f, r * 0.12f}, 0,
                    Place({s * r * 0.38f, r * 1.0f, r * 0.94f}), kDark);
      }
      FrontDetail(b, {r * 0.9f, r * 0.1f, r * 0.12f}, 0, Place({0, r * 0.5f, r * 0.94f}), kDark);
      break;
    case HeadShape::Big:
      b.Sphere(r, 10, 8, Place({0, r * 0.95f, 0}), kWhite);
      for (float s : {-1.0f, 1.0f})
        FrontDetail(b, {r * 0.24f, r * 0.36f, r * 0.16f}, 0.02f,
                    Place({s * r * 0.38f, r * 1.0f, r * 0.88f}), kDark);
      FrontDetail(b, {r * 0.5f, r * 0.1f, r * 0.14f}, 0.01f, Place({0, r * 0.55f, r * 0.86f}),
                  kDark);
      break;
  }
  return std::move(b).Build();
}

MeshData Arm(const Look& l) {
  MeshBuilder b;
  b.Capsule(l.armRadius, l.armLength + l.armRadius, 6, Place({0, -l.armLength, 0}), kWhite);
  // Far, a fist is a few pixels: two rings do; tiny, the arm's end is the fist, unless the fist
  // is the bigger (a boss's).
  if (!b.Tiny() || l.handRadius > l.armRadius * 1.25f)
    b.Sphere(l.handRadius, 6, b.Far() ? 2 : 4, Place({0, -l.armLength, 0}), kWhite);
  return std::move(b).Build();
}

MeshData Leg(const Look& l) {
  const float length = l.LegLength();
  MeshBuilder b;
  b.Capsule(l.legRadius, length - 0.02f, 6, Place({0, -length + 0.06f, 0}), kShorts);
  const Vec3 shoe(l.legRadius * 1.9f, 0.1f, l.legRadius * 3.0f);
  const Vec3 foot(0, -length + 0.05f, l.legRadius * 0.7f);
  if (b.Speck()) {
    // A ridge the box's size, toe to heel: the dark foot at two thirds of its triangles.
    const std::array<Vec2, 3> ridge = {Vec2(-shoe.z / 2, -shoe.y / 2),
                                       Vec2(shoe.z / 2, -shoe.y / 2), Vec2(0, shoe.y / 2)};
    b.Extrude(ridge, shoe.x, Place(foot, {0, 90, 0}), kDark);
  } else {
    b.ChamferBox(shoe, 0.03f, Place(foot), kDark);
  }
  return std::move(b).Build();
}

MeshData Body(const Look& l, BodyPart part) {
  switch (part) {
    case BodyPart::Pelvis:
      return Pelvis(l);
    case BodyPart::Torso:
      return Torso(l);
    case BodyPart::Head:
      return Head(l);
    case BodyPart::Arm:
      return Arm(l);
    case BodyPart::Leg:
      return Leg(l);
  }
  // Reached only for a value that is none of the enumerators, and then gives an empty mesh.
  return {};
}

// Gear, in the frame of the bone it rides on.

void AddHelmet(MeshBuilder& b, float r) {
  const std::array<Vec2, 5> dome = {Vec2(r * 1.08f, 0), Vec2(r * 1.02f, r * 0.38f),
                                    Vec2(r * 0.78f, r * 0.72f), Vec2(r * 0.4f, r * 0.92f),
                                    Vec2(0, r * 0.98f)};
  b.Lathe(dome, 8, Place({0, r * 1.2f, 0}), kSteel, false, 22.5f);
  b.Ring(r * 0.9f, r * 1.22f, r * 0.1f, 8, Place({0, r * 1.16f, 0}), kDarkSteel);
}

MeshData Helmet(const Look& l) {
  const float r = l.headRadius;
  MeshBuilder b;
  AddHelmet(b, r);
  b.ChamferBox({r * 0.14f, r * 0.34f, r * 1.7f}, r * 0.05f, Place({0, r * 2.2f, 0}), kRed);
  if (!b.Speck())
    b.Box({r * 0.14f, r * 0.5f, r * 0.1f}, Place({0, r * 1.05f, r * 1.02f}), kDarkSteel);
  return std::move(b).Build();
}

MeshData WingedHelmet(const Look& l) {
  const float r = l.headRadius;
  MeshBuilder b;
  AddHelmet(b, r);
  for (float s : {-1.0f, 1.0f}) {
    const std::array<Vec2, 4> wing = {Vec2(0, 0), Vec2(r * 0.7f, r * 0.1f),
                                      Vec2(r * 1.1f, r * 0.9f), Vec2(r * 0.3f, r * 0.5f)};
    // Turned a quarter about y, the outline's x runs backwards: the wing sweeps back and up.
    b.Extrude(wing, r * 0.08f, Place({s * r * 1.02f, r * 1.45f, r * 0.1f}, {0, 90, 0}), kWhite);
  }
  if (!b.Speck()) b.Sphere(r * 0.18f, 6, 4, Place({0, r * 1.55f, r * 0.98f}), kRed);
  return std::move(b).Build();
}

// Works in the torso's frame, where Shoulder() is given, so the pads stay with the torso when an
// arm swings. Multiplying the x offsets and the z rotations by s mirrors one side onto the other:
// pads slope down and spikes lean away from the neck on both.
void AddPads(MeshBuilder& b, const Look& l, bool spiked) {
  for (float s : {-1.0f, 1.0f}) {
    const Vec3 at = l.Shoulder(s) + Vec3(0, l.armRadius * 0.9f, 0);
    const float size = l.armRadius * 2.3f;
    b.Sphere(size, 8, 4, Place(at, {0, 0, -s * 18}, {1, 0.55f, 1.15f}), kGold);
    if (!spiked) continue;
    for (float z : {-0.5f, 0.5f})
      b.Cylinder(size * 0.22f, 0, size * 0.9f, 5,
                 Place(at + Vec3(s * size * 0.2f, size * 0.4f, z * size), {0, 0, -s * 30}), kBone);
  }
}

MeshData Pads(const Look& l) {
  MeshBuilder b;
  AddPads(b, l, false);
  b.ChamferBox({0.09f, l.torsoHeight * 1.05f, 0.05f}, 0.01f,
               Place({0, l.torsoHeight * 0.5f, l.torsoDepth * 0.45f}, {0, 0, 38}), kLeather);
  return std::move(b).Build();
}

MeshData SpikedPads(const Look& l) {
  MeshBuilder b;
  AddPads(b, l, true);
  // The buckle is placed from the torso joint, 0.05 above the pelvis joint, so y = -0.02 here is
  // 0.03 in the pelvis frame and lands on the belt. It rides the torso bone all the same and moves
  // with the torso.
  b.ChamferBox({l.pelvisWidth * 0.5f, 0.16f, 0.06f}, 0.02f,
               Place({0, -0.02f, l.torsoDepth * 0.47f}), kGold);
  return std::move(b).Build();
}

MeshData Spikes(const Look& l) {
  MeshBuilder b;
  for (float s : {-1.0f, 1.0f})
    b.Cylinder(0.065f, 0, 0.22f, 6,
               Place({s * l.torsoWidth * 0.36f, l.torsoHeight * 0.9f, 0}, {0, 0, -s * 25}), kBone);
  // Turning by -90 degrees about x lays the cones' axis along -z, so these three point out of the
  // back.
  for (float y : {0.3f, 0.55f, 0.8f})
    b.Cylinder(0.06f, 0, 0.2f, 6, Place({0, l.torsoHeight * y, -l.torsoDepth * 0.4f}, {-90, 0, 0}),
               kBone);
  return std::move(b).Build();
}

MeshData Mohawk(const Look& l) {
  const float r = l.headRadius;
  MeshBuilder b;
  for (float z : {-0.55f, -0.2f, 0.15f, 0.5f})
    b.Cylinder(r * 0.28f, 0, r * (0.75f - std::abs(z) * 0.4f), 4,
               Place({0, r * 1.8f, z * r}, {-z * 30, 0, 0}, {0.45f, 1, 1}), Rgb(255, 70, 150));
  return std::move(b).Build();
}

MeshData Gauntlet(const Look& l) {
  MeshBuilder b;
  b.Cylinder(l.armRadius * 1.35f, l.armRadius * 1.55f, l.armLength * 0.38f, 8,
             Place({0, -l.armLength * 0.9f, 0}), kDarkSteel);
  const float fist = l.handRadius * 2.6f;
  b.ChamferBox(Vec3(fist), fist * 0.15f, Place({0, -l.armLength - l.handRadius * 0.3f, 0}),
               kDarkSteel);
  for (float x : {-0.3f, 0.0f, 0.3f}) {
    if (b.Speck()) break;  // knuckle spikes
    b.Cylinder(fist * 0.12f, 0, fist * 0.3f, 4,
               Place({x * fist, -l.armLength - l.handRadius * 0.3f, fist * 0.45f}, {90, 0, 0}),
               kSteel);
  }
  return std::move(b).Build();
}

MeshData Visor(const Look& l) {
  const float r = l.headRadius;
  MeshBuilder b;
  // The band covers heights 0.86r to 1.26r, which hides the round head's eyes at 0.88r to 1.22r.
  b.Ring(r * 0.96f, r * 1.1f, r * 0.4f, 8, Place({0, r * 0.86f, 0}, {0, 22.5f, 0}), kDarkSteel);
  b.ChamferBox({r * 1.1f, r * 0.16f, r * 0.12f}, 0.01f, Place({0, r * 1.06f, r * 1.02f}),
               Rgb(255, 70, 40));
  return std::move(b).Build();
}

MeshData Crown(const Look& l) {
  const float r = l.headRadius;
  const float base = r * 1.72f;
  MeshBuilder b;
  b.Ring(r * 0.72f, r * 0.86f, r * 0.3f, 10, Place({0, base, 0}), kGold);
  for (int i = 0; i < 5; ++i) {
    const float a = glm::radians(90.0f + 72.0f * static_cast<float>(i));
    const Vec3 at(std::cos(a) * r * 0.79f, base + r * 0.28f, std::sin(a) * r * 0.79f);
    b.Cylinder(r * 0.12f, 0, r * 0.34f, 4, Place(at), kGold);
    if (!b.Speck()) b.Sphere(r * 0.06f, 4, 3, Place(at + Vec3(0, r * 0.36f, 0)), kGold);
  }
  b.Sphere(r * 0.1f, 6, 4, Place({0, base + r * 0.15f, r * 0.86f}), kRed);
  return std::move(b).Build();
}

MeshData Cape(const Look& l) {
  const float length = l.torsoHeight + 0.45f;
  MeshBuilder b;
  b.ChamferBox({l.torsoWidth * 0.95f, length, 0.05f}, 0.02f,
               Place({0, l.torsoHeight * 0.95f, -l.torsoDepth * 0.5f - 0.03f}, {10, 0, 0}) *
                   Place({0, -length / 2, 0}),
               kRed);
  for (float s : {-1.0f, 1.0f}) {
    if (b.Speck()) break;  // the clasps
    b.Sphere(0.045f, 6, 4,
             Place({s * l.torsoWidth * 0.36f, l.torsoHeight * 0.93f, -l.torsoDepth * 0.45f}),
             kGold);
  }
  return std::move(b).Build();
}

MeshData Horns(const Look& l) {
  const float r = l.headRadius;
  MeshBuilder b;
  for (float s : {-1.0f, 1.0f}) {
    // Three tapering segments that curl out, then up, then a little forward.
    Vec3 at(s * r * 0.72f, r * 1.45f, r * 0.1f);
    const std::array<Vec3, 3> dirs = {Vec3(s, 0.7f, 0), Vec3(s * 0.35f, 1, 0.1f),
                                      Vec3(-s * 0.2f, 1, 0.4f)};
    const std::array<float, 4> radii = {r * 0.22f, r * 0.16f, r * 0.1f, 0};
    if (b.Speck()) {
      // One cone from the root to where the curl ends.
      Vec3 tip = at;
      for (int i = 0; i < 3; ++i) tip += Normalized(dirs[i]) * r * (i == 2 ? 0.45f : 0.38f) * 0.92f;
      b.Cylinder(radii[0], 0, glm::length(tip - at), 6, AlongY(at, tip - at), kBone);
      continue;
    }
    for (int i = 0; i < 3; ++i) {
      const float length = r * (i == 2 ? 0.45f : 0.38f);
      b.Cylinder(radii[i], radii[i + 1], length, 6, AlongY(at, dirs[i]), kBone);
      at += Normalized(dirs[i]) * length * 0.92f;
    }
  }
  return std::move(b).Build();
}

// The table is created on the first call and then shared, so references into it stay valid for the
// rest of the program. The row position matters: 0 to 5 are the ally variants, and BuildFigureRig
// picks 6, 7 and 8 by number.
const std::vector<Look>& Looks() {
  using H = HeadShape;
  using T = TorsoShape;
  static const std::vector<Look> looks = {
      {.prefix = "Figure",
       .hip = 0.78f,
       .pelvisWidth = 0.32f,
       .torsoHeight = 0.50f,
       .torsoWidth = 0.38f,
       .torsoDepth = 0.26f,
       .headRadius = 0.20f,
       .armLength = 0.52f,
       .armRadius = 0.065f,
       .handRadius = 0.078f,
       .legRadius = 0.080f,
       .head = H::Round,
       .torso = T::Round,
       .gear = {}},
      {.prefix = "Figure1",
       .hip = 0.80f,
       .pelvisWidth = 0.34f,
       .torsoHeight = 0.52f,
       .torsoWidth = 0.42f,
       .torsoDepth = 0.28f,
       .headRadius = 0.20f,
       .armLength = 0.54f,
       .armRadius = 0.070f,
       .handRadius = 0.080f,
       .legRadius = 0.085f,
       .head = H::Round,
       .torso = T::Round,
       .gear = {{"Helmet", {"Head"}, Helmet}}},
      {.prefix = "Figure2",
       .hip = 0.82f,
       .pelvisWidth = 0.37f,
       .torsoHeight = 0.54f,
       .torsoWidth = 0.47f,
       .torsoDepth = 0.30f,
       .headRadius = 0.205f,
       .armLength = 0.55f,
       .armRadius = 0.078f,
       .handRadius = 0.088f,
       .legRadius = 0.092f,
       .head = H::Round,
       .torso = T::Round,
       .gear = {{"Pads", {"Torso"}, Pads}}},
      {.prefix = "Figure3",
       .hip = 0.85f,
       .pelvisWidth = 0.40f,
       .torsoHeight = 0.57f,
       .torsoWidth = 0.52f,
       .torsoDepth = 0.33f,
       .headRadius = 0.21f,
       .armLength = 0.57f,
       .armRadius = 0.085f,
       .handRadius = 0.095f,
       .legRadius = 0.100f,
       .head = H::Round,
       .torso = T::Hunched,
       .gear = {{"Spikes", {"Torso"}, Spikes}, {"Mohawk", {"Head"}, Mohawk}}},
      {.prefix = "Figure4",
       .hip = 0.86f,
       .pelvisWidth = 0.44f,
       .torsoHeight = 0.60f,
       .torsoWidth = 0.60f,
       .torsoDepth = 0.38f,
       .headRadius = 0.21f,
       .armLength = 0.60f,
       .armRadius = 0.100f,
       .handRadius = 0.120f,
       .legRadius = 0.110f,
       .head = H::Round,
       .torso = T::Barrel,
       .gear = {{"Gauntlet", {"ArmL", "ArmR"}, Gauntlet}, {"Visor", {"Head"}, Visor}}},
      {.prefix = "Figure5",
       .hip = 0.90f,
       .pelvisWidth = 0.46f,
       .torsoHeight = 0.64f,
       .torsoWidth = 0.62f,
       .torsoDepth = 0.40f,
       .headRadius = 0.22f,
       .armLength = 0.62f,
       .armRadius = 0.100f,
       .handRadius = 0.110f,
       .legRadius = 0.115f,
       .head = H::Round,
       .torso = T::Barrel,
       .gear = {{"Crown", {"Head"}, Crown}, {"Cape", {"Torso"}, Cape}}},
      {.prefix = "Enemy",
       .hip = 0.76f,
       .pelvisWidth = 0.34f,
       .torsoHeight = 0.50f,
       .torsoWidth = 0.44f,
       .torsoDepth = 0.28f,
       .headRadius = 0.20f,
       .armLength = 0.56f,
       .armRadius = 0.070f,
       .handRadius = 0.085f,
       .legRadius = 0.085f,
       .head = H::Angular,
       .torso = T::Hunched,
       .gear = {{"Horns", {"Head"}, Horns}}},
      {.prefix = "Boss",
       .hip = 0.95f,
       .pelvisWidth = 0.50f,
       .torsoHeight = 0.70f,
       .torsoWidth = 0.70f,
       .torsoDepth = 0.44f,
       .headRadius = 0.24f,
       .armLength = 0.68f,
       .armRadius = 0.115f,
       .handRadius = 0.130f,
       .legRadius = 0.130f,
       .head = H::Round,
       .torso = T::Barrel,
       .gear = {{"Helmet", {"Head"}, WingedHelmet},
                {"Pads", {"Torso"}, SpikedPads},
                {"Cape", {"Torso"}, Cape}}},
      {.prefix = "Boss/Chibi",
       .hip = 0.45f,
       .pelvisWidth = 0.36f,
       .torsoHeight = 0.36f,
       .torsoWidth = 0.46f,
       .torsoDepth = 0.34f,
       .headRadius = 0.40f,
       .armLength = 0.36f,
       .armRadius = 0.090f,
       .handRadius = 0.130f,
       .legRadius = 0.100f,
       .head = H::Big,
       .torso = T::Round,
       .gear = {{"Horns", {"Head"}, Horns}, {"Crown", {"Head"}, Crown}}},
  };
  return looks;
}

// Makes a mesh function without parameters out of a row and a part, since a plain function pointer
// can carry neither. The table is read when the function is called.
template <std::size_t L, BodyPart P>
MeshData BodyMesh() {
  return Body(Looks()[L], P);
}

// Instantiated for every G below kMaxGear, even where a look has less gear, and the index is not
// checked. AddLook must register it only when G is within the look's list.
template <std::size_t L, std::size_t G>
MeshData GearMesh() {
  const Look& look = Looks()[L];
  return look.gear[G].build(look);
}

// Must equal the number of rows in Looks(). A larger value reads past the table, a smaller one
// leaves the last looks without meshes.
constexpr std::size_t kLookCount = 9;
// Must be at least the longest gear list, now the three items of Boss. A fourth item would still
// get a rig part, but no mesh would be registered for it.
constexpr std::size_t kMaxGear = 3;

// The same mesh at far detail, which the renderer draws for a figure a few dozen pixels tall,
// at tiny detail, for one whose parts are a few pixels wide, and as a speck, smaller still.
template <MeshData (*Build)(), MeshBuilder::Detail D>
MeshData AtDetail() {
  MeshBuilder::FarDetail far(D);
  return Build();
}

template <MeshData (*Build)()>
void AddBoth(std::vector<NamedBuilder>& out, const std::string& name) {
  out.push_back({name, Build});
  out.push_back({name + std::string(kFarMeshSuffix), &AtDetail<Build, MeshBuilder::Detail::Far>});
  out.push_back({name + std::string(kTinyMeshSuffix), &AtDetail<Build, MeshBuilder::Detail::Tiny>});
  out.push_back(
      {name + std::string(kSpeckMeshSuffix), &AtDetail<Build, MeshBuilder::Detail::Speck>});
}

// The rig of the look at `index` in Looks().
FigureRig RigOfLook(std::size_t index) {
  if (index == 6) return BuildFigureRig(FigureKind::Enemy, 0);
  if (index == 7) return BuildFigureRig(FigureKind::AllyBoss, 0);
  if (index == 8) return BuildFigureRig(FigureKind::ChibiBoss, 0);
  return BuildFigureRig(FigureKind::Ally, static_cast<int>(index));
}

// Every part's mesh (at the detail `suffix` names) at its joint in the rest pose, bound to its
// bone; gear rides on its parent bone and keeps its own colours.
MeshData MergedFigure(const FigureRig& rig, std::string_view suffix) {
  MeshData out;
  std::vector<Vec3> joints(rig.parts.size(), Vec3(0));
  for (std::size_t i = 0; i < rig.parts.size(); ++i) {
    const FigurePart& part = rig.parts[i];
    Vec3 joint = part.localPosition;
    for (const FigurePart* up = rig.Find(part.parent); up; up = rig.Find(up->parent))
      joint += up->localPosition;
    joints[i] = joint;
    // Parts start unrotated, so a bone's rest place is its joint alone.
    Mat4 inverseRest(1);
    inverseRest[3] = Vec4(-joint, 1);
    if (part.bone) out.bones.push_back({part.name, inverseRest});
  }
  auto boneOf = [&](const std::string& name) {
    for (std::size_t b = 0; b < out.bones.size(); ++b)
      if (out.bones[b].name == name) return static_cast<float>(b);
    return 0.0f;
  };
  for (std::size_t i = 0; i < rig.parts.size(); ++i) {
    const FigurePart& part = rig.parts[i];
    const MeshData* data = MeshLibrary::Get(part.mesh + std::string(suffix));
    if (!data) data = MeshLibrary::Get(part.mesh);
    if (!data) continue;
    const VertexSkin skin{boneOf(part.bone ? part.name : part.parent),
                          part.teamColored ? 1.0f : 0.0f};
    const auto first = static_cast<uint32_t>(out.vertices.size());
    for (Vertex v : data->vertices) {
      v.position += joints[i];
      out.vertices.push_back(v);
      out.skin.push_back(skin);
    }
    for (uint32_t index : data->indices) out.indices.push_back(first + index);
  }
  return out;
}

// Vertices of one place, bone and colour become one (with the mean of their normals, which only
// an outline hull reads): the renderer shades a skinned mesh's faces flat by themselves, so each
// corner is moved once instead of once per face, a software rasteriser's main cost in a crowd.
MeshData Welded(MeshData mesh) {
  const std::vector<Vertex> smooth = HullVertices(mesh);
  MeshData out;
  out.bones = std::move(mesh.bones);
  std::map<std::tuple<float, float, float, float, float, float, float, float>, uint32_t> index;
  std::vector<uint32_t> remap(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vertex& v = mesh.vertices[i];
    const VertexSkin& k = mesh.skin[i];
    const auto key = std::make_tuple(v.position.x, v.position.y, v.position.z, v.color.r, v.color.g,
                                     v.color.b, v.color.a, k.bone * 2 + k.colored);
    auto [at, added] = index.try_emplace(key, static_cast<uint32_t>(out.vertices.size()));
    if (added) {
      out.vertices.push_back({v.position, smooth[i].normal, v.color});
      out.skin.push_back(k);
    }
    remap[i] = at->second;
  }
  for (uint32_t i : mesh.indices) out.indices.push_back(remap[i]);
  return out;
}

template <std::size_t L, MeshBuilder::Detail D>
MeshData SkinMesh() {
  const std::string_view suffix = D == MeshBuilder::Detail::Far     ? kFarMeshSuffix
                                  : D == MeshBuilder::Detail::Tiny  ? kTinyMeshSuffix
                                  : D == MeshBuilder::Detail::Speck ? kSpeckMeshSuffix
                                                                    : std::string_view();
  return Welded(MergedFigure(RigOfLook(L), suffix));
}

template <std::size_t L, std::size_t... G>
void AddLook(std::vector<NamedBuilder>& out, std::index_sequence<G...>) {
  const Look& look = Looks()[L];
  const std::string skin = look.prefix + "/Skin";
  out.push_back({skin, &SkinMesh<L, MeshBuilder::Detail::Full>});
  out.push_back({skin + std::string(kFarMeshSuffix), &SkinMesh<L, MeshBuilder::Detail::Far>});
  out.push_back({skin + std::string(kTinyMeshSuffix), &SkinMesh<L, MeshBuilder::Detail::Tiny>});
  out.push_back({skin + std::string(kSpeckMeshSuffix), &SkinMesh<L, MeshBuilder::Detail::Speck>});
  AddBoth<&BodyMesh<L, BodyPart::Pelvis>>(out, look.prefix + "/Pelvis");
  AddBoth<&BodyMesh<L, BodyPart::Torso>>(out, look.prefix + "/Torso");
  AddBoth<&BodyMesh<L, BodyPart::Head>>(out, look.prefix + "/Head");
  AddBoth<&BodyMesh<L, BodyPart::Arm>>(out, look.prefix + "/Arm");
  AddBoth<&BodyMesh<L, BodyPart::Leg>>(out, look.prefix + "/Leg");
  ((G < look.gear.size() ? AddBoth<&GearMesh<L, G>>(out, look.prefix + "/" + look.gear[G].name)
                         : void()),
   ...);
}

template <std::size_t... L>
void AddLooks(std::vector<NamedBuilder>& out, std::index_sequence<L...>) {
  (AddLook<L>(out, std::make_index_sequence<kMaxGear>()), ...);
}

// Capsules about each body part's mesh and joints a body can take: the back and neck bend within a
// cone, shoulders swing wide, hips only swing forward and back.
std::vector<RagdollBoneSpec> RagdollBones(const Look& l) {
  // A capsule is round, so its radius comes from the narrower of width and depth; the wider one
  // would stick out of the body. With 0.32 by 0.26 the radius is 0.13.
  const float pelvis = std::min(l.pelvisWidth, l.torsoDepth) / 2;
  const float torso = std::min(l.torsoWidth, l.torsoDepth) / 2;
  const float leg = l.LegLength();
  // Includes the hand, so the arm capsule ends at the far side of the hand sphere. Its centre lies
  // half this length below the shoulder.
  const float arm = l.armLength + l.handRadius;
  const RagdollJoint back{JointKind::ConeTwist, kUp, 30, 20, 0, 0};
  const RagdollJoint neck{JointKind::ConeTwist, kUp, 40, 45, 0, 0};
  const RagdollJoint shoulder{JointKind::ConeTwist, -kUp, 80, 40, 0, 0};
  // Negative angles about the right axis carry the hanging leg towards +z, so the limits allow 90
  // degrees forward and 20 back.
  const RagdollJoint hip{JointKind::Hinge, kRight, 0, 0, -90, 20};
  return {
      {"Pelvis", "", {0, -0.03f, 0}, pelvis, 2 * pelvis, 2.5f, {}},
      {"Torso", "Pelvis", {0, l.torsoHeight / 2, 0}, torso, l.torsoHeight, 3, back},
      {"Head", "Torso", {0, l.headRadius, 0}, l.headRadius, 2 * l.headRadius, 1, neck},
      {"ArmL", "Torso", {0, -arm / 2, 0}, l.armRadius, arm, 0.6f, shoulder},
      {"ArmR", "Torso", {0, -arm / 2, 0}, l.armRadius, arm, 0.6f, shoulder},
      {"LegL", "Pelvis", {0, -leg / 2, 0}, l.legRadius, leg, 1.2f, hip},
      {"LegR", "Pelvis", {0, -leg / 2, 0}, l.legRadius, leg, 1.2f, hip},
  };
}

}  // namespace

// Only names and function pointers are gathered here; no mesh is built. The nine looks give 45
// body meshes and 14 gear meshes, each listed twice for near and far.
std::vector<NamedBuilder> FigureMeshes() {
  std::vector<NamedBuilder> out;
  AddLooks(out, std::make_index_sequence<kLookCount>());
  return out;
}

FigureRig BuildFigureRig(FigureKind kind, int variant) {
  std::size_t index = static_cast<std::size_t>(std::clamp(variant, 0, kFigureVariantCount - 1));
  if (kind == FigureKind::Enemy) index = 6;
  if (kind == FigureKind::AllyBoss) index = 7;
  if (kind == FigureKind::ChibiBoss) index = 8;
  const Look& l = Looks()[index];
  auto mesh = [&](BodyPart p) { return l.prefix + "/" + kBodyPartNames[static_cast<int>(p)]; };

  FigureRig rig;
  rig.skin = l.prefix + "/Skin";
  rig.parts = {
      {"Pelvis", "", {0, l.hip, 0}, mesh(BodyPart::Pelvis)},
      {"Torso", "Pelvis", {0, Look::kTorsoRise, 0}, mesh(BodyPart::Torso)},
      {"Head", "Torso", {0, l.torsoHeight, 0}, mesh(BodyPart::Head)},
      {"ArmL", "Torso", l.Shoulder(-1), mesh(BodyPart::Arm)},
      {"ArmR", "Torso", l.Shoulder(1), mesh(BodyPart::Arm)},
      {"LegL", "Pelvis", l.Hip(-1), mesh(BodyPart::Leg)},
      {"LegR", "Pelvis", l.Hip(1), mesh(BodyPart::Leg)},
  };
  for (const Gear& g : l.gear)
    for (const char* bone : g.bones) {
      std::string name = g.name;
      if (g.bones.size() > 1) name += std::string(bone).back();  // GauntletL, GauntletR
      rig.parts.push_back({name, bone, Vec3(0), l.prefix + "/" + g.name, false, false});
    }

  rig.ragdoll = RagdollBones(l);

  for (const FigurePart& part : rig.parts) {
    Vec3 joint = part.localPosition;
    for (const FigurePart* up = rig.Find(part.parent); up; up = rig.Find(up->parent))
      joint += up->localPosition;
    if (const MeshData* data = MeshLibrary::Get(part.mesh))
      for (const Vertex& v : data->vertices)
        rig.height = std::max(rig.height, joint.y + v.position.y);
  }
  return rig;
}

}  // namespace sky::meshes
