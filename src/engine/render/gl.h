#pragma once
// The one place that includes the GL headers. The desktop speaks OpenGL 3.3
// core and Android OpenGL ES 3.0; the renderer only uses calls both share, so
// the same code compiles against either header.
#if defined(__ANDROID__)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif

namespace engine::gl {

// Bumped whenever a GL context is made or lost. GPU objects remember the
// generation they were made in and only delete their names while it still
// holds, so a texture that outlives its context does not touch a dead one.
unsigned Generation();
void ContextCreated();
void ContextLost();
bool ContextAlive();

// True when the shaders need the ES version line.
bool IsES();
void SetES(bool es);
// "#version 330 core\n" or "#version 300 es\nprecision highp float;\n...".
const char* VersionHeader();

// Compiles and links a program from one vertex and one fragment source
// (without the version line). Logs and returns 0 on failure.
unsigned BuildProgram(const char* name, const char* vs, const char* fs);

}  // namespace engine::gl
