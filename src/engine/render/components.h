#pragma once
// The scene side of rendering: cameras, the directional light, the scene's
// ambient light, and mesh renderers. All reflected, so templates build them:
//
//   {"type": "Camera", "fields": {"fieldOfView": 40, "backgroundColor": "#87CEEB"}}
//   {"type": "MeshFilter", "fields": {"mesh": "sphere"}}
//   {"type": "MeshRenderer", "fields": {"sharedMaterial": "materials/red.json"}}
//   {"type": "MeshRenderer", "fields": {"color": "#FF0000"}}   (an instance copy)
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Components that register themselves while enabled, so the renderer finds
// them without walking the scene tree every frame.
template <class T>
class Registered {
 public:
  static const std::vector<T*>& All() { return list(); }

 protected:
  void Register(T* self) {
    auto& l = list();
    if (std::find(l.begin(), l.end(), self) == l.end()) l.push_back(self);
  }
  void Unregister(T* self) {
    auto& l = list();
    l.erase(std::remove(l.begin(), l.end(), self), l.end());
  }

 private:
  static std::vector<T*>& list() {
    static std::vector<T*> l;
    return l;
  }
};

class Camera : public Component, public Registered<Camera> {
  ENGINE_TYPE(Camera)
 public:
  enum class ClearFlags { SolidColor = 0, Depth = 1, Nothing = 2 };

  bool orthographic = false;
  float fieldOfView = 60;      // vertical, degrees
  float orthographicSize = 5;  // half the view's height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  ClearFlags clearFlags = ClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  float depth = 0;        // lower draws first
  Vec4 rect{0, 0, 1, 1};  // viewport: x, y, w, h as fractions of the screen
  int cullingMask = -1;   // layers drawn

  // The first enabled camera tagged "MainCamera", else the first enabled one.
  static Camera* main();

  // The screen this camera draws on: the runtime's screen size (window pixels).
  Vec2 screenSize() const;
  Rect pixelRect() const;
  float aspect() const;
  Mat4 projectionMatrix() const;
  Mat4 worldToCameraMatrix() const;

  // Screen point (pixels, bottom-left origin) at `depth` world units in
  // front of the camera → world point (screen.z is that depth).
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // World point → screen pixels; z is the depth in front of the camera
  // (negative behind it).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // The ray from the camera through a screen point, starting on the near plane.
  Ray ScreenPointToRay(Vec2 screen) const;

  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(this); }
  ~Camera() override { Unregister(this); }
};

// The scene's directional light (the first enabled one is used).
class Light : public Component, public Registered<Light> {
  ENGINE_TYPE(Light)
 public:
  enum class Shadows { None = 0, Hard = 1, Soft = 2 };

  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1;
  Shadows shadows = Shadows::Soft;  // Soft filters the shadow edge (PCF)
  float shadowStrength = 0.8f;      // 0: no darkening, 1: only ambient in shadow
  float shadowBias = 0.05f;         // world units along the light
  float shadowNormalBias = 0.4f;    // shadow-map texels along the surface normal
  float shadowNearPlane = 0.2f;

  // The way the light travels (the object's forward).
  Vec3 direction() const { return transform().forward(); }

  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(this); }
  ~Light() override { Unregister(this); }
};

// Scene-wide render settings; an enabled one overrides the renderer's defaults.
class RenderSettings : public Component, public Registered<RenderSettings> {
  ENGINE_TYPE(RenderSettings)
 public:
  Color ambientLight{0.35f, 0.37f, 0.42f, 1};
  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(this); }
  ~RenderSettings() override { Unregister(this); }
};

class MeshFilter : public Component {
  ENGINE_TYPE(MeshFilter)
 public:
  std::shared_ptr<Mesh> mesh;
  AssetRef<Mesh> meshRef() const;
  void SetMeshRef(const AssetRef<Mesh>& r) { mesh = r.asset; }
};

class MeshRenderer : public Component, public Registered<MeshRenderer> {
  ENGINE_TYPE(MeshRenderer)
 public:
  bool castShadows = true;
  bool receiveShadows = true;

  // The first material as this renderer's own copy: the first call copies
  // the shared one, so changing it changes no other renderer.
  Material* material();
  // Every sub-mesh's material, each made this renderer's own.
  std::vector<Material*> materials();
  // The material as shared (no copy is made). After material() it is the copy.
  const std::shared_ptr<Material>& sharedMaterial() const;
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms);
  // Material of sub-mesh i: the last one repeats when there are fewer.
  Material* MaterialFor(int subMesh) const;

  // Template conveniences: a colour (sets the own copy) and material keys.
  Color color() const;
  void SetColor(Color c) { material()->color = c; }
  AssetRef<Material> sharedMaterialRef() const;
  void SetSharedMaterialRef(const AssetRef<Material>& r);
  std::vector<AssetRef<Material>> sharedMaterialRefs() const;
  void SetSharedMaterialRefs(const std::vector<AssetRef<Material>>& r);

  // World-space bounds of the mesh (empty without a mesh filter).
  Bounds worldBounds() const;

  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(this); }
  ~MeshRenderer() override { Unregister(this); }

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> own_;  // materials_[i] is this renderer's copy
  std::vector<std::string> keys_;
};

}  // namespace engine
