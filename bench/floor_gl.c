/* The floor of a rendered start-up: an SDL2 window with an OpenGL 3.3 core
 * context, one clear, one swap, exit. Built twice: floor_gl, and
 * floor_gl_draw (FLOOR_DRAW), which also compiles one shader program and
 * draws one triangle before the swap. What any SDL2 + GL program
 * pays on this machine, to set the app's start-up figures against. */
#include <SDL.h>
#include <SDL_opengl.h>
#include <stdio.h>

typedef GLuint(APIENTRY* CreateShaderFn)(GLenum);
typedef void(APIENTRY* ShaderSourceFn)(GLuint, GLsizei, const GLchar* const*, const GLint*);
typedef void(APIENTRY* CompileShaderFn)(GLuint);
typedef GLuint(APIENTRY* CreateProgramFn)(void);
typedef void(APIENTRY* AttachShaderFn)(GLuint, GLuint);
typedef void(APIENTRY* LinkProgramFn)(GLuint);
typedef void(APIENTRY* UseProgramFn)(GLuint);
typedef void(APIENTRY* GenVertexArraysFn)(GLsizei, GLuint*);
typedef void(APIENTRY* BindVertexArrayFn)(GLuint);
typedef void(APIENTRY* DrawArraysFn)(GLenum, GLint, GLsizei);
typedef void(APIENTRY* ClearColorFn)(GLfloat, GLfloat, GLfloat, GLfloat);
typedef void(APIENTRY* ClearFn)(GLbitfield);
typedef void(APIENTRY* FinishFn)(void);

static const char* kVertex =
    "#version 330 core\n"
    "void main() {\n"
    "  vec2 p[3] = vec2[3](vec2(-1, -1), vec2(3, -1), vec2(-1, 3));\n"
    "  gl_Position = vec4(p[gl_VertexID], 0, 1);\n"
    "}\n";
static const char* kFragment =
    "#version 330 core\n"
    "out vec4 colour;\n"
    "void main() { colour = vec4(0.2, 0.5, 0.9, 1); }\n";

#ifndef FLOOR_DRAW
#define FLOOR_DRAW 0
#endif

int main(void) {
  int draw = FLOOR_DRAW;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                                   SDL_WINDOW_OPENGL);
  SDL_GLContext c = w ? SDL_GL_CreateContext(w) : NULL;
  if (!c) {
    fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  ClearColorFn clearColor = (ClearColorFn)SDL_GL_GetProcAddress("glClearColor");
  ClearFn clear = (ClearFn)SDL_GL_GetProcAddress("glClear");
  FinishFn finish = (FinishFn)SDL_GL_GetProcAddress("glFinish");
  clearColor(0.8f, 0.9f, 1.0f, 1.0f);
  clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (draw) {
    CreateShaderFn createShader = (CreateShaderFn)SDL_GL_GetProcAddress("glCreateShader");
    ShaderSourceFn shaderSource = (ShaderSourceFn)SDL_GL_GetProcAddress("glShaderSource");
    CompileShaderFn compileShader = (CompileShaderFn)SDL_GL_GetProcAddress("glCompileShader");
    CreateProgramFn createProgram = (CreateProgramFn)SDL_GL_GetProcAddress("glCreateProgram");
    AttachShaderFn attachShader = (AttachShaderFn)SDL_GL_GetProcAddress("glAttachShader");
    LinkProgramFn linkProgram = (LinkProgramFn)SDL_GL_GetProcAddress("glLinkProgram");
    UseProgramFn useProgram = (UseProgramFn)SDL_GL_GetProcAddress("glUseProgram");
    GenVertexArraysFn genVertexArrays = (GenVertexArraysFn)SDL_GL_GetProcAddress("glGenVertexArrays");
    BindVertexArrayFn bindVertexArray = (BindVertexArrayFn)SDL_GL_GetProcAddress("glBindVertexArray");
    DrawArraysFn drawArrays = (DrawArraysFn)SDL_GL_GetProcAddress("glDrawArrays");
    GLuint vs = createShader(GL_VERTEX_SHADER), fs = createShader(GL_FRAGMENT_SHADER);
    shaderSource(vs, 1, &kVertex, NULL);
    shaderSource(fs, 1, &kFragment, NULL);
    compileShader(vs);
    compileShader(fs);
    GLuint p = createProgram();
    attachShader(p, vs);
    attachShader(p, fs);
    linkProgram(p);
    useProgram(p);
    GLuint vao = 0;
    genVertexArrays(1, &vao);
    bindVertexArray(vao);
    drawArrays(GL_TRIANGLES, 0, 3);
  }
  finish();
  SDL_GL_SwapWindow(w);
  /* The moment the frame is done, for the start-up benchmark. */
  printf("floor: first frame done\n");
  fflush(stdout);
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
