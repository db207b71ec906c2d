// GLSL sources of the renderer's programs. They are written for `#version 330 core` and keep to
// what `#version 300 es` also accepts (explicit locations, no geometry stages), so the phone
// build only swaps the version line and adds a default precision.
#pragma once

namespace sky::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kOutlineVertex;
extern const char* const kFlatFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;

}  // namespace sky::shaders
