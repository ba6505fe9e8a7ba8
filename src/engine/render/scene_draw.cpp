#include "engine/render/scene_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"

namespace engine {

namespace {
using Mat3 = glm::mat3;

// Per instance: model matrix, colour, texture scale and offset, flags.
struct Instance {
  float model[16];
  float color[4];
  float uvST[4];
  float flags[4];  // x: receives shadows
};
// Seven vec4s, 112 bytes. PointInstances gives attribute 3 + i the offset i * 16, so padding or a
// reordered field would feed the wrong shader input.
static_assert(sizeof(Instance) == 28 * 4);

// Lit vertex stage. As an example of the normal's scaling, a model stretched by 2 along x has a
// squared scale of 4 there, so the normal's x becomes 1 / 4 * 2 = 0.5, the inverse of the stretch.
// The shadow lookup position is pushed out along the normal by uNormalBias, which keeps a surface
// from shadowing itself.
const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aUVST;
layout(location = 9) in vec4 aFlags;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalBias;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vShadowPos;
out float vReceive;
void main() {
  mat4 model = mat4(aM0, aM1, aM2, aM3);
  vec4 world = model * vec4(aPos, 1.0);
  // The inverse transpose of a rotation-and-scale is the matrix over the
  // squared scale: cheaper per vertex than an inverse (shear is not supported).
  mat3 m3 = mat3(model);
  vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
  vec3 n = normalize(m3 * (aNormal / max(s2, vec3(1e-12))));
  vNormal = n;
  vUV = aUV * aUVST.xy + aUVST.zw;
  vColor = aColor;
  vReceive = aFlags.x;
  vShadowPos = uLightViewProj * vec4(world.xyz + n * uNormalBias, 1.0);
  gl_Position = uViewProj * world;
}
)";

// Lit fragment stage. Back faces flip their normal, so both sides of a triangle can be lit. Shadow
// coordinates go from -1..1 to 0..1, and points outside the map count as lit. Surfaces turned away
// from the light skip the lookup because their direct light is zero anyway. The strength fades the
// shadow: full shadow at strength 0.6 leaves 0.4 of the direct light.
const char* kLitFS = R"(
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vShadowPos;
in float vReceive;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform int uShadowMode;
uniform float uDepthBias;
uniform float uTexel;
uniform int uLit;
out vec4 fragColor;
void main() {
  vec4 base = texture(uTex, vUV) * vColor;
  if (uLit == 0) {
    fragColor = base;
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, -uLightDir), 0.0);
  float vis = 1.0;
  if (uShadowMode > 0 && vReceive > 0.5 && ndl > 0.0) {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.z < 1.0 && p.x > 0.0 && p.y > 0.0 && p.x < 1.0 && p.y < 1.0) {
      p.z -= uDepthBias;
      if (uShadowMode == 1) {
        vis = texture(uShadow, p);
      } else {
        // Four bilinear compares half a texel apart: a smooth 3x3-texel edge for four lookups.
        vis = 0.25 * (texture(uShadow, vec3(p.xy + vec2(-0.5, -0.5) * uTexel, p.z)) +
                      texture(uShadow, vec3(p.xy + vec2(0.5, -0.5) * uTexel, p.z)) +
                      texture(uShadow, vec3(p.xy + vec2(-0.5, 0.5) * uTexel, p.z)) +
                      texture(uShadow, vec3(p.xy + vec2(0.5, 0.5) * uTexel, p.z)));
      }
    }
    vis = mix(1.0, vis, uShadowStrength);
  }
  fragColor = vec4(base.rgb * (uAmbient + uLightColor * ndl * vis), base.a);
}
)";

// Shadow map stage. It uses the attribute locations of the lit shader for the position and matrix,
// so the same mesh vertex arrays and PointInstances serve both.
const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0); }
)";
const char* kDepthFS = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Effect stage for lines, trails and particles. There is no model matrix: the vertices must
// already be in world space.
const char* kEffectVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
const char* kEffectFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

// One sub-mesh of one renderer. The pointers are borrowed from components and assets and the list
// is refilled on each Draw, so an item must not be used beyond it.
struct Item {
  Mesh* mesh;
  int sub;
  Material* mat;
  const Mat4* model;
  bool cast, receive;
  int layer;
  // Stays 0 in the gathered list; each camera sets it on its own copy.
  float depth;  // view depth, for sorting transparent items
  Vec3 centre;  // bounding sphere in world space
  float radius;
  bool mirrored;  // a negative scale turns the winding over
};

// The six planes of a view-projection (x·n + d >= 0 inside), for culling.
struct Frustum {
  Vec4 planes[6];
  // The clip test -w <= x <= w, and likewise for y and z, becomes six planes made by adding or
  // subtracting rows of the matrix. glm stores columns, hence the transpose. Dividing by the
  // normal's length turns plane distances into world units, so Sees can compare them with a
  // radius.
  explicit Frustum(const Mat4& m) {
    Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
  }
  // A sphere of radius 2 whose centre lies 1.5 outside a plane is kept; at 2.5 it is rejected.
  // Near the frustum's corners a sphere outside may still pass, which costs a draw but loses
  // nothing visible.
  bool Sees(Vec3 c, float r) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

struct EffectRun {
  Texture* tex;
  Material::Blend blend;
  float depth;
  // In vertices, not bytes. Runs index fx as built; merged runs index the reordered array.
  size_t first, count;  // vertices
};

}  // namespace

// Per-frame lists, kept between frames so a steady scene allocates nothing.
struct SceneDraw::Scratch {
  std::vector<Camera*> cameras;
  // The last three hold copies of items, so a pass can swap the mesh, material or depth without
  // disturbing the gathered list.
  std::vector<Item> items, casters, opaque, transparent;
  std::vector<Instance> instances;
  std::vector<EffectVertex> fx, ordered;
  std::vector<EffectRun> runs, merged;
};

namespace {

// Alpha blending also accumulates coverage in the target's alpha, while additive blending leaves
// that alpha alone. Additive example: a colour of 0.5 at alpha 0.5 over 0.25 gives 0.5 * 0.5 +
// 0.25 = 0.5.
void SetBlend(Material::Blend b) {
  if (b == Material::Blend::Opaque) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  if (b == Material::Blend::Additive)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Falls back to the white texture for a null material or one without a texture, so the shaders can
// multiply by a texture without a special case.
Texture* TexOf(const Material* m) {
  return m && m->mainTexture ? m->mainTexture.get() : Texture::White().get();
}

}  // namespace

struct SceneDraw::Gpu {
  unsigned generation = 0;
  unsigned lit = 0, depth = 0, effect = 0;
  struct {
    int viewProj, lightViewProj, normalBias, tex, shadow, lightDir, lightColor, ambient, shadowStrength,
        shadowMode, depthBias, texel, litFlag;
  } u{};
  int dLightViewProj = -1, eViewProj = -1, eTex = -1;
  unsigned instanceVbo = 0;
  // In bytes, as is effectCap.
  size_t instanceCap = 0;
  unsigned effectVao = 0, effectVbo = 0;
  size_t effectCap = 0;
  unsigned shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  bool ok = false;

  // The programs are built when first needed: a scene of UI alone (the
  // launcher) draws no mesh and no particle, and building the lit program
  // costs the software driver tens of milliseconds at start. 1 built, -1
  // failed (logged once), 0 not yet.
  int meshState = 0, effectState = 0;

  bool EnsureMeshPrograms() {
    if (meshState) return meshState > 0;
    lit = gl::BuildProgram("lit", kLitVS, kLitFS);
    depth = gl::BuildProgram("shadow", kDepthVS, kDepthFS);
    if (!lit || !depth) return (meshState = -1) > 0;
    auto L = [&](const char* n) { return glGetUniformLocation(lit, n); };
    u = {L("uViewProj"),   L("uLightViewProj"), L("uNormalBias"),
         L("uTex"),        L("uShadow"),        L("uLightDir"),
         L("uLightColor"), L("uAmbient"),       L("uShadowStrength"),
         L("uShadowMode"), L("uDepthBias"),     L("uTexel"),
         L("uLit")};
    dLightViewProj = glGetUniformLocation(depth, "uLightViewProj");
    return (meshState = 1) > 0;
  }

  bool EnsureEffectProgram() {
    if (effectState) return effectState > 0;
    effect = gl::BuildProgram("effect", kEffectVS, kEffectFS);
    if (!effect) return (effectState = -1) > 0;
    eViewProj = glGetUniformLocation(effect, "uViewProj");
    eTex = glGetUniformLocation(effect, "uTex");
    return (effectState = 1) > 0;
  }

  bool Init() {
    generation = gl::Generation();
    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &effectVao);
    glGenBuffers(1, &effectVbo);
    glBindVertexArray(effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo);
    for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, pos));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, uv));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          (void*)offsetof(EffectVertex, color));
    glBindVertexArray(0);
    return ok = true;
  }

  void Release() {
    // After a context change the old names are meaningless, or belong to something else, so
    // nothing is deleted.
    if (generation != gl::Generation() || !gl::ContextAlive()) return;
    for (unsigned p : {lit, depth, effect})
      if (p) glDeleteProgram(p);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (effectVbo) glDeleteBuffers(1, &effectVbo);
    if (effectVao) glDeleteVertexArrays(1, &effectVao);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
  }

  // Makes the depth texture and its framebuffer, or keeps them if the size is unchanged. Creating
  // them changes the framebuffer and texture bindings; Draw saves the framebuffer beforehand.
  void EnsureShadow(int size) {
    if (shadowFbo && shadowSize == size) return;
    if (shadowFbo) {
      glDeleteFramebuffers(1, &shadowFbo);
      glDeleteTextures(1, &shadowTex);
    }
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a sampler2DShadow lookup return the result of a comparison: 1 where the tested depth
    // is at most the stored one. With linear filtering the results of neighbouring texels are
    // blended, which softens the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment, so colour drawing and reading are switched off for this
    // framebuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("renderer: the shadow map framebuffer is incomplete");
    shadowSize = size;
  }

  // Uploads instance data; returns nothing, binds the buffer.
  void UploadInstances(const std::vector<Instance>& inst) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = inst.size() * sizeof(Instance);
    // At least doubling avoids growing on each small increase: with room for 10 instances (1120
    // bytes), an 11th needs 1232 and the capacity becomes 2240.
    if (bytes > instanceCap) instanceCap = std::max(bytes, instanceCap * 2);
    // Fresh storage on each upload lets the driver keep the old data for draws still using it
    // instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, instanceCap, nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, inst.data());
  }

  // Points the instance attributes of the bound vertex array at instance `first`.
  void PointInstances(size_t first) {
    // Starting a run by moving the pointers needs no base-instance draw call. For first = 5 the
    // base is 560 and attribute 4 starts at byte 576. A divisor of 1 advances these attributes
    // once per instance, not per vertex.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t base = first * sizeof(Instance);
    for (int i = 0; i < 7; ++i) {
      glEnableVertexAttribArray(3 + i);
      glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + i * 16));
      glVertexAttribDivisor(3 + i, 1);
    }
  }
};

SceneDraw::SceneDraw() : scratch_(new Scratch) {}
SceneDraw::~SceneDraw() {
  ReleaseGpu();
  delete scratch_;
}

// Can be called repeatedly; the next Draw with GL builds a new Gpu.
void SceneDraw::ReleaseGpu() {
  if (gpu_) gpu_->Release();
  delete gpu_;
  gpu_ = nullptr;
}

namespace {

void Fill(Instance& in, const Item& it) {
  // glm stores the matrix by columns, which is how the shader reads aM0 to aM3.
  std::memcpy(in.model, &(*it.model)[0][0], sizeof in.model);
  Color c = it.mat->color;
  in.color[0] = c.r;
  in.color[1] = c.g;
  in.color[2] = c.b;
  in.color[3] = c.a;
  in.uvST[0] = it.mat->textureScale.x;
  in.uvST[1] = it.mat->textureScale.y;
  in.uvST[2] = it.mat->textureOffset.x;
  in.uvST[3] = it.mat->textureOffset.y;
  in.flags[0] = it.receive ? 1.f : 0.f;
  in.flags[1] = in.flags[2] = in.flags[3] = 0;
}

// Items that can share one instanced draw.
bool SameBatch(const Item& a, const Item& b) {
  // Compares what needs a bind, a uniform or a GL state. Colour, texture scale and offset, and
  // shadow receiving travel per instance and may differ within a batch.
  return a.mesh == b.mesh && a.sub == b.sub && TexOf(a.mat) == TexOf(b.mat) && a.mat->lit == b.mat->lit &&
         a.mat->blend == b.mat->blend && a.mirrored == b.mirrored;
}

// Draws items [0, n) as instanced runs of equal batches; the instance data
// is uploaded once. Returns the draw calls made.
int DrawRuns(SceneDraw::Gpu& g, const std::vector<Item>& items, bool litPass, std::vector<Instance>& scratch,
             int& triangles) {
  // Only neighbours are joined, so the caller's sorting decides the number of draws: batches A A B
  // A take three calls. The order itself is kept, which transparent items depend on.
  if (items.empty()) return 0;
  scratch.resize(items.size());
  // Instance i matches item i, so a run's first item index is also its first instance.
  for (size_t i = 0; i < items.size(); ++i) Fill(scratch[i], items[i]);
  g.UploadInstances(scratch);
  int calls = 0;
  Texture* boundTex = nullptr;
  // -1 matches neither lit value, so the first run sets the uniform.
  int boundLit = -1;
  Material::Blend boundBlend = Material::Blend::Opaque;
  bool blendSet = false;
  for (size_t i = 0; i < items.size();) {
    size_t j = i + 1;
    while (j < items.size() && SameBatch(items[i], items[j])) ++j;
    const Item& it = items[i];
    // Bind comes before PointInstances, which writes into the vertex array bound at the time. If
    // it fails, the run is skipped and the loop goes on.
    if (it.mesh->Bind()) {
      size_t offset;
      int count;
      it.mesh->SubMeshRange(it.sub, offset, count);
      if (count > 0) {
        g.PointInstances(i);
        if (litPass) {
          Texture* t = TexOf(it.mat);
          if (t != boundTex) {
            glActiveTexture(GL_TEXTURE0);
            t->Bind();
            boundTex = t;
          }
          if (boundLit != int(it.mat->lit)) {
            glUniform1i(g.u.litFlag, it.mat->lit ? 1 : 0);
            boundLit = int(it.mat->lit);
          }
          if (!blendSet || boundBlend != it.mat->blend) {
            SetBlend(it.mat->blend);
            boundBlend = it.mat->blend;
            blendSet = true;
          }
        }
        // Mirroring reverses the winding on screen, so the front-face rule is reversed with it;
        // otherwise culling would remove the visible side.
        glFrontFace(it.mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, (void*)offset, GLsizei(j - i));
        triangles += count / 3 * int(j - i);
        ++calls;
      }
    }
    i = j;
  }
  glBindVertexArray(0);
  return calls;
}

}  // namespace

void SceneDraw::Draw(Runtime& rt, const Settings& s, RenderStats& stats) {
  // Gather what this runtime shows.
  Scratch& sc = *scratch_;
  auto& cameras = sc.cameras;
  cameras.clear();
  for (Camera* c : Camera::All())
    if (c->runtime() == &rt && c->isActiveAndEnabled()) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  Light* light = nullptr;
  for (Light* l : Light::All())
    if (l->runtime() == &rt && l->isActiveAndEnabled()) {
      light = l;
      break;
    }
  Color ambient = s.ambient;
  for (RenderSettings* r : RenderSettings::All())
    if (r->runtime() == &rt && r->isActiveAndEnabled()) {
      ambient = r->ambientLight;
      break;
    }

  auto& items = sc.items;
  items.clear();
  Bounds world;
  bool anyBounds = false;
  for (MeshRenderer* r : MeshRenderer::All()) {
    if (r->runtime() != &rt || !r->isActiveAndEnabled()) continue;
    auto* f = r->GetComponent<MeshFilter>();
    if (!f || !f->mesh || f->mesh->positions.empty()) continue;
    ++stats.renderers;
    const Mat4* model = &r->transform().localToWorld();
    Bounds b = r->worldBounds();
    Vec3 centre = b.center();
    float radius = glm::length(b.size()) * 0.5f;
    for (int sub = 0; sub < f->mesh->subMeshCount(); ++sub)
      items.push_back({f->mesh.get(), sub, r->MaterialFor(sub), model, r->castShadows, r->receiveShadows,
                       r->gameObject()->layer(), 0, centre, radius, glm::determinant(Mat3(*model)) < 0});
    if (!anyBounds) world = b;
    world.min = glm::min(world.min, b.min);
    world.max = glm::max(world.max, b.max);
    anyBounds = true;
  }
  if (!s.gl) return;  // a null renderer gathers and counts only

  if (!gpu_ || gpu_->generation != gl::Generation()) {
    delete gpu_;
    gpu_ = new Gpu;
    gpu_->Init();
  }
  Gpu& g = *gpu_;
  if (!g.ok) return;
  auto& scratch = sc.instances;

  const bool meshes = anyBounds && g.EnsureMeshPrograms();

  // --- the shadow map ---
  bool shadows = light && light->shadows != Light::Shadows::None && meshes && light->shadowStrength > 0;
  Mat4 lightViewProj(1);
  float depthBias = 0, normalBias = 0, texel = 0;
  if (shadows) {
    Quat lr = light->transform().rotation();
    Mat4 lightView = glm::mat4_cast(glm::inverse(lr));
    Vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
      Vec3 p{i & 1 ? world.max.x : world.min.x, i & 2 ? world.max.y : world.min.y,
             i & 4 ? world.max.z : world.min.z};
      Vec3 q = Vec3(lightView * Vec4(p, 1));
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
    }
    // Across the light, only what the first camera can see within the
    // shadow distance needs shadow texels: a big floor must not spread them thin.
    if (!cameras.empty() && s.shadowDistance > 0) {
      Camera* cam = cameras.front();
      float farD = std::min(cam->farClipPlane, s.shadowDistance);
      Rect pr = cam->pixelRect();
      Vec2 clo(1e30f), chi(-1e30f);
      for (int i = 0; i < 8; ++i) {
        Vec3 sp{i & 1 ? pr.x + pr.w : pr.x, i & 2 ? pr.y + pr.h : pr.y, i & 4 ? farD : cam->nearClipPlane};
        Vec3 q = Vec3(lightView * Vec4(cam->ScreenToWorldPoint(sp), 1));
        clo = glm::min(clo, Vec2(q));
        chi = glm::max(chi, Vec2(q));
      }
      Vec2 nlo = glm::max(Vec2(lo), clo), nhi = glm::min(Vec2(hi), chi);
      if (nlo.x < nhi.x && nlo.y < nhi.y) {
        lo.x = nlo.x;
        lo.y = nlo.y;
        hi.x = nhi.x;
        hi.y = nhi.y;
      }
    }
    float pad = 0.02f * std::max(hi.x - lo.x, hi.y - lo.y) + 0.01f;
    lo -= Vec3(pad, pad, std::max(pad, light->shadowNearPlane));
    hi += Vec3(pad);
    Mat4 proj = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
    lightViewProj = proj * lightView;
    int size = std::clamp(s.shadowMapSize, 64, 8192);
    float texelWorld = std::max(hi.x - lo.x, hi.y - lo.y) / float(size);
    depthBias = light->shadowBias / std::max(1e-3f, hi.z - lo.z);
    normalBias = light->shadowNormalBias * texelWorld;
    texel = 1.f / float(size);

    GLint prevFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
    g.EnsureShadow(size);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    glUseProgram(g.depth);
    glUniformMatrix4fv(g.dLightViewProj, 1, GL_FALSE, &lightViewProj[0][0]);
    auto& casters = sc.casters;
    casters.clear();
    for (const Item& it : items)
      if (it.cast && !it.mat->transparent()) {
        // Outside the map across the light, a caster can darken nothing that is seen.
        Vec3 c = Vec3(lightView * Vec4(it.centre, 1));
        if (c.x + it.radius < lo.x || c.x - it.radius > hi.x || c.y + it.radius < lo.y ||
            c.y - it.radius > hi.y)
          continue;
        casters.push_back(it);
        casters.back().mesh = it.mesh->ForShadowSize(2 * it.radius / texelWorld);
      }
    std::sort(casters.begin(), casters.end(), [](const Item& a, const Item& b) {
      return a.mesh != b.mesh ? a.mesh < b.mesh : a.sub < b.sub;
    });
    stats.shadowCasters = int(casters.size());
    // Material differences do not matter for depth: batch by mesh alone.
    for (Item& it : casters) it.mat = Material::Default().get();
    int tris = 0;
    stats.shadowDrawCalls += DrawRuns(g, casters, false, scratch, tris);
    stats.shadowTriangles += tris;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, prevFbo);
  }

  // --- cameras ---
  auto& fx = sc.fx;
  auto& runs = sc.runs;
  for (Camera* cam : cameras) {
    Rect pr = cam->pixelRect();
    // The camera's rect is in screen units; the frame may be bigger (HiDPI).
    Vec2 scr = cam->screenSize();
    float sx = s.width / scr.x, sy = s.height / scr.y;
    GLint vx = GLint(pr.x * sx), vy = GLint(pr.y * sy);
    GLsizei vw = GLsizei(pr.w * sx), vh = GLsizei(pr.h * sy);
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    if (cam->clearFlags == Camera::ClearFlags::SolidColor) {
      Color b = cam->backgroundColor;
      glClearColor(b.r, b.g, b.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam->clearFlags == Camera::ClearFlags::Depth) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    float tanHalfFov = std::tan(std::clamp(cam->fieldOfView, 0.01f, 179.f) * kDeg2Rad * 0.5f);
    Mat4 view = cam->worldToCameraMatrix();
    Mat4 viewProj = cam->projectionMatrix() * view;
    Vec3 eye = cam->transform().position();
    Vec3 fwd = cam->transform().forward();

    auto& opaque = sc.opaque;
    auto& transparent = sc.transparent;
    opaque.clear();
    transparent.clear();
    Frustum frustum(viewProj);
    for (const Item& it : items) {
      if (!(cam->cullingMask & (1 << it.layer))) continue;
      if (!frustum.Sees(it.centre, it.radius)) {
        ++stats.culled;
        continue;
      }
      Item c = it;
      Vec3 centre = Vec3((*it.model)[3]);
      c.depth = glm::dot(centre - eye, fwd);
      if (it.mesh->lowDetail) {
        // The bounding sphere's diameter on screen, in frame pixels.
        float across = cam->orthographic
                           ? it.radius / std::max(1e-4f, cam->orthographicSize) * vh
                           : it.radius / (std::max(c.depth, 1e-3f) * tanHalfFov) * vh;
        c.mesh = it.mesh->ForSize(across);
      }
      (it.mat->transparent() ? transparent : opaque).push_back(c);
    }
    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
      if (a.mesh != b.mesh) return a.mesh < b.mesh;
      if (a.sub != b.sub) return a.sub < b.sub;
      Texture *ta = TexOf(a.mat), *tb = TexOf(b.mat);
      if (ta != tb) return ta < tb;
      if (a.mat->lit != b.mat->lit) return a.mat->lit < b.mat->lit;
      return a.mirrored < b.mirrored;
    });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (meshes) {
      glUseProgram(g.lit);
      glUniformMatrix4fv(g.u.viewProj, 1, GL_FALSE, &viewProj[0][0]);
      glUniformMatrix4fv(g.u.lightViewProj, 1, GL_FALSE, &lightViewProj[0][0]);
      glUniform1f(g.u.normalBias, normalBias);
      glUniform1i(g.u.tex, 0);
      glUniform1i(g.u.shadow, 1);
      Vec3 ld = light ? glm::normalize(light->direction()) : Vec3(0, -1, 0);
      Color lc = light ? light->color : Color{0, 0, 0, 1};
      float li = light ? light->intensity : 0;
      glUniform3f(g.u.lightDir, ld.x, ld.y, ld.z);
      glUniform3f(g.u.lightColor, lc.r * li, lc.g * li, lc.b * li);
      glUniform3f(g.u.ambient, ambient.r, ambient.g, ambient.b);
      glUniform1f(g.u.shadowStrength, shadows ? light->shadowStrength : 0.f);
      glUniform1i(g.u.shadowMode, shadows ? int(light->shadows) : 0);
      glUniform1f(g.u.depthBias, depthBias);
      glUniform1f(g.u.texel, texel);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, shadows ? g.shadowTex : 0);
      glActiveTexture(GL_TEXTURE0);

      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(GL_CW);
      int tris = 0;
      glDepthMask(GL_TRUE);
      stats.sceneDrawCalls += DrawRuns(g, opaque, true, scratch, tris);
      glDepthMask(GL_FALSE);
      stats.sceneDrawCalls += DrawRuns(g, transparent, true, scratch, tris);
      stats.triangles += tris;
    }
    glDepthMask(GL_FALSE);

    // --- lines, trails, particles ---
    fx.clear();
    runs.clear();
    auto addRun = [&](const AssetRef<Material>& m, Vec3 at, size_t before) {
      if (fx.size() == before) return;
      Material* mat = m.get();
      runs.push_back({TexOf(mat),
                      mat && mat->blend == Material::Blend::Additive ? Material::Blend::Additive
                                                                     : Material::Blend::Alpha,
                      glm::dot(at - eye, fwd), before, fx.size() - before});
    };
    for (LineRenderer* l : LineRenderer::All()) {
      if (l->runtime() != &rt || !l->isActiveAndEnabled() ||
          !(cam->cullingMask & (1 << l->gameObject()->layer())))
        continue;
      size_t before = fx.size();
      l->Build(eye, fx);
      addRun(l->material, l->transform().position(), before);
    }
    for (TrailRenderer* t : TrailRenderer::All()) {
      if (t->runtime() != &rt || !t->isActiveAndEnabled() ||
          !(cam->cullingMask & (1 << t->gameObject()->layer())))
        continue;
      size_t before = fx.size();
      t->Build(eye, fx);
      addRun(t->material, t->transform().position(), before);
    }
    for (ParticleSystem* p : ParticleSystem::All()) {
      if (p->runtime() != &rt || !p->isActiveAndEnabled() ||
          !(cam->cullingMask & (1 << p->gameObject()->layer())))
        continue;
      size_t before = fx.size();
      p->Build(eye, cam->transform().up(), fx);
      addRun(p->material, p->transform().position(), before);
      if (!p->material.get() && !runs.empty() && runs.back().first == before)
        runs.back().tex = ParticleSystem::DefaultTexture().get();
    }
    if (!runs.empty() && g.EnsureEffectProgram()) {
      std::stable_sort(runs.begin(), runs.end(),
                       [](const EffectRun& a, const EffectRun& b) { return a.depth > b.depth; });
      // Reorder the vertices by run so that neighbouring runs of one texture merge.
      auto& ordered = sc.ordered;
      auto& merged = sc.merged;
      ordered.clear();
      merged.clear();
      for (const EffectRun& r : runs) {
        size_t at = ordered.size();
        ordered.insert(ordered.end(), fx.begin() + r.first, fx.begin() + r.first + r.count);
        if (!merged.empty() && merged.back().tex == r.tex && merged.back().blend == r.blend)
          merged.back().count += r.count;
        else
          merged.push_back({r.tex, r.blend, r.depth, at, r.count});
      }
      glUseProgram(g.effect);
      glUniformMatrix4fv(g.eViewProj, 1, GL_FALSE, &viewProj[0][0]);
      glUniform1i(g.eTex, 0);
      glBindVertexArray(g.effectVao);
      glBindBuffer(GL_ARRAY_BUFFER, g.effectVbo);
      size_t bytes = ordered.size() * sizeof(EffectVertex);
      if (bytes > g.effectCap) g.effectCap = std::max(bytes, g.effectCap * 2);
      glBufferData(GL_ARRAY_BUFFER, g.effectCap, nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, ordered.data());
      glDisable(GL_CULL_FACE);
      for (const EffectRun& r : merged) {
        r.tex->Bind();
        SetBlend(r.blend);
        glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
        ++stats.sceneDrawCalls;
        stats.triangles += int(r.count / 3);
      }
      glBindVertexArray(0);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
  }
  glViewport(0, 0, s.width, s.height);
}

}  // namespace engine
