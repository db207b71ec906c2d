// The helicopter, the cannon, spikes, the landing marker and effect shards. The helicopter's
// moving parts are separate meshes centred on the axis or rail they move along, placed by
// HelicopterParts().
#include <cmath>

#include "art/helicopter_rig.h"
#include "art/model_meshes.h"
#include "engine/render/meshes/mesh_builder.h"

namespace sky {

namespace {

// Builds the prop meshes from simple solids and gives the table that assembles the helicopter from
// them. Each builder fills a local MeshBuilder around the origin its object turns or slides on, so
// the pose stays in the table. ProceduralModel walks HelicopterParts() to make the objects, while
// model_meshes.cpp registers the builders listed in PropMeshes(). The two meet through mesh names,
// and several positions in the body mesh must agree with part positions in the table.
constexpr float kPi = 3.14159265358979f;
const Color kBody = Rgb(255, 196, 44);
const Color kStripe = Rgb(255, 255, 255);
const Color kTrim = Rgb(58, 62, 80);
const Color kGlass = Rgb(90, 190, 240);
const Color kMetal = Rgb(120, 128, 146);
const Color kGold = Rgb(255, 200, 40);

// The doors ride on rails turned a quarter to the left, so their local x runs forward along
// the body and the open position (-1.5) lies behind the opening, over the rear cabin.
constexpr Vec3 kRailEuler{0, -90, 0};
// Shared by the dark doorways in the body mesh and the rails in the part table, so a change moves
// both. The panels sit 0.03 further out.
constexpr float kDoorOutX = 0.86f;

MeshData HeliBody() {
  MeshBuilder b;
  // Points are (radius, position along the axis). The radius of 0 at both ends closes the tail and
  // the nose.
  const std::array<Vec2, 7> cabin = {Vec2(0, -1.4f),    Vec2(0.55f, -1.2f), Vec2(0.85f, -0.6f),
                                     Vec2(0.92f, 0.2f), Vec2(0.8f, 0.95f),  Vec2(0.5f, 1.4f),
                                     Vec2(0, 1.6f)};
  // Lathed about y, then laid along +z: nose forward.
  b.Lathe(cabin, 8, Place({}, {90, 0, 0}, {1, 1, 1.05f}), kBody, false, 22.5f);
  b.Sphere(0.62f, 8, 4, Place({0, 0.28f, 0.95f}, {}, {1.05f, 0.72f, 0.85f}), kGlass);
  b.ChamferBox({1.86f, 0.14f, 1.9f}, 0.05f, Place({0, -0.3f, 0.05f}), kStripe);
  for (float s : {-1.0f, 1.0f}) {
    // Dark doorways: what shows once a door slides back.
    b.ChamferBox({0.1f, 0.9f, 1.0f}, 0.02f, Place({s * (kDoorOutX - 0.03f), 0.05f, 0.35f}), kTrim);
    b.Capsule(0.06f, 3.0f, 6, Place({s * 0.72f, -1.12f, -1.4f}, {90, 0, 0}), kTrim);
    // The struts start on the skid and lean towards the middle by half their rise; the sign of s
    // mirrors them.
    for (float z : {-0.55f, 0.75f})
      b.Cylinder(0.05f, 0.05f, 0.5f, 5, AlongY({s * 0.72f, -1.12f, z}, {-s * 0.5f, 1, 0}), kTrim);
  }
  // The boom rises slightly on its way back and ends near y 0.52, z -3.79, inside the fin and by
  // the tailplane.
  b.Cylinder(0.3f, 0.14f, 2.7f, 8, AlongY({0, 0.25f, -1.1f}, {0, 0.1f, -1}), kBody);
  b.ChamferBox({0.1f, 0.95f, 0.6f}, 0.03f, Place({0, 0.8f, -3.65f}, {-15, 0, 0}), kBody);
  b.ChamferBox({1.1f, 0.07f, 0.36f}, 0.02f, Place({0, 0.5f, -3.35f}), kStripe);
  // The axle runs along x from 0.05 to 0.19. TailRotor sits on it at x 0.16 with the same y and z,
  // so move them together.
  b.Cylinder(0.06f, 0.06f, 0.14f, 6, Place({0.05f, 0.68f, -3.7f}, {0, 0, -90}), kTrim);
  b.ChamferBox({0.9f, 0.36f, 1.4f}, 0.1f, Place({0, 0.88f, -0.3f}), kStripe);
  // The mast's top, 1.02 + 0.22 = 1.24 at z 0.1, is exactly where the table places MainRotor.
  b.Cylinder(0.12f, 0.1f, 0.22f, 6, Place({0, 1.02f, 0.1f}), kTrim);
  return std::move(b).Build();
}

// Hub and blade thickness scale with the radius; blade width is given directly. The result spins
// about y with the hub centred on the origin.
MeshData Rotor(float radius, int blades, float width) {
  MeshBuilder b;
  b.Cylinder(radius * 0.07f, radius * 0.05f, radius * 0.08f, 8, Place({0, -radius * 0.04f, 0}),
             kTrim);
  for (int i = 0; i < blades; ++i) {
    const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(blades);
    // The right-hand factor acts first: it shifts the blade so that it spans 0 to the radius along
    // z and rolls it 6 degrees for pitch. The left one then turns it to its place round the hub.
    b.ChamferBox({width, radius * 0.025f, radius}, radius * 0.01f,
                 Place({}, {0, angle, 0}) * Place({0, 0, radius / 2}, {0, 0, 6}), kTrim);
    b.Box({width * 1.02f, radius * 0.028f, radius * 0.1f},
          Place({}, {0, angle, 0}) * Place({0, 0, radius * 0.93f}), kStripe);
  }
  return std::move(b).Build();
}

// What the eye keeps of a rotor at speed, in the blades' plane: a faint disc, denser towards the
// hub, where the blades sweep more of each circle, with a light band where the painted tips
// pass, and the hub itself solid. Drawn translucent, so what lies under it shows through.
MeshData RotorDisc(float radius) {
  MeshBuilder b;
  b.Cylinder(radius * 0.07f, radius * 0.05f, radius * 0.08f, 8, Place({0, -radius * 0.04f, 0}),
             kTrim);
  const struct {
    float from, to, cover;
    Color color;
  } bands[] = {{0.06f, 0.25f, 0.34f, kTrim},   {0.25f, 0.45f, 0.27f, kTrim},
               {0.45f, 0.65f, 0.21f, kTrim},   {0.65f, 0.87f, 0.16f, kTrim},
               {0.87f, 0.97f, 0.34f, kStripe}, {0.97f, 1.0f, 0.16f, kStripe}};
  const float thickness = radius * 0.01f;
  for (const auto& band : bands) {
    Color c = band.color;
    c.a = band.cover;
    b.Ring(band.from * radius, band.to * radius, thickness, 32, Place({0, -thickness / 2, 0}), c);
  }
  return std::move(b).Build();
}

// Spins about y, blades in the xz plane.
MeshData MainRotor() {
  return Rotor(2.6f, 4, 0.22f);
}

// Spins about its own z, blades in the xy plane.
MeshData TailRotor() {
  MeshBuilder b;
  // The quarter turn about x moves the spin axis from y to z. The table's 90 degree yaw then
  // points that axis out of the helicopter's side.
  b.Append(Rotor(0.55f, 3, 0.1f), Place({}, {90, 0, 0}));
  return std::move(b).Build();
}

MeshData MainRotorDisc() {
  return RotorDisc(2.6f);
}

MeshData TailRotorDisc() {
  MeshBuilder b;
  b.Append(RotorDisc(0.55f), Place({}, {90, 0, 0}));
  return std::move(b).Build();
}

// A panel along the rail (local x), its outer face towards `outward` (+z or -z on the rail).
MeshData Door(float outward) {
  MeshBuilder b;
  b.ChamferBox({1.0f, 0.92f, 0.06f}, 0.02f, Mat4(1), kBody);
  // The panel's outer face is 0.03 from its middle. Window, handle and stripe are centred at or
  // beyond that, so they stand out on this side only and the inner face stays plain.
  b.ChamferBox({0.55f, 0.38f, 0.04f}, 0.015f, Place({0.05f, 0.18f, outward * 0.03f}), kGlass);
  b.ChamferBox({0.2f, 0.05f, 0.05f}, 0.01f, Place({-0.3f, -0.12f, outward * 0.05f}), kTrim);
  b.Box({1.0f, 0.1f, 0.02f}, Place({0, -0.32f, outward * 0.035f}), kStripe);
  return std::move(b).Build();
}

// With the rail yawed by -90, its +z is the helicopter's left (-x), hence +1 here and -1 for the
// right door.
MeshData DoorLeft() {
  return Door(1);
}
MeshData DoorRight() {
  return Door(-1);
}

// Its bracket reaches back along -z, into the doorway it is mounted in.
MeshData CannonBase() {
  MeshBuilder b;
  b.ChamferBox({0.26f, 0.08f, 0.7f}, 0.02f, Place({0, 0.02f, -0.35f}), kTrim);
  b.Cylinder(0.34f, 0.3f, 0.1f, 10, Mat4(1), kTrim);
  b.Cylinder(0.26f, 0.24f, 0.12f, 10, Place({0, 0.1f, 0}), kMetal);
  for (float s : {-1.0f, 1.0f})
    b.ChamferBox({0.06f, 0.34f, 0.26f}, 0.02f, Place({s * 0.19f, 0.3f, 0}), kMetal);
  return std::move(b).Build();
}

MeshData CannonBarrel() {
  MeshBuilder b;
  // The pin runs from x -0.22 to 0.22, through both cheeks of the base. It crosses the origin, so
  // pitching the barrel object turns it about the pin.
  b.Cylinder(0.07f, 0.07f, 0.44f, 8, AlongY({-0.22f, 0, 0}, kRight), kTrim);
  b.Sphere(0.15f, 8, 4, Mat4(1), kMetal);
  b.Cylinder(0.15f, 0.12f, 0.85f, 10, AlongY({0, 0, 0}, kForward), kMetal);
  b.Cylinder(0.17f, 0.17f, 0.08f, 10, AlongY({0, 0, 0.35f}, kForward), Rgb(80, 170, 255));
  b.Ring(0.09f, 0.17f, 0.16f, 10, AlongY({0, 0, 0.82f}, kForward), kGold);
  return std::move(b).Build();
}

void AddSpikePlate(MeshBuilder& b) {
  b.Cylinder(0.62f, 0.56f, 0.08f, 8, Mat4(1), Rgb(70, 74, 90));
  for (int i = 0; i < 8; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 8;
    // The studs are 0.1 tall and stand 0.02 above the plate.
    b.Cylinder(0.04f, 0.04f, 0.1f, 4, Place({0.5f * std::cos(a), 0, 0.5f * std::sin(a)}),
               Rgb(250, 200, 40));
  }
}

// Tips just clear the plate while armed; the trap lifts this mesh when it fires.
void AddSpikePoints(MeshBuilder& b) {
  const Color steel = Rgb(220, 226, 236);
  // This disc joins the feet of the spikes. With a radius of 0.42 it stays hidden below the wider
  // plate while armed.
  b.Cylinder(0.42f, 0.42f, 0.06f, 8, Place({0, -0.62f, 0}), steel);
  // The middle tip reaches 0.2 and the outer ones 0.12, against a plate top of 0.08. Raising the
  // plate or lowering the spikes has to respect the smaller margin of 0.04.
  b.Cylinder(0.12f, 0, 0.8f, 6, Place({0, -0.6f, 0}), steel);
  for (int i = 0; i < 5; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 5;
    b.Cylinder(0.09f, 0, 0.72f, 5, Place({0.28f * std::cos(a), -0.6f, 0.28f * std::sin(a)}), steel);
  }
}

MeshData SpikePlate() {
  MeshBuilder b;
  AddSpikePlate(b);
  return std::move(b).Build();
}
MeshData SpikePoints() {
  MeshBuilder b;
  AddSpikePoints(b);
  return std::move(b).Build();
}
// Both halves in one mesh, for use where the points need not move apart from the plate.
MeshData Spike() {
  MeshBuilder b;
  AddSpikePlate(b);
  AddSpikePoints(b);
  return std::move(b).Build();
}

// Flat target, 2 across, a hair above the ground to stay clear of it.
MeshData LandingMarker() {
  const Color white = Rgb(255, 255, 255), red = Rgb(255, 64, 64);
  MeshBuilder b;
  b.Ring(0.8f, 1.0f, 0.03f, 24, Place({0, 0.02f, 0}), white);
  b.Ring(0.36f, 0.52f, 0.03f, 20, Place({0, 0.02f, 0}), red);
  b.Cylinder(0.16f, 0.16f, 0.03f, 12, Place({0, 0.02f, 0}), red);
  const std::array<Vec2, 3> arrow = {Vec2(-0.12f, 0), Vec2(0.12f, 0), Vec2(0, -0.18f)};
  // One triangle is laid flat at z 0.76, then the left-hand turn carries it round the centre in
  // quarter steps.
  for (int i = 0; i < 4; ++i)
    b.Extrude(
        arrow, 0.03f,
        Place({}, {0, 90.0f * static_cast<float>(i), 0}) * Place({0, 0.035f, 0.76f}, {-90, 0, 0}),
        white);
  return std::move(b).Build();
}

// A spark: a shard's outline seen from the front (-z), as particles are turned to show the
// camera their front. A flat tetrahedron, its two front faces covering the outline: four
// triangles, two of them drawn, where the solid shard took eight.
MeshData Particle() {
  const Vec3 top(0, 0.5f, 0), bottom(0, -0.5f, 0), right(0.32f, 0.05f, -0.08f),
      left(-0.32f, 0.05f, -0.08f);
  const Vec3 middle = (top + bottom + right + left) / 4.0f;
  MeshBuilder b;
  for (const std::array<Vec3, 3>& face :
       {std::array{top, right, left}, std::array{bottom, left, right},
        std::array{top, bottom, right}, std::array{top, left, bottom}}) {
    Vec3 outward = glm::cross(face[1] - face[0], face[2] - face[0]);
    if (glm::dot(outward, face[0] - middle) < 0) outward = -outward;
    b.Face(face, outward, Place({}, {0, 0, 12}), Rgb(255, 255, 255));
  }
  return std::move(b).Build();
}

MeshData Coin() {
  // The profile starts and ends on the axis, so both faces are closed; the step from 0.44 to 0.5
  // bevels the rim.
  const std::array<Vec2, 6> profile = {Vec2(0, -0.06f),   Vec2(0.44f, -0.06f), Vec2(0.5f, -0.02f),
                                       Vec2(0.5f, 0.02f), Vec2(0.44f, 0.06f),  Vec2(0, 0.06f)};
  MeshBuilder b;
  b.Lathe(profile, 14, Place({}, {90, 0, 0}), kGold);
  // The bar is 0.16 long through a coin 0.12 thick, so it shows 0.02 proud on both faces. The
  // scale acts before the turn, which makes it a tall, narrow mark.
  b.Cylinder(0.06f, 0.06f, 0.16f, 4, Place({0, 0, -0.08f}, {90, 0, 0}, {1.6f, 1, 4}),
             Rgb(255, 232, 120));
  return std::move(b).Build();
}

MeshData Star() {
  std::vector<Vec2> outline;
  for (int i = 0; i < 10; ++i) {
    // Starts at a quarter turn so the first arm points up; even points lie at 0.5, odd ones at
    // 0.22.
    const float a = kPi / 2 + kPi * static_cast<float>(i) / 5;
    outline.push_back((i % 2 ? 0.22f : 0.5f) * Vec2(std::cos(a), std::sin(a)));
  }
  MeshBuilder b;
  b.Extrude(outline, 0.16f, Mat4(1), kGold);
  return std::move(b).Build();
}

}  // namespace

const std::vector<ModelPart>& HelicopterParts() {
  static const std::vector<ModelPart> parts = {
      {"Body", "", Vec3(0), Vec3(0), "Helicopter/Body"},
      {"MainRotor", "Body", {0, 1.24f, 0.1f}, Vec3(0), "Helicopter/MainRotor"},
      // The blurred discs show only when a RotorBlur finds their rotor spinning fast.
      {"MainRotorDisc", "MainRotor", Vec3(0), Vec3(0), "Helicopter/MainRotorDisc", "RotorBlur",
       false},
      {"TailRotor", "Body", {0.16f, 0.68f, -3.7f}, {0, 90, 0}, "Helicopter/TailRotor"},
      {"TailRotorDisc", "TailRotor", Vec3(0), Vec3(0), "Helicopter/TailRotorDisc", "RotorBlur",
       false},
      {"LeftDoorRail", "Body", {-kDoorOutX, 0.05f, 0.35f}, kRailEuler, ""},
      {"LeftDoor", "LeftDoorRail", {0, 0, 0.03f}, Vec3(0), "Helicopter/DoorLeft"},
      {"RightDoorRail", "Body", {kDoorOutX, 0.05f, 0.35f}, kRailEuler, ""},
      {"RightDoor", "RightDoorRail", {0, 0, -0.03f}, Vec3(0), "Helicopter/DoorRight"},
      // Out on its bracket past the doorway, where the game camera sees it over the body.
      {"CannonBase", "Body", {1.35f, -0.42f, 0.35f}, {0, 90, 0}, "Cannon/Base"},
      {"Cannon", "CannonBase", {0, 0.34f, 0}, Vec3(0), "Cannon/Barrel"},
      {"StartingPoint", "Cannon", {0, 0, 0.95f}, Vec3(0), ""},
  };
  return parts;
}

namespace meshes {

std::vector<NamedBuilder> PropMeshes() {
  return {
      {"Helicopter/Body", HeliBody},
      {"Helicopter/MainRotor", MainRotor},
      {"Helicopter/TailRotor", TailRotor},
      {"Helicopter/MainRotorDisc", MainRotorDisc},
      {"Helicopter/TailRotorDisc", TailRotorDisc},
      {"Helicopter/DoorLeft", DoorLeft},
      {"Helicopter/DoorRight", DoorRight},
      {"Cannon/Base", CannonBase},
      {"Cannon/Barrel", CannonBarrel},
      {"Spike", Spike},
      {"Spike/Plate", SpikePlate},
      {"Spike/Points", SpikePoints},
      {"LandingMarker", LandingMarker},
      {"Particle", Particle},
      {"Coin", Coin},
      {"Star", Star},
  };
}

}  // namespace meshes
}  // namespace sky
