// The GL the engine draws with: the OpenGL ES 3.0 subset, declared by the desktop's core
// profile header or, in the browser, by WebGL 2's ES 3 header.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif
