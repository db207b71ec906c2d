// Compiling and linking the GL ES 3 shader programs the renderers draw with; both stages get the
// shared "#version 300 es" header and high float precision.
#pragma once

#include <string>

#include "engine/render/gl_api.h"

namespace sky {

// The linked program, or 0 with `error` naming the stage and the driver's log.
GLuint LinkProgram(const char* vertex, const char* fragment, std::string& error);

// Takes the pending GL errors (a few at most: a lost context repeats its own); whether any was.
bool TakeGlErrors();

}  // namespace sky
