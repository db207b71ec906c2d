// GLSL sources of the renderer's programs, in GLSL ES 3.00 (explicit locations, no geometry
// stages); the renderer puts the version line and the default precision in front.
#pragma once

namespace sky::shaders {

extern const char* const kMeshVertex;
// Skinned meshes: posed per vertex by their instance's bones (skinned_mesh_renderer.h).
extern const char* const kSkinnedVertex;
extern const char* const kSkinnedOutlineVertex;
extern const char* const kSkinnedFragment;
extern const char* const kMeshFragment;
// Particles: their meshes placed and tinted on the CPU, shaded as kSkinnedFragment shades.
extern const char* const kParticleVertex;
extern const char* const kOutlineVertex;
extern const char* const kFlatFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;

}  // namespace sky::shaders
