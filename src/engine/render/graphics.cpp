#include "engine/render/graphics.h"

#include "engine/render/color_space.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_data.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/shader_globals.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace sky {

Graphics::Graphics() {
  RegisterPrimitives();
  instances_.reserve(4096);
  particles_.reserve(16384);
  particleRuns_.reserve(1024);
  // A plain daylight look until the scene's ambiance publishes its own.
  SetGlobalColor(globals::kShadowColor, {0, 0, 0, 0});
  SetGlobalColor(globals::kHorizonColor, LinearFromSrgb(Color{0.86f, 0.92f, 0.97f, 1}));
  SetGlobalColor(globals::kSkyColor, LinearFromSrgb(Color{0.36f, 0.62f, 0.92f, 1}));
  SetGlobalFloat(globals::kHorizonLength, 0.35f);
  SetGlobalFloat(globals::kHorizonShift, 0);
  SetGlobalColor(globals::kFogColor, {0, 0, 0, 0});
  SetGlobalFloat(globals::kLinearFogStart, 100);
  SetGlobalFloat(globals::kLinearFogDepth, 100);
  SetGlobalFloat(globals::kLinearFogPow, 1);
  SetGlobalFloat(globals::kVerticalFogStartHeight, -1);
  SetGlobalFloat(globals::kVerticalFogDepth, 10);
  SetGlobalFloat(globals::kVerticalFogBlend, 1);
  SetLight({-0.4f, 1.0f, -0.55f}, {1, 0.97f, 0.92f, 1});
}

Graphics::~Graphics() = default;

MeshId Graphics::FindMesh(std::string_view name) const {
  for (size_t i = 0; i < meshNames_.size(); ++i)
    if (meshNames_[i] == name) return MeshAt(static_cast<uint32_t>(i));
  if (name.empty() || !MeshLibrary::Has(name)) return {};
  meshNames_.emplace_back(name);
  return MeshAt(static_cast<uint32_t>(meshNames_.size() - 1));
}

const std::string& Graphics::MeshNameOf(MeshId id) const {
  static const std::string kNone;
  if (id != MeshAt(id.index) || id.index >= meshNames_.size()) return kNone;
  return meshNames_[id.index];
}

MaterialId Graphics::FindMaterial(std::string_view name) const {
  return MaterialLibrary::Find(name);
}
const Material* Graphics::GetMaterial(MaterialId id) const {
  return MaterialLibrary::Get(id);
}
MaterialId Graphics::DefineMaterial(const Material& material) {
  return MaterialLibrary::Define(material);
}
int Graphics::MaterialCount() const {
  return MaterialLibrary::Count();
}

void Graphics::DrawMesh(MeshId mesh, MaterialId material, const Mat4& transform, Color tint,
                        int layer) {
  if (MeshNameOf(mesh).empty()) return;
  instances_.push_back({mesh, material, transform, tint, layer});
}

std::span<ParticleInstance> Graphics::DrawParticles(MeshId mesh, MaterialId material, int layer,
                                                    int count) {
  if (count <= 0 || MeshNameOf(mesh).empty()) return {};
  // A run goes on where the last one left off when it is drawn alike, so a frame's bursts of
  // one effect make one run.
  const int first = static_cast<int>(particles_.size());
  ParticleRun* last = particleRuns_.empty() ? nullptr : &particleRuns_.back();
  if (last && last->mesh == mesh && last->material == material && last->layer == layer &&
      last->first + last->count == first)
    last->count += count;
  else
    particleRuns_.push_back({mesh, material, layer, first, count});
  particles_.resize(particles_.size() + static_cast<size_t>(count));
  return {particles_.data() + first, static_cast<size_t>(count)};
}

void Graphics::CollectInstances(std::vector<DrawInstance>& out,
                                std::vector<BoneMatrix>& bones) const {
  out.clear();
  bones.clear();
  for (const MeshRenderer* r : meshRenderers_.Items())
    if (r->ResolvedMesh()) out.push_back(r->Instance());
  for (const SkinnedMeshRenderer* r : skinnedRenderers_.Items())
    if (r->ResolvedMesh()) out.push_back(r->Instance(bones));
  out.insert(out.end(), instances_.begin(), instances_.end());
  for (const ParticleRun& run : particleRuns_) {
    if (!IsOutlined(run.layer)) continue;
    for (int i = run.first; i < run.first + run.count; ++i) {
      const ParticleInstance& p = particles_[static_cast<size_t>(i)];
      Mat4 transform(p.size);
      transform[3] = Vec4(p.position, 1);
      out.push_back({run.mesh, run.material, transform, p.tint, run.layer});
    }
  }
}

// ---- global shader parameters ----------------------------------------------------------------

Graphics::Global* Graphics::FindGlobal(std::string_view name) {
  for (Global& g : globals_)
    if (g.name == name) return &g;
  return nullptr;
}

const Graphics::Global* Graphics::FindGlobal(std::string_view name) const {
  for (const Global& g : globals_)
    if (g.name == name) return &g;
  return nullptr;
}

void Graphics::SetGlobalFloat(std::string_view name, float value) {
  SetGlobalColor(name, {value, 0, 0, 0});
}

void Graphics::SetGlobalColor(std::string_view name, Color value) {
  Global* g = FindGlobal(name);
  if (!g) g = &globals_.emplace_back(Global{std::string(name), {}});
  g->value = {value.r, value.g, value.b, value.a};
}

float Graphics::GlobalFloat(std::string_view name, float fallback) const {
  const Global* g = FindGlobal(name);
  return g ? g->value.x : fallback;
}

Color Graphics::GlobalColor(std::string_view name, Color fallback) const {
  const Global* g = FindGlobal(name);
  return g ? Color{g->value.x, g->value.y, g->value.z, g->value.w} : fallback;
}

bool Graphics::HasGlobal(std::string_view name) const {
  return FindGlobal(name) != nullptr;
}

// ---- outline layers and light ----------------------------------------------------------------

void Graphics::SetOutline(int layer, const LayerOutline& outline) {
  if (layer < 0 || layer >= kLayerCount) return;
  outlines_[layer] = outline;
}

const LayerOutline& Graphics::Outline(int layer) const {
  static const LayerOutline kNone;
  if (layer < 0 || layer >= kLayerCount) return kNone;
  return outlines_[layer];
}

void Graphics::SetLight(Vec3 towardsLight, Color color) {
  const Vec3 d = Normalized(towardsLight);
  lightDirection_ = d == Vec3(0) ? kUp : d;
  lightColor_ = color;
}

// ---- renderer registration -------------------------------------------------------------------

void Graphics::Add(MeshRenderer& r) {
  meshRenderers_.Add(&r, r.registryIndex_);
}
void Graphics::Remove(MeshRenderer& r) {
  meshRenderers_.Remove(r.registryIndex_);
}
void Graphics::Add(SkinnedMeshRenderer& r) {
  skinnedRenderers_.Add(&r, r.registryIndex_);
}
void Graphics::Remove(SkinnedMeshRenderer& r) {
  skinnedRenderers_.Remove(r.registryIndex_);
}
void Graphics::Add(LineRenderer& l) {
  lines_.Add(&l, l.registryIndex_);
}
void Graphics::Remove(LineRenderer& l) {
  lines_.Remove(l.registryIndex_);
}

}  // namespace sky
