// Gates: the frame (white, so the red or blue material shows), label glyphs and the five mutant
// emblems. All face -z, the side a camera looking along +z sees.
#include <cmath>

#include "art/model_meshes.h"
#include "engine/render/meshes/mesh_builder.h"

namespace sky::meshes {

namespace {

// Builds the gate's frame, badge and character meshes and works out where a label's characters go.
// GateMeshes() pairs each mesh name with a function without parameters; templates supply the
// character or variant. GlyphMeshName() maps a character to one of those names and LayoutLabel()
// uses it to place a whole text, so a new glyph needs an entry in both the table and the mapping.
constexpr float kPi = 3.14159265358979f;

// Opening of 1 x 1 centred on the origin; the cradle's scale makes it the gate's size.
MeshData Frame() {
  // half is the centre line of the bars: 0.5 + 0.06 = 0.56 puts their inner edges exactly at 0.5.
  // The horizontal bars are 1.24 wide and cover the corners, so the upright ones need only the
  // opening's height of 1.
  constexpr float bar = 0.12f, depth = 0.14f, half = 0.5f + bar / 2;
  MeshBuilder b;
  const Color frame = Rgb(255, 255, 255), trim = Rgb(222, 226, 236);
  b.ChamferBox({1 + 2 * bar, bar, depth}, 0.03f, Place({0, half, 0}), frame);
  b.ChamferBox({1 + 2 * bar, bar, depth}, 0.03f, Place({0, -half, 0}), frame);
  b.ChamferBox({bar, 1, depth}, 0.03f, Place({-half, 0, 0}), frame);
  b.ChamferBox({bar, 1, depth}, 0.03f, Place({half, 0, 0}), frame);
  for (float x : {-half, half})
    for (float y : {-half, half}) b.Sphere(bar * 0.95f, 8, 4, Place({x, y, 0}), trim);
  // A thin inner lip gives the opening a bevelled edge under the outline.
  for (float s : {-1.0f, 1.0f}) {
    b.Box({1, 0.03f, depth * 0.6f}, Place({0, s * (0.5f - 0.015f), 0}), trim);
    // These are 0.94 tall, which is 1 less the two 0.03 lips above, so the four strips meet
    // without overlapping.
    b.Box({0.03f, 0.94f, depth * 0.6f}, Place({s * (0.5f - 0.015f), 0, 0}), trim);
  }
  return std::move(b).Build();
}

template <char C>
MeshData GlyphMesh() {
  MeshBuilder b;
  b.Glyph(C, 0.22f, Mat4(1), Rgb(255, 255, 255));
  return std::move(b).Build();
}

// Points run counterclockwise from +x, with angles in radians; sides must not be 0. A full circle
// leaves out the end point, which would repeat the first, while an arc keeps both ends: eight
// sides over half a turn give nine points, 22.5 degrees apart.
std::vector<Vec2> Circle(Vec2 centre, float radius, int sides, float from = 0, float to = 2 * kPi) {
  std::vector<Vec2> points;
  const bool full = std::abs(to - from - 2 * kPi) < 1e-4f;
  const int count = full ? sides : sides + 1;
  for (int i = 0; i < count; ++i) {
    const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(sides);
    points.push_back(centre + radius * Vec2(std::cos(a), std::sin(a)));
  }
  return points;
}

// A round badge, 1 across, with the symbol standing proud on its -z face.
MeshData Emblem(int variant) {
  static const Color backs[] = {Rgb(70, 170, 255), Rgb(255, 150, 40), Rgb(160, 90, 255),
                                Rgb(255, 70, 100), Rgb(50, 200, 120)};
  const Color back = backs[variant - 1], symbol = Rgb(255, 255, 255), gold = Rgb(255, 205, 50);
  MeshBuilder b;
  b.Cylinder(0.46f, 0.46f, 0.08f, 16, Place({0, 0, 0.04f}, {-90, 0, 0}), back);
  b.Ring(0.42f, 0.5f, 0.12f, 16, Place({0, 0, 0.06f}, {-90, 0, 0}), symbol);
  const Mat4 front = Place({0, 0, -0.06f});
  switch (variant) {
    case 1: {  // helmet
      std::vector<Vec2> dome = Circle({0, -0.08f}, 0.26f, 8, 0, kPi);
      b.Extrude(dome, 0.06f, front, symbol);
      b.Bar({-0.32f, -0.1f}, {0.32f, -0.1f}, 0.07f, 0.07f, front, symbol);
      // The crest starts at 0.17, just inside the dome's top at -0.08 + 0.26 = 0.18, so the two
      // join.
      b.Bar({0, 0.17f}, {0, 0.3f}, 0.08f, 0.07f, front, Rgb(255, 80, 80));
      break;
    }
    case 2: {  // shoulder pads over a chest
      const std::vector<Vec2> chest = {
          {-0.16f, -0.3f}, {0.16f, -0.3f}, {0.22f, 0.08f}, {-0.22f, 0.08f}};
      b.Extrude(chest, 0.06f, front, symbol);
      // The pads are thicker than the chest and set 0.01 nearer the viewer, so gold shows where
      // they overlap it.
      for (float s : {-1.0f, 1.0f})
        b.Extrude(Circle({s * 0.2f, 0.1f}, 0.13f, 6, 0, kPi), 0.07f, Place({0, 0, -0.07f}), gold);
      b.Extrude(Circle({0, 0.22f}, 0.09f, 8), 0.06f, front, symbol);
      break;
    }
    case 3: {  // spiky burst
      std::vector<Vec2> burst;
      // Sixteen points, 22.5 degrees apart from the top, alternate between radius 0.32 and 0.14,
      // which gives eight spikes.
      for (int i = 0; i < 16; ++i) {
        const float a = kPi / 2 + kPi * static_cast<float>(i) / 8;
        burst.push_back((i % 2 ? 0.14f : 0.32f) * Vec2(std::cos(a), std::sin(a)));
      }
      b.Extrude(burst, 0.06f, front, symbol);
      break;
    }
    case 4: {  // lightning bolt: raw strength
      const std::vector<Vec2> bolt = {{0.06f, 0.34f},   {-0.18f, -0.02f}, {-0.02f, -0.02f},
                                      {-0.08f, -0.34f}, {0.18f, 0.06f},   {0.02f, 0.06f}};
      b.Extrude(bolt, 0.06f, front, gold);
      break;
    }
    case 5: {  // crown
      const std::vector<Vec2> crown = {{-0.26f, -0.2f}, {0.26f, -0.2f}, {0.3f, 0.22f},
                                       {0.14f, 0.04f},  {0, 0.28f},     {-0.14f, 0.04f},
                                       {-0.3f, 0.22f}};
      b.Extrude(crown, 0.06f, front, gold);
      break;
    }
  }
  return std::move(b).Build();
}

template <int V>
MeshData EmblemMesh() {
  return Emblem(V);
}

}  // namespace

std::vector<NamedBuilder> GateMeshes() {
  return {
      {"Gate/Frame", Frame},           {"Gate/Mutant1", EmblemMesh<1>},
      {"Gate/Mutant2", EmblemMesh<2>}, {"Gate/Mutant3", EmblemMesh<3>},
      {"Gate/Mutant4", EmblemMesh<4>}, {"Gate/Mutant5", EmblemMesh<5>},
      {"Glyph/0", GlyphMesh<'0'>},     {"Glyph/1", GlyphMesh<'1'>},
      {"Glyph/2", GlyphMesh<'2'>},     {"Glyph/3", GlyphMesh<'3'>},
      {"Glyph/4", GlyphMesh<'4'>},     {"Glyph/5", GlyphMesh<'5'>},
      {"Glyph/6", GlyphMesh<'6'>},     {"Glyph/7", GlyphMesh<'7'>},
      {"Glyph/8", GlyphMesh<'8'>},     {"Glyph/9", GlyphMesh<'9'>},
      {"Glyph/Plus", GlyphMesh<'+'>},  {"Glyph/Minus", GlyphMesh<'-'>},
      {"Glyph/Times", GlyphMesh<'x'>}, {"Glyph/Divide", GlyphMesh<'/'>},
  };
}

}  // namespace sky::meshes

namespace sky {

// Returns an empty string for a character without a glyph, which LayoutLabel takes as a blank.
// Either case of x gives the times sign.
std::string GlyphMeshName(char c) {
  if (c >= '0' && c <= '9') return std::string("Glyph/") + c;
  switch (c) {
    case '+':
      return "Glyph/Plus";
    case '-':
      return "Glyph/Minus";
    case 'x':
    case 'X':
      return "Glyph/Times";
    case '/':
      return "Glyph/Divide";
    default:
      return "";
  }
}

std::vector<GlyphPlacement> LayoutLabel(std::string_view text) {
  // The last glyph has no gap after it, so one gap is taken off. Two characters are one advance
  // plus one glyph width wide, and half of that is subtracted below to centre the text on 0.
  const float width =
      kGlyphAdvance * static_cast<float>(text.size()) - (kGlyphAdvance - kGlyphWidth);
  std::vector<GlyphPlacement> placements;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string mesh = GlyphMeshName(text[i]);
    // The offset comes from the position in the text, not from the number of glyphs placed, so a
    // space or unknown character leaves its slot empty and the rest stay where they are. Empty
    // text gives an empty list.
    if (!mesh.empty())
      placements.push_back({std::move(mesh), kGlyphAdvance * static_cast<float>(i) - width / 2});
  }
  return placements;
}

}  // namespace sky
