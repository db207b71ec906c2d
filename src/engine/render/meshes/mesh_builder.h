// A small kit for making low-poly meshes in code: shapes placed by a transform and
// painted with one vertex colour each, every face with its own flat normal for the faceted look.
//
// Winding: the world is left-handed, so a triangle a, b, c that reads counter-clockwise from
// outside has its outward normal along cross(c - a, b - a). Every shape here is closed and
// oriented that way; FaceNormal is the one place that rule is written down.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/mesh_data.h"

namespace sky {

// Outward normal of a triangle wound counter-clockwise seen from outside (zero if degenerate).
Vec3 FaceNormal(Vec3 a, Vec3 b, Vec3 c);

// Translation, then rotation (QuatFromEuler, degrees), then scale, as a scene transform would.
Mat4 Place(Vec3 position, Vec3 eulerDegrees = Vec3(0), Vec3 scale = Vec3(1));

// A frame at `from` whose +y runs along `dir`: for limbs, horns and booms that point anywhere.
Mat4 AlongY(Vec3 from, Vec3 dir);

// sRGB 0..255 to the linear colour the vertices hold; art is picked by eye in sRGB.
Color Rgb(int r, int g, int b);

class MeshBuilder {
 public:
  // How much a builder keeps of the shapes it is asked for.
  //  Far: round shapes with about half their sides and rings, chamfered boxes plain, capsule
  //    ends one cone. A figure a few dozen pixels tall looks the same, at a third of the
  //    triangles a software rasteriser has to set up.
  //  Tiny: bodies of six sides, four to anything thinner but a ball, balls of six sides and two
  //    rings, capsules with flat ends; for parts a few pixels wide, where a facet is a pixel.
  //  Speck: as tiny, with bodies of five sides and three to anything thinner; for a figure a
  //    few dozen pixels tall in a packed crowd, where each triangle set up is what a frame costs.
  enum class Detail { Full, Far, Tiny, Speck };
  // While one lives, builders made on this thread make meshes at `detail`.
  class FarDetail {
   public:
    explicit FarDetail(Detail detail = Detail::Far);
    ~FarDetail();
    FarDetail(const FarDetail&) = delete;
    FarDetail& operator=(const FarDetail&) = delete;

   private:
    Detail was_;
  };

  MeshBuilder();

  // A flat convex polygon (or a simple one when `convex` is false: ear-clipped). The points are
  // turned to face `outward` (local direction), so callers need not mind their order.
  void Face(std::span<const Vec3> points, Vec3 outward, const Mat4& at, Color color,
            bool convex = true);

  // Box centred on its origin.
  void Box(Vec3 size, const Mat4& at, Color color);
  // Box with its edges cut at 45 degrees by `chamfer`: reads rounder at the same low cost.
  void ChamferBox(Vec3 size, float chamfer, const Mat4& at, Color color);

  // Surface of revolution about local +y. `profile` holds (radius, y) points from the bottom to
  // the top along the outside; ends with a radius above zero get flat caps. With `loop` set the
  // profile is a closed counter-clockwise loop in the (radius, y) plane and gets no caps (rings,
  // tori). `twist` turns the first facet, in degrees.
  void Lathe(std::span<const Vec2> profile, int sides, const Mat4& at, Color color,
             bool loop = false, float twist = 0);
  // Frustum from y = 0 to `height`; a top radius of 0 makes a cone, few sides make a prism.
  void Cylinder(float bottomRadius, float topRadius, float height, int sides, const Mat4& at,
                Color color);
  // Centred on its origin.
  void Sphere(float radius, int sides, int rings, const Mat4& at, Color color);
  // Cylinder with pointed-round ends, from y = 0 to `length` (ends included); far, each end is
  // one cone, and tiny, a flat cap.
  void Capsule(float radius, float length, int sides, const Mat4& at, Color color);
  // Ring about +y in the xz plane; the tube's cross-section has `tubeSides` corners.
  void Torus(float radius, float tubeRadius, int sides, int tubeSides, const Mat4& at, Color color);
  // Flat ring about +y with a rectangular cross-section, from y = 0 to `height`.
  void Ring(float innerRadius, float outerRadius, float height, int sides, const Mat4& at,
            Color color);
  // A simple polygon in the xy plane (either winding), extruded from z = -depth/2 to depth/2.
  void Extrude(std::span<const Vec2> outline, float depth, const Mat4& at, Color color);
  // A bar of square-ish section from `from` to `to` in the xy plane, `depth` thick along z.
  void Bar(Vec2 from, Vec2 to, float width, float depth, const Mat4& at, Color color);

  // Glyph for a gate label, drawn in a 1-wide, 1.4-high cell whose bottom-left is the origin,
  // readable from -z (looking along +z) and extruded `depth` along z. Known characters:
  // '0'-'9', '+', '-', 'x', '/' (the division sign). False for anything else.
  bool Glyph(char c, float depth, const Mat4& at, Color color);

  void Append(const MeshData& other, const Mat4& at);

  std::size_t VertexCount() const { return mesh_.vertices.size(); }
  // Whether this builder makes a far (or tiny, or speck) mesh, for art that drops details a few
  // pixels wide; whether a tiny one (a speck is one too); and whether a speck.
  bool Far() const { return detail_ != Detail::Full; }
  bool Tiny() const { return detail_ == Detail::Tiny || detail_ == Detail::Speck; }
  bool Speck() const { return detail_ == Detail::Speck; }
  MeshData Build() && { return std::move(mesh_); }

 private:
  void Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 normal, Color color);
  // Sides of a round shape at this builder's detail.
  int Sides(int sides) const;
  MeshData mesh_;
  Detail detail_;
};

// Width of a glyph's cell and its height; labels advance by kGlyphAdvance per character.
inline constexpr float kGlyphWidth = 1.0f;
inline constexpr float kGlyphHeight = 1.4f;
inline constexpr float kGlyphAdvance = 1.15f;

}  // namespace sky
