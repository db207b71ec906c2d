#include "engine/render/shaders.h"

namespace sky::shaders {

namespace {

// The fog's parameters, from the globals, and its amount at a world position:
// - _fogColor (uFogColor): what far and low things fade to; its alpha caps how much they do.
// - _linearFogStart, _linearFogDepth, _linearFogPow (uLinearFog): fog by distance from the
//   camera, none nearer than the start, full at start + depth, the ramp raised to the power.
// - _verticalFogStartHeight, _verticalFogDepth, _verticalFogBlend (uVerticalFog): fog by
//   height, none above the start height, full `depth` below it, the ramp raised to the blend.
// The two amounts combine like two layers of haze, each letting through what the other left.
// Vertex stages work it out: it changes slowly over a surface, and per pixel its two powers
// cost a software rasteriser more than all the rest of the shading.
#define SKY_FOG                                                                          \
  "uniform vec3 uCameraPos;\n"                                                           \
  "uniform vec4 uFogColor;\n"                                                            \
  "uniform vec3 uLinearFog;\n"   /* start, depth, power */                               \
  "uniform vec3 uVerticalFog;\n" /* start height, depth, blend */                        \
  "float FogAmount(vec3 p) {\n"                                                          \
  "  float d = distance(p, uCameraPos);\n"                                               \
  "  float lin = clamp((d - uLinearFog.x) / max(uLinearFog.y, 1e-4), 0.0, 1.0);\n"       \
  "  float ver = clamp((uVerticalFog.x - p.y) / max(uVerticalFog.y, 1e-4), 0.0, 1.0);\n" \
  "  lin = pow(lin, max(uLinearFog.z, 1e-4));\n"                                         \
  "  ver = pow(ver, max(uVerticalFog.z, 1e-4));\n"                                       \
  "  return (1.0 - (1.0 - lin) * (1.0 - ver)) * clamp(uFogColor.a, 0.0, 1.0);\n"         \
  "}\n"

// Shared by every fragment stage: the output is encoded to sRGB by hand, since GL ES has no
// switch for an sRGB default framebuffer. Three square roots fit the curve within half a percent
// where its exact form takes three powers, the dearest part of a pixel on a software rasteriser.
#define SKY_COMMON_FRAGMENT                                                      \
  "uniform vec3 uCameraPos;\n"                                                   \
  "uniform vec4 uFogColor;\n"                                                    \
  "vec3 SrgbFromLinear(vec3 c) {\n"                                              \
  "  c = clamp(c, 0.0, 1.0);\n"                                                  \
  "  vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);\n"                         \
  "  vec3 curve = 0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3;\n"     \
  "  return clamp(mix(c * 12.92, curve, step(vec3(0.0031308), c)), 0.0, 1.0);\n" \
  "}\n"

// Per-instance model matrix (4 columns) and tint follow the vertex attributes. For a rotation
// times a scale, m * (n / scale^2) is the inverse-transpose normal without inverting anything.
#define SKY_INSTANCE_INPUTS                                                \
  "layout(location = 0) in vec3 aPosition;\n"                              \
  "layout(location = 1) in vec3 aNormal;\n"                                \
  "layout(location = 2) in vec4 aColor;\n"                                 \
  "layout(location = 3) in vec4 aModel0;\n"                                \
  "layout(location = 4) in vec4 aModel1;\n"                                \
  "layout(location = 5) in vec4 aModel2;\n"                                \
  "layout(location = 6) in vec4 aModel3;\n"                                \
  "layout(location = 7) in vec4 aTint;\n"                                  \
  "uniform mat4 uViewProj;\n"                                              \
  "vec3 WorldNormal(mat4 model, vec3 n) {\n"                               \
  "  mat3 m = mat3(model);\n"                                              \
  "  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));\n" \
  "  vec3 w = m * (n / max(s2, vec3(1e-12)));\n"                           \
  "  float len = length(w);\n"                                             \
  "  return len > 1e-12 ? w / len : vec3(0.0, 1.0, 0.0);\n"                \
  "}\n"

// A skinned mesh's vertices name their bone; each instance's bones are rows in a float texture,
// kMaxMeshBones slots of three texels (the first three rows of an affine matrix) per instance,
// read from the instance's slot: uBoneBase (its draw's first) plus gl_InstanceID. The texture is
// 1024 texels wide, so a texel's column and row are bits of its index, not a division.
#define SKY_SKIN_INPUTS                                                         \
  "layout(location = 8) in vec2 aSkin;\n" /* bone, coloured by the material */  \
  "uniform highp sampler2D uBones;\n"                                           \
  "uniform int uBoneBase;\n"                                                    \
  "uniform int uBoneSlots;\n"                                                   \
  "vec4 BoneTexel(int i) {\n"                                                   \
  "  return texelFetch(uBones, ivec2(i & 1023, i >> 10), 0);\n"                 \
  "}\n"                                                                         \
  "mat4 BoneMatrix() {\n"                                                       \
  "  int bone = clamp(int(aSkin.x + 0.5), 0, uBoneSlots - 1);\n"                \
  "  int i = ((uBoneBase + gl_InstanceID) * uBoneSlots + bone) * 3;\n"          \
  "  return transpose(mat4(BoneTexel(i), BoneTexel(i + 1), BoneTexel(i + 2),\n" \
  "                        vec4(0.0, 0.0, 0.0, 1.0)));\n"                       \
  "}\n"

// The lit shading of both mesh fragment stages, from the normal their SurfaceNormal gives.
// _shadowColor (uShadowColor): the colour of the sides turned from the light, the ambient; its
// alpha says how much it replaces the neutral ambient.
#define SKY_LIT_MAIN                                                                        \
  "void main() {\n"                                                                         \
  "  vec3 color = vColor.rgb;\n"                                                            \
  "  if (uLit > 0.5) {\n"                                                                   \
  "    vec3 n = SurfaceNormal();\n"                                                         \
  "    vec3 toEye = uCameraPos - vWorldPos;\n"                                              \
  "    vec3 v = toEye * inversesqrt(max(dot(toEye, toEye), 1e-12));\n"                      \
  "    float ndl = max(dot(n, uLightDir), 0.0);\n"                                          \
  "    vec3 ambient = mix(vec3(0.40, 0.43, 0.50), uShadowColor.rgb,\n"                      \
  "                       clamp(uShadowColor.a, 0.0, 1.0));\n"                              \
  "    float away = 1.0 - max(dot(n, v), 0.0);\n"                                           \
  "    float rim = away * away * away * 0.2;\n"                                             \
  "    color = color * (ambient + uLightColor * ndl * 0.75) + uLightColor * rim * color;\n" \
  "  }\n"                                                                                   \
  "  color = mix(color, uFogColor.rgb, vFog);\n"                                            \
  "  fragColor = vec4(SrgbFromLinear(color), vColor.a);\n"                                  \
  "}\n"

}  // namespace

// A skinned mesh's faces are flat, and its corners are shared by the faces that meet there (so
// each is moved and shaded once, not once per face): its fragments take their faces' normals
// from the world position's screen derivatives instead of a vertex normal.
const char* const kSkinnedVertex = SKY_INSTANCE_INPUTS SKY_SKIN_INPUTS SKY_FOG R"(
uniform vec4 uMaterialColor;
out vec3 vWorldPos;
out vec4 vColor;
out float vFog;
void main() {
  mat4 model = BoneMatrix();
  vec4 world = model * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vColor = aColor * mix(vec4(1.0), aTint * uMaterialColor, aSkin.y);
  vFog = FogAmount(world.xyz);
  gl_Position = uViewProj * world;
}
)";

// The outline hull of a skinned mesh, read as the rigid one's.
const char* const kSkinnedOutlineVertex = SKY_INSTANCE_INPUTS SKY_SKIN_INPUTS R"(
uniform vec3 uCameraPos;
out vec4 vColor;
void main() {
  mat4 model = BoneMatrix();
  vec4 world = model * vec4(aPosition, 1.0);
  world.xyz += WorldNormal(model, aNormal) * aModel0.w * distance(world.xyz, uCameraPos);
  vColor = aTint;
  gl_Position = uViewProj * world;
}
)";

const char* const kMeshVertex = SKY_INSTANCE_INPUTS SKY_FOG R"(
uniform vec4 uMaterialColor;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out float vFog;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = WorldNormal(model, aNormal);
  vColor = aColor * aTint * uMaterialColor;
  vFog = FogAmount(world.xyz);
  gl_Position = uViewProj * world;
}
)";

// Particles come placed and tinted from the CPU; their faces' normals come from the fragment
// stage, as a skinned mesh's do.
const char* const kParticleVertex = SKY_FOG R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uMaterialColor;
out vec3 vWorldPos;
out vec4 vColor;
out float vFog;
void main() {
  vWorldPos = aPosition;
  vColor = aColor * uMaterialColor;
  vFog = FogAmount(aPosition);
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

#define SKY_LIT_FRAGMENT         \
  "uniform vec3 uLightDir;\n"    \
  "uniform vec3 uLightColor;\n"  \
  "uniform vec4 uShadowColor;\n" \
  "uniform float uLit;\n"        \
  "in vec3 vWorldPos;\n"         \
  "in vec4 vColor;\n"            \
  "in float vFog;\n"             \
  "layout(location = 0) out vec4 fragColor;\n"

const char* const kMeshFragment = SKY_COMMON_FRAGMENT SKY_LIT_FRAGMENT R"(
in vec3 vNormal;
vec3 SurfaceNormal() { return vNormal * inversesqrt(max(dot(vNormal, vNormal), 1e-12)); }
)" SKY_LIT_MAIN;

// The face's normal from how the world position changes across the screen; turned towards the
// eye, as every face drawn is (back faces are culled).
const char* const kSkinnedFragment = SKY_COMMON_FRAGMENT SKY_LIT_FRAGMENT R"(
vec3 SurfaceNormal() {
  vec3 n = cross(dFdx(vWorldPos), dFdy(vWorldPos));
  n *= inversesqrt(max(dot(n, n), 1e-30));
  return dot(n, uCameraPos - vWorldPos) < 0.0 ? -n : n;
}
)" SKY_LIT_MAIN;

// The outline hull: the mesh pushed out along its normals by a fraction of the camera distance,
// drawn with its front faces culled so only the rim around the object shows. The fraction rides
// in the first model column's fourth row (0 in any placement); the tint is colour and opacity.
const char* const kOutlineVertex = SKY_INSTANCE_INPUTS R"(
uniform vec3 uCameraPos;
out vec4 vColor;
void main() {
  mat4 model = mat4(vec4(aModel0.xyz, 0.0), aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  world.xyz += WorldNormal(model, aNormal) * aModel0.w * distance(world.xyz, uCameraPos);
  vColor = aTint;
  gl_Position = uViewProj * world;
}
)";

const char* const kFlatFragment = SKY_COMMON_FRAGMENT R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(SrgbFromLinear(vColor.rgb), vColor.a); }
)";

// One triangle covering the screen at the far plane, so it fills only what no mesh covered; its
// corners carry their view rays, which stay exact when interpolated across the screen.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vec2 ndc = p * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(ndc, 1.0, 1.0);
  vRay = far.xyz / far.w - uCameraPos;
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// _skyColor above, _horizonColor at the horizon, blended over the view ray's height:
// _horizonLength is the height (0..1) over which the horizon colour turns into the sky's, and
// _horizonShift is added to the height, so a negative value lifts the horizon band (the
// ambiance publishes its horizonShift negated: a positive setting lifts it).
const char* const kSkyFragment = SKY_COMMON_FRAGMENT R"(
uniform vec4 uSkyColor;
uniform vec4 uHorizonColor;
uniform float uHorizonLength;
uniform float uHorizonShift;
in vec3 vRay;
layout(location = 0) out vec4 fragColor;
void main() {
  float h = vRay.y * inversesqrt(max(dot(vRay, vRay), 1e-12)) + uHorizonShift;
  float t = clamp(h / max(uHorizonLength, 1e-3), 0.0, 1.0);
  vec3 color = mix(uHorizonColor.rgb, uSkyColor.rgb, t * t * (3.0 - 2.0 * t));
  // Below the horizon the sky sinks into the fog, where distant geometry fades too.
  float below = clamp(-h / max(uHorizonLength, 1e-3), 0.0, 1.0);
  color = mix(color, uFogColor.rgb, below * clamp(uFogColor.a, 0.0, 1.0));
  fragColor = vec4(SrgbFromLinear(color), 1.0);
}
)";

const char* const kLineVertex = SKY_FOG R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
out float vFog;
void main() {
  vColor = aColor;
  vFog = FogAmount(aPosition);
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kLineFragment = SKY_COMMON_FRAGMENT R"(
in vec4 vColor;
in float vFog;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 color = mix(vColor.rgb, uFogColor.rgb, vFog);
  fragColor = vec4(SrgbFromLinear(color), vColor.a);
}
)";

}  // namespace sky::shaders
