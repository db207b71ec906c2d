#include "engine/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "engine/camera/cameras.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_program.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_data.h"
#include "engine/render/scene_target.h"
#include "engine/render/shader_globals.h"
#include "engine/render/shaders.h"

namespace sky {

namespace {

// The shaders are GLSL ES 3.00 (gl_program.h), for the ES 3.0 context of every target (WebGL 2
// in a browser).
constexpr GLuint kInstanceAttribute = 3;  // model columns at 3..6, tint at 7
constexpr GLuint kSkinAttribute = 8;      // a skinned mesh's bone and colouring per vertex
// The bone texture's width in texels (three per bone): GL ES 3.0 promises 2048, and its height
// grows with the skinned instances of a frame. The shaders split a texel's index into column and
// row by bits (shaders.cpp): a software rasteriser's integer division costs more than the rest.
constexpr GLsizei kBoneTextureWidth = 1024;

struct InstanceGpu {
  Mat4 model;
  Vec4 tint;
};
static_assert(sizeof(InstanceGpu) == 80);

// A corner of a particle as its draw reads it: where it is this frame and its colour, the
// vertex's times the tint. Placed on the CPU, a crowd of particles is one plain draw with no
// matrix per particle for the vertex stage to read and apply.
struct ParticleVertex {
  Vec3 position;
  Color color;
};
static_assert(sizeof(ParticleVertex) == 28);

// A particle mesh with each corner its faces share kept once (the particles' fragments take
// their faces' normals from screen derivatives, as skinned ones do).
struct ParticleShape {
  std::vector<Vec3> positions;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;
  bool built = false;
};

// The particles of one mesh and material in view, and where they lie in the frame's buffers.
struct ParticleGroup {
  int key = 0;
  MeshId mesh;
  MaterialId material;
  bool translucent = false;
  GLenum frontFace = GL_CCW;
  int count = 0;
  int filled = 0;
  size_t firstVertex = 0, firstIndex = 0;
  GLsizei indexCount = 0;
};

// Uniforms every program may have; a location of -1 is simply ignored by glUniform*.
struct Program {
  GLuint id = 0;
  GLint viewProj = -1, invViewProj = -1, cameraPos = -1;
  GLint fogColor = -1, linearFog = -1, verticalFog = -1;
  GLint materialColor = -1, lit = -1, lightDir = -1, lightColor = -1, shadowColor = -1;
  GLint skyColor = -1, horizonColor = -1, horizonLength = -1, horizonShift = -1;
  GLint bones = -1, boneBase = -1, boneSlots = -1;

  bool Build(const char* vertex, const char* fragment, std::string& error) {
    id = LinkProgram(vertex, fragment, error);
    if (!id) return false;
    auto at = [&](const char* name) { return glGetUniformLocation(id, name); };
    viewProj = at("uViewProj");
    invViewProj = at("uInvViewProj");
    cameraPos = at("uCameraPos");
    fogColor = at("uFogColor");
    linearFog = at("uLinearFog");
    verticalFog = at("uVerticalFog");
    materialColor = at("uMaterialColor");
    lit = at("uLit");
    lightDir = at("uLightDir");
    lightColor = at("uLightColor");
    shadowColor = at("uShadowColor");
    skyColor = at("uSkyColor");
    horizonColor = at("uHorizonColor");
    horizonLength = at("uHorizonLength");
    horizonShift = at("uHorizonShift");
    bones = at("uBones");
    boneBase = at("uBoneBase");
    boneSlots = at("uBoneSlots");
    return true;
  }
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  // The outline hull's vertices (HullVertices) and their array, made on the first outline.
  GLuint hullVao = 0, hullVbo = 0;
  GLuint skinVbo = 0;  // skinned meshes: VertexSkin per vertex
  bool skinned = false;
  GLsizei indexCount = 0;
  GLenum frontFace = GL_CCW;
  Vec3 center{0};  // bounding sphere in mesh space, for culling
  float radius = 0;
  // The size the detail choice goes by: the bounding radius, or for a skinned mesh its parts'
  // mean one, so a whole figure changes detail where its parts did when drawn one by one.
  float detailRadius = 0;
  bool tried = false;  // upload attempted; a mesh with bad data stays empty and is skipped
};

// Which way the triangles of `mesh` face on screen, decided by its normals: authors agree on
// which side is outside far more reliably than on winding in a left-handed frame.
GLenum FrontFaceOf(const MeshData& mesh) {
  double facing = 0;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[i]];
    const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    facing += glm::dot(n, a.normal + b.normal + c.normal);
  }
  // Cross product along the outward normal is clockwise on our left-handed screen.
  return facing > 0 ? GL_CW : GL_CCW;
}

bool IsSound(const MeshData& mesh) {
  if (mesh.vertices.empty() || mesh.indices.empty() || mesh.indices.size() % 3 != 0) return false;
  if (!std::all_of(mesh.indices.begin(), mesh.indices.end(),
                   [&](uint32_t i) { return i < mesh.vertices.size(); }))
    return false;
  if (!mesh.Skinned()) return true;
  // A skinned mesh names a bone for every vertex, within the slots an instance has.
  const auto bones = static_cast<float>(mesh.bones.size());
  return mesh.bones.size() <= static_cast<size_t>(kMaxMeshBones) &&
         mesh.skin.size() == mesh.vertices.size() &&
         std::all_of(mesh.skin.begin(), mesh.skin.end(),
                     [&](const VertexSkin& v) { return v.bone >= 0 && v.bone < bones; });
}

struct Group {
  int key = 0;  // index into the key table, reset after the frame
  MeshId mesh;
  MaterialId material = MaterialLibrary::At(0);
  int count = 0;
  int offset = 0;  // first instance in the frame's instance buffer
  int filled = 0;
  // Drawn in the blended pass, after the lines: a translucent material, or an opaque one whose
  // instances are faded by their tint's alpha.
  bool translucent = false;
  bool skinned = false;  // posed by bones: its instances' slots in the bone texture follow
  int boneSlot = 0;      // the first instance's slot there
};

// An instance of a material that fades, its tint's alpha below 1: blended over what is behind
// it, with the translucent ones. A NaN alpha draws opaque.
bool IsFaded(const Material* m, const DrawInstance& d) {
  return m && m->fades && !m->translucent && d.tint.a < 1.0f;
}

Vec3 ToVec3(Color c) {
  return {c.r, c.g, c.b};
}

// What every pass of one frame shares: where the camera looks from and the fog.
struct FrameView {
  Mat4 viewProj{1}, invViewProj{1};
  float focalPixels = 0;  // pixels per world unit at a view depth of 1
  // The same in the scene's own pixels, which a render scale under 1 makes fewer: the detail
  // drawn follows what the picture can show.
  float detailPixels = 0;
  Vec3 eye{0};
  Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};  // the camera's axes in the world
  Color fog;
  Vec3 linearFog{0}, verticalFog{0};  // start, depth, power; start height, depth, blend
};

}  // namespace

struct GlRenderer::Impl {
  Program mesh, outline, sky, line, skinned, skinnedOutline, particle;
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  size_t instanceBytes = 0;
  GLuint particleVao = 0, particleVbo = 0, particleEbo = 0;
  size_t particleVertexBytes = 0, particleIndexBytes = 0;
  GLuint boneTexture = 0;
  GLsizei boneRows = 0;  // rows the texture has storage for
  GLint maxTextureSize = 2048;
  GLuint lineVao = 0, lineVbo = 0, lineEbo = 0;
  size_t lineVertexBytes = 0, lineIndexBytes = 0;
  std::vector<GpuMesh> meshes;

  // What the scene is drawn into: the window, a multisampled target or a scaled picture.
  SceneTarget target;

  // Scratch kept from frame to frame so a steady frame allocates nothing.
  std::vector<DrawInstance> frame;
  std::vector<int> groupOf;  // per instance: main group, and outline group or -1
  std::vector<int> outlineOf;
  std::vector<int> groupOfKey, outlineOfMesh;
  std::vector<Group> groups, outlineGroups;
  std::vector<InstanceGpu> instanceData;
  // The particles drawn apart from the instances: each mesh's shape, per particle its group
  // or -1, the groups by mesh and material, and what is streamed.
  std::vector<ParticleShape> particleShapes;
  std::vector<int> particleGroupOf;
  std::vector<int> particleGroupOfKey;
  std::vector<ParticleGroup> particleGroups;
  std::vector<ParticleVertex> particleVertices;
  std::vector<uint32_t> particleIndices;
  std::vector<BoneMatrix> frameBones;  // the skinned renderers' bones, as collected
  std::vector<BoneMatrix> boneData;    // per skinned instance slot, kMaxMeshBones each
  std::vector<LineVertex> lineVertices;
  std::vector<uint32_t> lineIndices;

  ~Impl() { Drop(true); }

  // Every GL object this renderer holds is made here or on demand from a recipe kept on the CPU
  // (meshes from MeshLibrary, the scene's targets from their samples and scale), so that dropping
  // them all and building again restores the renderer after its context was lost.
  bool Build(std::string& error) {
    if (!mesh.Build(shaders::kMeshVertex, shaders::kMeshFragment, error) ||
        !outline.Build(shaders::kOutlineVertex, shaders::kFlatFragment, error) ||
        !sky.Build(shaders::kSkyVertex, shaders::kSkyFragment, error) ||
        !line.Build(shaders::kLineVertex, shaders::kLineFragment, error) ||
        !skinned.Build(shaders::kSkinnedVertex, shaders::kSkinnedFragment, error) ||
        !skinnedOutline.Build(shaders::kSkinnedOutlineVertex, shaders::kFlatFragment, error) ||
        !particle.Build(shaders::kParticleVertex, shaders::kSkinnedFragment, error))
      return false;
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glGenBuffers(1, &particleEbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<const void*>(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<const void*>(offsetof(ParticleVertex, color)));
    // Bone matrices are read texel by texel, never filtered: float textures need no extension so.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGenTextures(1, &boneTexture);
    glBindTexture(GL_TEXTURE_2D, boneTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenVertexArrays(1, &lineVao);
    glGenBuffers(1, &lineVbo);
    glGenBuffers(1, &lineEbo);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lineEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);
    if (glGetError() != GL_NO_ERROR) {
      error = "cannot create the renderer's buffers";
      return false;
    }
    return true;
  }

  // Lets go of every GL object: deleted while the context stands, only forgotten once it is
  // lost (its names mean nothing to the context that replaces it). Meshes upload again on use.
  void Drop(bool contextStands) {
    target.Drop(contextStands);
    if (contextStands) {
      for (GpuMesh& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        if (m.hullVao) glDeleteVertexArrays(1, &m.hullVao);
        if (m.hullVbo) glDeleteBuffers(1, &m.hullVbo);
        if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
      }
      if (boneTexture) glDeleteTextures(1, &boneTexture);
      glDeleteVertexArrays(1, &emptyVao);
      glDeleteVertexArrays(1, &lineVao);
      glDeleteVertexArrays(1, &particleVao);
      GLuint buffers[] = {instanceVbo, particleVbo, particleEbo, lineVbo, lineEbo};
      glDeleteBuffers(5, buffers);
      for (Program* p : {&mesh, &outline, &sky, &line, &skinned, &skinnedOutline, &particle})
        if (p->id) glDeleteProgram(p->id);
    }
    meshes.clear();  // the skinned ones' vertex extras with them
    boneTexture = 0;
    boneRows = 0;
    emptyVao = lineVao = particleVao = 0;
    instanceVbo = particleVbo = particleEbo = lineVbo = lineEbo = 0;
    instanceBytes = particleVertexBytes = particleIndexBytes = lineVertexBytes = lineIndexBytes = 0;
    for (Program* p : {&mesh, &outline, &sky, &line, &skinned, &skinnedOutline, &particle})
      *p = Program{};
  }

  const GpuMesh* Upload(const Graphics& graphics, MeshId id) {
    if (id.index >= meshes.size()) meshes.resize(id.index + 1);
    GpuMesh& m = meshes[id.index];
    if (m.tried) return m.indexCount > 0 ? &m : nullptr;
    m.tried = true;
    const MeshData* data = MeshLibrary::Get(graphics.MeshNameOf(id));
    if (!data || !IsSound(*data)) return nullptr;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->vertices.size() * sizeof(Vertex)),
                 data->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data->indices.size() * sizeof(uint32_t)),
                 data->indices.data(), GL_STATIC_DRAW);
    BindVertexLayout();
    if (data->Skinned()) {
      m.skinned = true;
      glGenBuffers(1, &m.skinVbo);
      glBindBuffer(GL_ARRAY_BUFFER, m.skinVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->skin.size() * sizeof(VertexSkin)),
                   data->skin.data(), GL_STATIC_DRAW);
      BindSkinLayout();
    }
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(data->indices.size());
    m.frontFace = FrontFaceOf(*data);
    Vec3 low = data->vertices[0].position, high = low;
    for (const Vertex& v : data->vertices) {
      low = glm::min(low, v.position);
      high = glm::max(high, v.position);
    }
    m.center = (low + high) * 0.5f;
    for (const Vertex& v : data->vertices)
      m.radius = std::max(m.radius, glm::length(v.position - m.center));
    m.detailRadius = m.skinned ? PartRadius(*data) : m.radius;
    // Posed limbs reach out of the rest pose's sphere: a raised arm, a ragdoll's flung leg.
    if (m.skinned) m.radius *= 1.25f;
    return &m;
  }

  // The mean bounding radius of a skinned mesh's parts (the vertices of one bone each).
  static float PartRadius(const MeshData& data) {
    float sum = 0;
    int parts = 0;
    for (size_t b = 0; b < data.bones.size(); ++b) {
      Vec3 low(0), high(0);
      bool any = false;
      for (size_t i = 0; i < data.vertices.size(); ++i) {
        if (static_cast<size_t>(data.skin[i].bone + 0.5f) != b) continue;
        const Vec3 p = data.vertices[i].position;
        low = any ? glm::min(low, p) : p;
        high = any ? glm::max(high, p) : p;
        any = true;
      }
      if (!any) continue;
      sum += glm::length(high - low) / 2;
      ++parts;
    }
    return parts > 0 ? sum / static_cast<float>(parts) : 0;
  }

  // The vertex and instance attributes of the bound array, reading the bound vertex buffer.
  static void BindVertexLayout() {
    auto attribute = [](GLuint index, GLint size, size_t offset) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(Vertex, position));
    attribute(1, 3, offsetof(Vertex, normal));
    attribute(2, 4, offsetof(Vertex, color));
    for (GLuint k = 0; k < 5; ++k) {
      glEnableVertexAttribArray(kInstanceAttribute + k);
      glVertexAttribDivisor(kInstanceAttribute + k, 1);
    }
  }

  // The bound array's skin attribute, reading the bound buffer.
  static void BindSkinLayout() {
    glEnableVertexAttribArray(kSkinAttribute);
    glVertexAttribPointer(kSkinAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(VertexSkin), nullptr);
  }

  // The array an outline hull of `m` draws: its indices over the hull vertices.
  GLuint HullArray(const Graphics& graphics, MeshId id, GpuMesh& m) {
    if (m.hullVao) return m.hullVao;
    const MeshData* data = MeshLibrary::Get(graphics.MeshNameOf(id));
    if (!data) return m.vao;
    const std::vector<Vertex> hull = HullVertices(*data);
    glGenVertexArrays(1, &m.hullVao);
    glGenBuffers(1, &m.hullVbo);
    glBindVertexArray(m.hullVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.hullVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(hull.size() * sizeof(Vertex)),
                 hull.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    BindVertexLayout();
    if (m.skinVbo) {
      glBindBuffer(GL_ARRAY_BUFFER, m.skinVbo);
      BindSkinLayout();
    }
    return m.hullVao;
  }

  // Points the mesh's instance attributes at a group's range of the instance buffer (GL ES 3.0
  // has no base-instance draws, so the range is chosen by offset).
  void BindInstances(int first) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t base = static_cast<size_t>(first) * sizeof(InstanceGpu);
    for (GLuint k = 0; k < 5; ++k)
      glVertexAttribPointer(kInstanceAttribute + k, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceGpu),
                            reinterpret_cast<const void*>(base + k * sizeof(Vec4)));
  }

  // Fills `buffer` with `bytes` of data, growing it when needed and orphaning it otherwise so
  // the driver need not wait for the last frame's draws.
  static void Stream(GLenum target, GLuint buffer, size_t& capacity, const void* data,
                     size_t bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) capacity = std::max(bytes, capacity + capacity / 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }

  // The six planes of the view volume, each as (normal, distance) with the normal inwards.
  Vec4 planes[6];
  void SetFrustum(const Mat4& viewProj) {
    const Vec4 row[4] = {glm::row(viewProj, 0), glm::row(viewProj, 1), glm::row(viewProj, 2),
                         glm::row(viewProj, 3)};
    for (int i = 0; i < 3; ++i) {
      planes[i * 2] = row[3] + row[i];
      planes[i * 2 + 1] = row[3] - row[i];
    }
    for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
  }

  // Whether the mesh's bounding sphere, placed by `transform`, touches the view volume.
  static float MaxScale(const Mat4& transform) {
    return std::sqrt(std::max({glm::dot(Vec3(transform[0]), Vec3(transform[0])),
                               glm::dot(Vec3(transform[1]), Vec3(transform[1])),
                               glm::dot(Vec3(transform[2]), Vec3(transform[2]))}));
  }

  bool Visible(const GpuMesh& m, const Mat4& transform, float scale) const {
    return SphereVisible(Vec3(transform * Vec4(m.center, 1)), m.radius * scale);
  }

  bool SphereVisible(Vec3 c, float r) const {
    for (const Vec4& p : planes)
      if (!(glm::dot(Vec3(p), c) + p.w >= -r)) return false;  // NaN poses are not drawn either
    return true;
  }

  // Below this many pixels of bounding radius an instance is drawn with its far mesh, below the
  // second with its tiny one, and below the third with its speck.
  static constexpr float kFarPixels = 20;
  static constexpr float kTinyPixels = 16;
  static constexpr float kSpeckPixels = 14;
  // The radius in pixels times the depth, so no division: compared with a threshold times it.
  static float PixelsTimesDepth(const GpuMesh& m, const Mat4& transform, float scale,
                                const FrameView& f, float& depth) {
    depth = (f.viewProj * (transform * Vec4(m.center, 1))).w;
    return m.detailRadius * scale * f.detailPixels;
  }

  // Each mesh's far, tiny and speck detail (none when it has none), looked up once.
  std::vector<MeshId> farOf, tinyOf, speckOf;
  std::vector<bool> farLookedUp;
  void LookUpFarMeshes(const Graphics& graphics) {
    for (const DrawInstance& d : frame) {
      if (!d.mesh) continue;
      const size_t id = d.mesh.index;
      if (farOf.size() <= id)
        farOf.resize(id + 1), tinyOf.resize(id + 1), speckOf.resize(id + 1),
            farLookedUp.resize(id + 1);
      if (farLookedUp[id]) continue;
      farLookedUp[id] = true;
      // Looking a name up hands out an id, so this runs before the tables are sized.
      const std::string name = graphics.MeshNameOf(d.mesh);
      auto detail = [&](std::string_view suffix) {
        const std::string named = name + std::string(suffix);
        return MeshLibrary::Has(named) ? graphics.FindMesh(named) : MeshId{};
      };
      farOf[id] = detail(kFarMeshSuffix);
      tinyOf[id] = detail(kTinyMeshSuffix);
      speckOf[id] = detail(kSpeckMeshSuffix);
    }
  }

  void BuildGroups(const Graphics& graphics, const FrameView& f, int& culled) {
    graphics.CollectInstances(frame, frameBones);
    LookUpFarMeshes(graphics);
    const int meshCount = graphics.MeshCount();
    // Sized once here, so no upload in the loop below moves a mesh another one points at.
    if (meshes.size() < static_cast<size_t>(meshCount))
      meshes.resize(static_cast<size_t>(meshCount));
    const int materialCount = std::max(graphics.MaterialCount(), 1);
    // Two keys per mesh and material, and two outline keys per mesh: as drawn, and faded.
    const size_t keys = static_cast<size_t>(meshCount) * static_cast<size_t>(materialCount) * 2;
    // Entries are all -1 between frames, so growing the tables loses nothing.
    if (groupOfKey.size() < keys) groupOfKey.assign(keys, -1);
    if (outlineOfMesh.size() < static_cast<size_t>(meshCount) * 2)
      outlineOfMesh.assign(static_cast<size_t>(meshCount) * 2, -1);
    groups.clear();
    outlineGroups.clear();
    groupOf.resize(frame.size());
    outlineOf.resize(frame.size());

    for (size_t i = 0; i < frame.size(); ++i) {
      const DrawInstance& d = frame[i];
      groupOf[i] = outlineOf[i] = -1;
      if (graphics.MeshNameOf(d.mesh).empty()) continue;
      const GpuMesh* gpu = Upload(graphics, d.mesh);
      if (!gpu) continue;
      const float scale = MaxScale(d.transform);
      if (!Visible(*gpu, d.transform, scale)) {
        ++culled;
        continue;
      }
      MeshId drawn = d.mesh;
      if (const MeshId far = farOf[d.mesh.index]) {
        float depth = 0;
        const float size = PixelsTimesDepth(*gpu, d.transform, scale, f, depth);
        const MeshId tiny = tinyOf[d.mesh.index];
        const MeshId speck = speckOf[d.mesh.index];
        if (depth <= 0) {
        } else if (speck && size < kSpeckPixels * depth && Upload(graphics, speck)) {
          drawn = speck;
        } else if (tiny && size < kTinyPixels * depth && Upload(graphics, tiny)) {
          drawn = tiny;
        } else if (size < kFarPixels * depth && Upload(graphics, far)) {
          drawn = far;
        }
      }
      const MaterialId material =
          graphics.GetMaterial(d.material) ? d.material : MaterialLibrary::At(0);
      const Material* m = graphics.GetMaterial(material);
      const int faded = IsFaded(m, d) ? 1 : 0;
      const int key =
          (static_cast<int>(drawn.index) * materialCount + static_cast<int>(material.index)) * 2 +
          faded;
      int& g = groupOfKey[static_cast<size_t>(key)];
      if (g < 0) {
        g = static_cast<int>(groups.size());
        groups.push_back({key, drawn, material, 0, 0, 0, faded || (m && m->translucent),
                          meshes[drawn.index].skinned});
      }
      ++groups[static_cast<size_t>(g)].count;
      groupOf[i] = g;
      if (graphics.IsOutlined(d.layer)) {
        const int outlineKey = static_cast<int>(d.mesh.index) * 2 + faded;
        int& o = outlineOfMesh[static_cast<size_t>(outlineKey)];
        if (o < 0) {
          o = static_cast<int>(outlineGroups.size());
          outlineGroups.push_back(
              {outlineKey, d.mesh, MaterialLibrary::At(0), 0, 0, 0, faded != 0, gpu->skinned});
        }
        ++outlineGroups[static_cast<size_t>(o)].count;
        outlineOf[i] = o;
      }
    }

    int offset = 0, boneSlots = 0;
    for (auto* list : {&groups, &outlineGroups})
      for (Group& g : *list) {
        g.offset = offset, offset += g.count;
        if (g.skinned) g.boneSlot = boneSlots, boneSlots += g.count;
      }
    instanceData.resize(static_cast<size_t>(offset));
    boneData.resize(static_cast<size_t>(boneSlots) * kMaxMeshBones);
    for (size_t i = 0; i < frame.size(); ++i) {
      const DrawInstance& d = frame[i];
      if (groupOf[i] >= 0) {
        Group& g = groups[static_cast<size_t>(groupOf[i])];
        if (g.skinned) FillBones(d, g.boneSlot + g.filled);
        instanceData[static_cast<size_t>(g.offset + g.filled++)] = {
            d.transform, {d.tint.r, d.tint.g, d.tint.b, d.tint.a}};
      }
      if (outlineOf[i] >= 0) {
        Group& g = outlineGroups[static_cast<size_t>(outlineOf[i])];
        const LayerOutline& o = graphics.Outline(d.layer);
        if (g.skinned) FillBones(d, g.boneSlot + g.filled);
        // The outline pass reads its colour and opacity from the tint, and its width from the
        // first column's fourth row, which is 0 in every placement.
        Mat4 placed = d.transform;
        placed[0][3] = o.width;
        instanceData[static_cast<size_t>(g.offset + g.filled++)] = {
            placed, {o.color.r, o.color.g, o.color.b, g.translucent ? d.tint.a : 1.0f}};
      }
    }
  }

  // A mesh's particle shape, made once from the library's data (none for a mesh that is not
  // sound): corners of one place and colour merged.
  const ParticleShape* ShapeOf(const Graphics& graphics, MeshId id) {
    if (id.index >= particleShapes.size()) particleShapes.resize(id.index + 1);
    ParticleShape& shape = particleShapes[id.index];
    if (!shape.built) {
      shape.built = true;
      const MeshData* data = MeshLibrary::Get(graphics.MeshNameOf(id));
      if (data && IsSound(*data)) {
        for (const uint32_t i : data->indices) {
          const Vertex& v = data->vertices[i];
          size_t k = 0;
          while (k < shape.positions.size() &&
                 !(shape.positions[k] == v.position && shape.colors[k] == v.color))
            ++k;
          if (k == shape.positions.size()) {
            shape.positions.push_back(v.position);
            shape.colors.push_back(v.color);
          }
          shape.indices.push_back(static_cast<uint32_t>(k));
        }
      }
    }
    return shape.indices.empty() ? nullptr : &shape;
  }

  // The particles of layers without outlines, grouped by mesh and material as the instances
  // are, each culled by its mesh's bounding sphere at its size, then placed corner by corner,
  // turned as the camera is: a particle's mesh always shows the camera its front (-z), so a
  // flat one does.
  void BuildParticleGroups(const Graphics& graphics, const FrameView& f, int& culled) {
    particleGroups.clear();
    const std::vector<ParticleInstance>& all = graphics.Particles();
    particleGroupOf.assign(all.size(), -1);
    const int materialCount = std::max(graphics.MaterialCount(), 1);
    const size_t keys =
        static_cast<size_t>(graphics.MeshCount()) * static_cast<size_t>(materialCount);
    if (particleGroupOfKey.size() < keys) particleGroupOfKey.assign(keys, -1);
    for (const ParticleRun& run : graphics.ParticleRuns()) {
      if (graphics.IsOutlined(run.layer)) continue;  // drawn as whole instances, with hulls
      const GpuMesh* gpu = Upload(graphics, run.mesh);
      if (!gpu || !ShapeOf(graphics, run.mesh)) continue;
      const MaterialId material =
          graphics.GetMaterial(run.material) ? run.material : MaterialLibrary::At(0);
      const int key =
          static_cast<int>(run.mesh.index) * materialCount + static_cast<int>(material.index);
      int& g = particleGroupOfKey[static_cast<size_t>(key)];
      for (int i = run.first; i < run.first + run.count; ++i) {
        const ParticleInstance& p = all[static_cast<size_t>(i)];
        const Vec3 center =
            f.right * gpu->center.x + f.up * gpu->center.y + f.forward * gpu->center.z;
        if (!SphereVisible(p.position + center * p.size, gpu->radius * std::abs(p.size))) {
          ++culled;
          continue;
        }
        if (g < 0) {
          g = static_cast<int>(particleGroups.size());
          const Material* m = graphics.GetMaterial(material);
          ParticleGroup group;
          group.key = key;
          group.mesh = run.mesh;
          group.material = material;
          group.translucent = m && m->translucent;
          group.frontFace = gpu->frontFace;
          particleGroups.push_back(group);
        }
        ++particleGroups[static_cast<size_t>(g)].count;
        particleGroupOf[static_cast<size_t>(i)] = g;
      }
    }
    size_t vertices = 0, indices = 0;
    for (ParticleGroup& g : particleGroups) {
      const ParticleShape& shape = particleShapes[g.mesh.index];
      g.firstVertex = vertices;
      g.firstIndex = indices;
      vertices += shape.positions.size() * static_cast<size_t>(g.count);
      indices += shape.indices.size() * static_cast<size_t>(g.count);
      g.indexCount = static_cast<GLsizei>(indices - g.firstIndex);
    }
    particleVertices.resize(vertices);
    particleIndices.resize(indices);
    for (size_t i = 0; i < all.size(); ++i) {
      if (particleGroupOf[i] < 0) continue;
      ParticleGroup& g = particleGroups[static_cast<size_t>(particleGroupOf[i])];
      const ParticleShape& shape = particleShapes[g.mesh.index];
      const ParticleInstance& p = all[i];
      const size_t corners = shape.positions.size();
      const size_t base = g.firstVertex + corners * static_cast<size_t>(g.filled);
      ParticleVertex* out = &particleVertices[base];
      const Vec3 right = f.right * p.size, up = f.up * p.size, forward = f.forward * p.size;
      for (size_t k = 0; k < corners; ++k) {
        const Color c = shape.colors[k];
        const Vec3 v = shape.positions[k];
        out[k] = {p.position + right * v.x + up * v.y + forward * v.z,
                  {c.r * p.tint.r, c.g * p.tint.g, c.b * p.tint.b, c.a * p.tint.a}};
      }
      uint32_t* index =
          &particleIndices[g.firstIndex + shape.indices.size() * static_cast<size_t>(g.filled)];
      for (size_t k = 0; k < shape.indices.size(); ++k)
        index[k] = static_cast<uint32_t>(base) + shape.indices[k];
      ++g.filled;
    }
  }

  // The bones of a skinned instance into its slot; those it lacks (a skinned mesh drawn by a
  // plain renderer, a shorter bone list) stand at its transform, as in the rest pose.
  void FillBones(const DrawInstance& d, int slot) {
    BoneMatrix* out = &boneData[static_cast<size_t>(slot) * kMaxMeshBones];
    const bool has =
        d.firstBone >= 0 &&
        static_cast<size_t>(d.firstBone) + static_cast<size_t>(d.boneCount) <= frameBones.size();
    const int count = has ? std::min(d.boneCount, kMaxMeshBones) : 0;
    for (int b = 0; b < count; ++b) out[b] = frameBones[static_cast<size_t>(d.firstBone + b)];
    if (count < kMaxMeshBones) {
      const BoneMatrix rest = BoneMatrix::From(d.transform);
      for (int b = count; b < kMaxMeshBones; ++b) out[b] = rest;
    }
  }

  // Uploads the frame's bones into the bone texture, growing it (in whole rows) when needed.
  // False when a frame holds more skinned instances than the biggest texture can: none are drawn.
  bool UploadBones() {
    if (boneData.empty()) return true;
    const size_t texels = boneData.size() * 3;
    const auto rows = static_cast<GLsizei>((texels + kBoneTextureWidth - 1) / kBoneTextureWidth);
    if (rows > maxTextureSize) return false;
    // Whole rows are uploaded, so the last one is padded.
    boneData.resize((static_cast<size_t>(rows) * kBoneTextureWidth + 2) / 3);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, boneTexture);
    if (rows > boneRows) {
      boneRows = std::min(std::max(rows, boneRows + boneRows / 2), maxTextureSize);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBoneTextureWidth, boneRows, 0, GL_RGBA, GL_FLOAT,
                   nullptr);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kBoneTextureWidth, rows, GL_RGBA, GL_FLOAT,
                    boneData.data());
    return true;
  }

  void ResetGroups() {
    for (const Group& g : groups) groupOfKey[static_cast<size_t>(g.key)] = -1;
    for (const ParticleGroup& g : particleGroups)
      particleGroupOfKey[static_cast<size_t>(g.key)] = -1;
    for (const Group& g : outlineGroups) outlineOfMesh[static_cast<size_t>(g.key)] = -1;
  }

  // ---- the frame's phases, in drawing order ----

  // Camera: left-handed, forward +z, so +x stays on the right of the screen.
  static FrameView ViewOf(const Graphics& graphics, const CameraView& view, glm::ivec2 size) {
    const float nearPlane = view.ClipNear();
    const float farPlane = view.ClipFar();
    const float fov = glm::radians(glm::clamp(view.fieldOfView, 1.0f, 179.0f));
    const Mat4 projection = glm::perspectiveLH_NO(
        fov, static_cast<float>(size.x) / static_cast<float>(size.y), nearPlane, farPlane);
    FrameView f;
    f.eye = view.position;
    f.right = view.rotation * kRight;
    f.up = view.rotation * kUp;
    f.forward = view.rotation * kForward;
    const Mat4 viewMatrix =
        glm::lookAtLH(f.eye, f.eye + view.rotation * kForward, view.rotation * kUp);
    f.viewProj = projection * viewMatrix;
    f.invViewProj = glm::inverse(f.viewProj);
    f.focalPixels = static_cast<float>(size.y) / 2 / std::tan(fov / 2);
    f.fog = graphics.GlobalColor(globals::kFogColor);
    f.linearFog = {graphics.GlobalFloat(globals::kLinearFogStart),
                   graphics.GlobalFloat(globals::kLinearFogDepth),
                   graphics.GlobalFloat(globals::kLinearFogPow)};
    f.verticalFog = {graphics.GlobalFloat(globals::kVerticalFogStartHeight),
                     graphics.GlobalFloat(globals::kVerticalFogDepth),
                     graphics.GlobalFloat(globals::kVerticalFogBlend)};
    return f;
  }

  // Binds `p` with the uniforms every pass shares.
  static void Use(const Program& p, const FrameView& f) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glUniform3fv(p.cameraPos, 1, glm::value_ptr(f.eye));
    glUniform4f(p.fogColor, f.fog.r, f.fog.g, f.fog.b, f.fog.a);
    glUniform3fv(p.linearFog, 1, glm::value_ptr(f.linearFog));
    glUniform3fv(p.verticalFog, 1, glm::value_ptr(f.verticalFog));
  }

  // Sky: after the meshes, at the far plane, so only the pixels they left are shaded; it tests
  // depth but does not write it.
  void DrawSky(const Graphics& graphics, const FrameView& f, RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    Use(sky, f);
    glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, glm::value_ptr(f.invViewProj));
    const Color skyColor = graphics.GlobalColor(globals::kSkyColor);
    const Color horizonColor = graphics.GlobalColor(globals::kHorizonColor);
    glUniform4f(sky.skyColor, skyColor.r, skyColor.g, skyColor.b, skyColor.a);
    glUniform4f(sky.horizonColor, horizonColor.r, horizonColor.g, horizonColor.b, horizonColor.a);
    glUniform1f(sky.horizonLength, graphics.GlobalFloat(globals::kHorizonLength));
    glUniform1f(sky.horizonShift, graphics.GlobalFloat(globals::kHorizonShift));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    ++stats.drawCalls;
  }

  // Meshes: groups what the view can see, streams the instances (outline hulls' too) and makes
  // one instanced draw per mesh and material.
  void DrawMeshes(const Graphics& graphics, const FrameView& f, RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    SetFrustum(f.viewProj);
    BuildGroups(graphics, f, stats.culled);
    BuildParticleGroups(graphics, f, stats.culled);
    if (!instanceData.empty())
      Stream(GL_ARRAY_BUFFER, instanceVbo, instanceBytes, instanceData.data(),
             instanceData.size() * sizeof(InstanceGpu));
    if (!particleIndices.empty()) {
      glBindVertexArray(particleVao);
      Stream(GL_ARRAY_BUFFER, particleVbo, particleVertexBytes, particleVertices.data(),
             particleVertices.size() * sizeof(ParticleVertex));
      Stream(GL_ELEMENT_ARRAY_BUFFER, particleEbo, particleIndexBytes, particleIndices.data(),
             particleIndices.size() * sizeof(uint32_t));
      glBindVertexArray(0);
    }
    bonesUploaded = UploadBones();
    DrawGroups(graphics, f, false, stats);
    DrawParticleGroups(graphics, f, false, stats);
  }

  // The particle groups of one pass: one plain draw each.
  void DrawParticleGroups(const Graphics& graphics, const FrameView& f, bool translucent,
                          RenderStats& stats) {
    if (std::none_of(particleGroups.begin(), particleGroups.end(),
                     [&](const ParticleGroup& g) { return g.translucent == translucent; }))
      return;
    UseLit(particle, graphics, f);
    glBindVertexArray(particleVao);
    for (const ParticleGroup& g : particleGroups) {
      if (g.translucent != translucent) continue;
      const Material* material = graphics.GetMaterial(g.material);
      const Color c = material ? material->color : Color{};
      glUniform4f(particle.materialColor, c.r, c.g, c.b, c.a);
      glUniform1f(particle.lit, !material || material->lit ? 1.0f : 0.0f);
      glFrontFace(g.frontFace);
      glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(g.firstIndex * sizeof(uint32_t)));
      ++stats.drawCalls;
      stats.instances += g.count;
      stats.particles += g.count;
      stats.triangles += g.indexCount / 3;
    }
  }

  void UseLit(const Program& p, const Graphics& graphics, const FrameView& f) const {
    Use(p, f);
    const Vec3 light = graphics.LightDirection();
    const Color lightColor = graphics.LightColor();
    const Color shadow = graphics.GlobalColor(globals::kShadowColor);
    glUniform3fv(p.lightDir, 1, glm::value_ptr(light));
    glUniform3fv(p.lightColor, 1, glm::value_ptr(ToVec3(lightColor)));
    glUniform4f(p.shadowColor, shadow.r, shadow.g, shadow.b, shadow.a);
    if (p.bones >= 0) UseBones(p);
  }

  // The bone texture on unit 0 for a skinned program.
  void UseBones(const Program& p) const {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, boneTexture);
    glUniform1i(p.bones, 0);
    glUniform1i(p.boneSlots, kMaxMeshBones);
  }

  bool bonesUploaded = true;

  // The groups of one pass, the opaque ones or the translucent ones: rigid meshes, then skinned.
  // Of the translucent ones the faded groups go first: things of the scene seen through, farther
  // than the glass and blur drawn nearest the camera (a rotor's disc), which blends over them.
  void DrawGroups(const Graphics& graphics, const FrameView& f, bool translucent,
                  RenderStats& stats) {
    for (const bool faded : {true, false}) {
      if (faded && !translucent) continue;
      for (const bool skin : {false, true}) {
        const auto inPass = [&](const Group& g) {
          return g.translucent == translucent && g.skinned == skin && IsFadedGroup(g) == faded;
        };
        if (std::none_of(groups.begin(), groups.end(), inPass)) continue;
        if (skin && !bonesUploaded) continue;
        const Program& p = skin ? skinned : mesh;
        UseLit(p, graphics, f);
        for (const Group& g : groups)
          if (inPass(g)) DrawGroup(graphics, p, g, stats);
      }
    }
  }

  // A group of faded instances: its key's lowest bit (BuildGroups).
  static bool IsFadedGroup(const Group& g) { return (g.key & 1) != 0; }

  void DrawGroup(const Graphics& graphics, const Program& p, const Group& g, RenderStats& stats) {
    const GpuMesh* m = Upload(graphics, g.mesh);
    if (!m) return;
    const Material* material = graphics.GetMaterial(g.material);
    const Color c = material ? material->color : Color{};
    glUniform4f(p.materialColor, c.r, c.g, c.b, c.a);
    glUniform1f(p.lit, !material || material->lit ? 1.0f : 0.0f);
    if (g.skinned) glUniform1i(p.boneBase, g.boneSlot);
    glBindVertexArray(m->vao);
    BindInstances(g.offset);
    glFrontFace(m->frontFace);
    glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr, g.count);
    ++stats.drawCalls;
    stats.instances += g.count;
    stats.triangles += static_cast<long long>(m->indexCount / 3) * g.count;
  }

  // Translucent groups, last: tested against the depth of everything drawn so far but writing
  // none, so what lies behind them (the cannon under a rotor's blur) shows through. One draw
  // per mesh and material, as the opaque ones. A faded instance's outline hull goes first, as
  // faded as the instance, so it rims it as it does when opaque.
  void DrawTranslucent(const Graphics& graphics, const FrameView& f, RenderStats& stats) {
    const auto translucent = [](const auto& g) { return g.translucent; };
    const bool any = std::any_of(groups.begin(), groups.end(), translucent) ||
                     std::any_of(outlineGroups.begin(), outlineGroups.end(), translucent) ||
                     std::any_of(particleGroups.begin(), particleGroups.end(), translucent);
    if (!any) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawOutlines(graphics, f, true, stats);
    glCullFace(GL_BACK);
    DrawGroups(graphics, f, true, stats);
    DrawParticleGroups(graphics, f, true, stats);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  // Outline hulls of the groups DrawMeshes made, the opaque ones or the faded ones: their back
  // faces only, so the object in front hides all but the rim.
  void DrawOutlines(const Graphics& graphics, const FrameView& f, bool translucent,
                    RenderStats& stats) {
    if (outlineGroups.empty()) return;
    glCullFace(GL_FRONT);
    const Program* used = nullptr;
    for (const Group& g : outlineGroups) {
      if (g.translucent != translucent) continue;
      const GpuMesh* m = Upload(graphics, g.mesh);
      if (!m || (g.skinned && !bonesUploaded)) continue;
      const Program& p = g.skinned ? skinnedOutline : outline;
      if (used != &p) {
        Use(p, f);
        if (g.skinned) UseBones(p);
        used = &p;
      }
      if (g.skinned) glUniform1i(p.boneBase, g.boneSlot);
      glBindVertexArray(HullArray(graphics, g.mesh, meshes[g.mesh.index]));
      BindInstances(g.offset);
      glFrontFace(m->frontFace);
      glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr, g.count);
      ++stats.drawCalls;
    }
    glCullFace(GL_BACK);
  }

  // Lines: every live line in one draw, blended so a translucent colour works.
  void DrawLines(const Graphics& graphics, const FrameView& f, RenderStats& stats) {
    lineVertices.clear();
    lineIndices.clear();
    for (const LineRenderer* l : graphics.Lines()) l->AppendStrip(f.eye, lineVertices, lineIndices);
    if (lineIndices.empty()) return;
    glBindVertexArray(lineVao);
    Stream(GL_ARRAY_BUFFER, lineVbo, lineVertexBytes, lineVertices.data(),
           lineVertices.size() * sizeof(LineVertex));
    Stream(GL_ELEMENT_ARRAY_BUFFER, lineEbo, lineIndexBytes, lineIndices.data(),
           lineIndices.size() * sizeof(uint32_t));
    Use(line, f);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(lineIndices.size()), GL_UNSIGNED_INT,
                   nullptr);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
    stats.lineSegments = static_cast<int>(lineIndices.size() / 6);
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() = default;

int GlRenderer::Samples() const {
  return impl_->target.Samples();
}

int GlRenderer::SetSamples(int samples, glm::ivec2 drawableSize) {
  return impl_->target.SetSamples(samples, drawableSize);
}

void GlRenderer::SetScale(float scale) {
  impl_->target.SetScale(scale);
}

float GlRenderer::Scale() const {
  return impl_->target.Scale();
}

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
  if (!glGetString(GL_VERSION)) {
    error = "no current OpenGL context";
    return nullptr;
  }
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  if (!r->impl_->Build(error)) return nullptr;
  return r;
}

void GlRenderer::Lose() {
  if (lost_) return;
  impl_->Drop(false);
  stats_ = {};
  lost_ = true;
}

bool GlRenderer::Restore(std::string& error) {
  if (!lost_) return true;
  Impl& s = *impl_;
  // A lost context reports it once more through glGetError; that is not the new one's.
  TakeGlErrors();
  if (!s.Build(error)) {
    s.Drop(true);
    return false;
  }
  lost_ = false;
  return true;
}

void GlRenderer::Render(const Graphics& graphics, const CameraView& view, glm::ivec2 size) {
  Impl& s = *impl_;
  stats_ = {};
  if (lost_) return;                       // no context to draw with until Restore
  if (size.x <= 0 || size.y <= 0) return;  // minimised: nothing to draw into

  // The view is the window's at any scale, so what is drawn stays the same; the detail drawn
  // follows the scene's pixels.
  FrameView camera = Impl::ViewOf(graphics, view, size);
  camera.detailPixels = camera.focalPixels * s.target.Scale();
  s.target.Begin(size);
  s.DrawMeshes(graphics, camera, stats_);
  s.DrawOutlines(graphics, camera, false, stats_);
  s.DrawSky(graphics, camera, stats_);
  s.DrawLines(graphics, camera, stats_);
  s.DrawTranslucent(graphics, camera, stats_);
  s.ResetGroups();
  s.target.EndScene();

  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  glUseProgram(0);
}

void GlRenderer::Resolve() {
  if (lost_) return;
  impl_->target.Resolve();
}

}  // namespace sky
