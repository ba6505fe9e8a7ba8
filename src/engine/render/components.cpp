/*
 * Turns the reflected component fields into what drawing and picking need: camera matrices,
 * conversions between screen and world, materials per sub-mesh and world bounds. The camera
 * methods build on screenSize and pixelRect, so the viewport and its aspect ratio carry through to
 * the projection and the point conversions. MeshRenderer keeps three parallel arrays (material,
 * ownership flag, asset key) that its setters hold at equal length. Materials are shared until
 * material() or materials() clones them into copies owned by the renderer.
 */
#include "engine/render/components.h"

#include <cmath>

#include "engine/runtime.h"

namespace engine {

// The strings are the field names templates use, so renaming one breaks the templates that set it.
ENGINE_REGISTER(Camera, "Camera") {
  t.Field("orthographic", &Camera::orthographic)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("rect", &Camera::rect)
      .Field("cullingMask", &Camera::cullingMask);
}

ENGINE_REGISTER(Light, "Light") {
  t.Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("shadowBias", &Light::shadowBias)
      .Field("shadowNormalBias", &Light::shadowNormalBias)
      .Field("shadowNearPlane", &Light::shadowNearPlane);
}

ENGINE_REGISTER(RenderSettings, "RenderSettings") { t.Field("ambientLight", &RenderSettings::ambientLight); }

ENGINE_REGISTER(MeshFilter, "MeshFilter") {
  t.Property("mesh", &MeshFilter::meshRef, &MeshFilter::SetMeshRef);
}

// Setting color clones the first material through material(). Setting sharedMaterial or
// sharedMaterials afterwards replaces that copy, and the colour with it.
ENGINE_REGISTER(MeshRenderer, "MeshRenderer") {
  t.Field("castShadows", &MeshRenderer::castShadows)
      .Field("receiveShadows", &MeshRenderer::receiveShadows)
      .Property("sharedMaterial", &MeshRenderer::sharedMaterialRef, &MeshRenderer::SetSharedMaterialRef)
      .Property("sharedMaterials", &MeshRenderer::sharedMaterialRefs, &MeshRenderer::SetSharedMaterialRefs)
      .Property("color", &MeshRenderer::color, &MeshRenderer::SetColor);
}

// ---------------- Camera ----------------

Camera* Camera::main() {
  Camera* first = nullptr;
  Runtime* rt = Runtime::Current();
  for (Camera* c : All()) {
    // The camera list is static and so shared between runtimes; when one is current, cameras of
    // the others are skipped. The untagged fallback is the first match in the order they were
    // enabled.
    if (!c->isActiveAndEnabled() || (rt && c->runtime() != rt)) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Vec2 Camera::screenSize() const {
  Runtime* rt = runtime();
  Vec2 s = rt ? rt->input.screenSize : Vec2(450, 800);
  // At least one unit each way, so a window of size zero can't cause a division by zero in the
  // aspect ratio or the point conversions.
  return {std::max(1.f, s.x), std::max(1.f, s.y)};
}

Rect Camera::pixelRect() const {
  Vec2 s = screenSize();
  // In rect, z and w hold the width and height. On a 450 x 800 screen {0.5, 0, 0.5, 1} gives x
  // 225, width 225 and height 800.
  return {rect.x * s.x, rect.y * s.y, std::max(1.f, rect.z * s.x), std::max(1.f, rect.w * s.y)};
}

float Camera::aspect() const {
  Rect r = pixelRect();
  return r.w / r.h;
}

Mat4 Camera::projectionMatrix() const {
  // The projection divides by the distance between the planes, and perspective also needs a near
  // plane above zero, so bad field values are pulled into range here.
  float n = std::max(1e-4f, nearClipPlane), f = std::max(n + 1e-3f, farClipPlane);
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    // Left-handed with depth from -1 to 1: +z points forward, which matches the positive depth in
    // the point conversions.
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  return glm::perspectiveLH_NO(std::clamp(fieldOfView, 0.01f, 179.f) * kDeg2Rad, aspect(), n, f);
}

Mat4 Camera::worldToCameraMatrix() const {
  // Scale is not part of a view: only position and rotation count.
  Mat4 m = glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(m);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  Rect r = pixelRect();
  // Viewport pixels become -1..1 with 0 in the middle; WorldToScreenPoint does the reverse.
  float nx = (screen.x - r.x) / r.w * 2 - 1, ny = (screen.y - r.y) / r.h * 2 - 1;
  float d = screen.z;
  Vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, d};
  } else {
    // t is half the view's height at depth 1. With a 60 degree field of view it is about 0.577, so
    // at depth 10 the top edge is 5.77 units above the centre.
    float t = std::tan(std::clamp(fieldOfView, 0.01f, 179.f) * kDeg2Rad * 0.5f);
    local = {nx * t * aspect() * d, ny * t * d, d};
  }
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
  Rect r = pixelRect();
  float nx, ny;
  if (orthographic) {
    nx = local.x / (orthographicSize * aspect());
    ny = local.y / orthographicSize;
  } else {
    float t = std::tan(std::clamp(fieldOfView, 0.01f, 179.f) * kDeg2Rad * 0.5f);
    // Keeps a point level with the camera from dividing by zero. Points behind keep their negative
    // z, which mirrors x and y, so callers must check the returned z before using the position.
    float z = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
    nx = local.x / (t * aspect() * z);
    ny = local.y / (t * z);
  }
  return {r.x + (nx + 1) * 0.5f * r.w, r.y + (ny + 1) * 0.5f * r.h, local.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  Ray ray;
  ray.origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  // Orthographic rays are parallel, so they share the camera's forward; perspective rays spread
  // out from the camera position.
  if (orthographic)
    ray.direction = transform().forward();
  else
    ray.direction = glm::normalize(ray.origin - transform().position());
  return ray;
}

// ---------------- MeshFilter / MeshRenderer ----------------

AssetRef<Mesh> MeshFilter::meshRef() const {
  AssetRef<Mesh> r;
  r.asset = mesh;
  if (mesh) r.key = mesh->name;
  return r;
}

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() const {
  // Only an empty list falls back to the default. A null first slot is returned as null, which is
  // why color() tests the result.
  return materials_.empty() ? Material::Default() : materials_[0];
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) {
    materials_.resize(1);
    own_.resize(1);
    keys_.resize(1);
  }
  materials_[0] = std::move(m);
  // The new material may be in use elsewhere. If the flag stayed true, material() would hand it
  // out for editing without a copy. The key is cleared because it named the old material.
  own_[0] = false;
  keys_[0].clear();
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms) {
  materials_ = std::move(ms);
  own_.assign(materials_.size(), false);
  keys_.assign(materials_.size(), {});
}

Material* MeshRenderer::material() {
  // Creates a slot to own when the list is empty. The clone below then takes the edits, so the
  // default material itself is not changed.
  if (materials_.empty()) SetSharedMaterial(Material::Default());
  if (!own_[0]) {
    materials_[0] = (materials_[0] ? materials_[0] : Material::Default())->Clone();
    own_[0] = true;
  }
  return materials_[0].get();
}

std::vector<Material*> MeshRenderer::materials() {
  if (materials_.empty()) SetSharedMaterial(Material::Default());
  std::vector<Material*> out;
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (!own_[i]) {
      // A null slot is filled with a clone of the default, so the returned list has no gaps and
      // follows sub-mesh order.
      materials_[i] = (materials_[i] ? materials_[i] : Material::Default())->Clone();
      own_[i] = true;
    }
    out.push_back(materials_[i].get());
  }
  return out;
}

Material* MeshRenderer::MaterialFor(int subMesh) const {
  if (materials_.empty()) return Material::Default().get();
  // Clamps at both ends: with two materials, sub-mesh 5 uses slot 1 and -1 uses slot 0.
  size_t i = std::min<size_t>(std::max(0, subMesh), materials_.size() - 1);
  return materials_[i] ? materials_[i].get() : Material::Default().get();
}

Color MeshRenderer::color() const { return sharedMaterial() ? sharedMaterial()->color : Color{}; }

AssetRef<Material> MeshRenderer::sharedMaterialRef() const {
  AssetRef<Material> r;
  if (!materials_.empty()) {
    r.asset = materials_[0];
    // Cloning leaves the key alone, so after material() it still names the asset the copy came
    // from.
    r.key = keys_[0];
  }
  return r;
}

void MeshRenderer::SetSharedMaterialRef(const AssetRef<Material>& r) {
  SetSharedMaterial(r.asset);
  // Has to follow SetSharedMaterial, which clears the key.
  keys_[0] = r.key;
}

std::vector<AssetRef<Material>> MeshRenderer::sharedMaterialRefs() const {
  std::vector<AssetRef<Material>> out;
  for (size_t i = 0; i < materials_.size(); ++i) out.push_back({keys_[i], materials_[i]});
  return out;
}

void MeshRenderer::SetSharedMaterialRefs(const std::vector<AssetRef<Material>>& r) {
  std::vector<std::shared_ptr<Material>> ms;
  for (auto& a : r) ms.push_back(a.asset);
  SetSharedMaterials(std::move(ms));
  // Filled in last, because SetSharedMaterials resets the keys to empty strings.
  for (size_t i = 0; i < r.size(); ++i) keys_[i] = r[i].key;
}

Bounds MeshRenderer::worldBounds() const {
  auto* f = GetComponent<MeshFilter>();
  if (!f || !f->mesh) return {};
  const Bounds& b = f->mesh->bounds();
  const Mat4& m = transform().localToWorld();
  Bounds out;
  // The bits of i choose min or max per axis: i = 5 takes max x, min y, max z. The first corner
  // seeds the box and the others widen it. Under rotation the result still contains the mesh but
  // may be larger than a tight fit.
  for (int i = 0; i < 8; ++i) {
    Vec3 p{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
    Vec3 w = Vec3(m * Vec4(p, 1));
    if (i == 0) out.min = out.max = w;
    out.min = glm::min(out.min, w);
    out.max = glm::max(out.max, w);
  }
  return out;
}

}  // namespace engine
