/*
 * Compiles GLSL programs for desktop GL or GLES and tracks the state of the GL context in
 * file-wide variables. SetES has to run before BuildProgram, because the flag picks the version
 * header that each stage starts with. A failure at either stage is logged under the program's name
 * and comes back as 0.
 */
#include "engine/render/gl.h"

#include <string>

#include "engine/log.h"

namespace engine::gl {

namespace {
unsigned g_generation = 1;
bool g_alive = false;
bool g_es = false;

unsigned Compile(const char* name, GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  // GLSL needs #version ahead of other code, so the header goes in as the first of two
  // zero-terminated strings.
  const char* parts[2] = {VersionHeader(), src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    Log::Error(std::string("shader ") + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
               " does not compile: " + buf);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

unsigned Generation() { return g_generation; }
void ContextCreated() {
  ++g_generation;
  g_alive = true;
}
void ContextLost() {
  ++g_generation;
  g_alive = false;
}
bool ContextAlive() { return g_alive; }
bool IsES() { return g_es; }
void SetES(bool es) { g_es = es; }

const char* VersionHeader() {
  return g_es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

unsigned BuildProgram(const char* name, const char* vs, const char* fs) {
  GLuint v = Compile(name, GL_VERTEX_SHADER, vs);
  GLuint f = Compile(name, GL_FRAGMENT_SHADER, fs);
  // Both stages are compiled before this test, so a single run logs the errors of both.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion here and goes away with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    Log::Error(std::string("shader ") + name + " does not link: " + buf);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace engine::gl
