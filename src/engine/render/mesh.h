#pragma once
// Meshes: positions, normals, texture coordinates and sub-meshes of
// triangles (one material each), kept on the CPU and uploaded when first
// drawn or after a change. Triangles wind clockwise seen from their front,
// as the world is left-handed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/reflect.h"

namespace engine {

struct Bounds {
  Vec3 min{0, 0, 0}, max{0, 0, 0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;                     // one per position, or empty (then computed)
  std::vector<Vec2> uvs;                         // one per position, or empty
  std::vector<std::vector<uint32_t>> subMeshes;  // triangles, three indices each

  // A coarser version drawn instead when the mesh covers fewer than
  // lowDetailPixels across on screen (or in the shadow map). It needs the
  // same sub-meshes. The round built-ins come with one.
  std::shared_ptr<Mesh> lowDetail;
  float lowDetailPixels = 64;
  // The same for the shadow map, in texels: a shape whose coarse twin
  // differs only at its rounded edges casts from it up to a larger size.
  float shadowLowDetailTexels = 64;
  // The mesh to draw at a size of `pixels` across.
  Mesh* ForSize(float pixels) { return Pick(pixels < lowDetailPixels); }
  // The mesh to draw into a shadow map at a size of `texels` across.
  Mesh* ForShadowSize(float texels) { return Pick(texels < shadowLowDetailTexels); }

  int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
  void SetTriangles(std::vector<uint32_t> tris, int subMesh = 0);
  // Smooth normals from the triangles (shared vertices average their faces).
  void RecalculateNormals();
  // Call after editing the arrays: recomputes the bounds and re-uploads.
  void MarkChanged();
  const Bounds& bounds() const { return bounds_; }
  uint64_t version() const { return version_; }
  int triangleCount() const;

  // --- built-in shapes (unit sized, centred on the origin unless said) ---
  static std::shared_ptr<Mesh> Cube();                       // 1x1x1
  static std::shared_ptr<Mesh> Sphere(int segments = 24);    // diameter 1
  static std::shared_ptr<Mesh> Capsule(int segments = 24);   // height 2, diameter 1, along y
  static std::shared_ptr<Mesh> Cylinder(int segments = 24);  // height 2, diameter 1, along y
  static std::shared_ptr<Mesh> Quad();                       // 1x1 in x-y, facing -z
  static std::shared_ptr<Mesh> Plane(int divisions = 10);    // 10x10 in x-z, facing +y
  static std::shared_ptr<Mesh> RoundedBox(Vec3 size = {1, 1, 1}, float radius = 0.15f, int segments = 3);
  static std::shared_ptr<Mesh> Torus(float radius = 0.5f, float tube = 0.15f, int segments = 32,
                                     int sides = 12);
  // "cube", "sphere", "capsule", "cylinder", "quad", "plane", "roundedbox",
  // "torus" (shared instances); null for another name.
  static std::shared_ptr<Mesh> Builtin(const std::string& name);

  // --- GPU (used by the renderer) ---
  // Binds the vertex array (uploading when needed); false without GL.
  bool Bind();
  // Byte offset of a sub-mesh's first index and its index count.
  void SubMeshRange(int sub, size_t& offset, int& count) const;

 private:
  Mesh* Pick(bool coarse) {
    return coarse && lowDetail && lowDetail->subMeshCount() == subMeshCount() ? lowDetail.get() : this;
  }
  void ReleaseGpu();
  Bounds bounds_;
  uint64_t version_ = 1;
  uint64_t glVersion_ = 0;
  unsigned generation_ = 0;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  std::vector<size_t> subOffsets_;
};

template <>
struct AssetTraits<Mesh> {
  static const char* Name() { return "mesh"; }
};

}  // namespace engine
