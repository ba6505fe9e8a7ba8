#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/log.h"
#include "engine/render/gl.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Built shapes emit triangles in whatever order is convenient; this turns
// each so that its winding agrees with its vertices' normals.
void Orient(Mesh& m) {
  // Needs a normal for each vertex and indices in range, as neither is checked here.
  for (auto& tris : m.subMeshes)
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      Vec3 a = m.positions[tris[i]], b = m.positions[tris[i + 1]], c = m.positions[tris[i + 2]];
      Vec3 face = glm::cross(b - a, c - a);
      Vec3 n = m.normals[tris[i]] + m.normals[tris[i + 1]] + m.normals[tris[i + 2]];
      // Swapping two corners negates the cross product, so the triangle ends up counter-clockwise
      // when seen from the side its normals point to.
      if (glm::dot(face, n) < 0) std::swap(tris[i + 1], tris[i + 2]);
    }
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
  m->name = name;
  Orient(*m);
  m->MarkChanged();
  return m;
}

// A (rows+1) x (cols+1) vertex grid: quads between neighbours.
void GridTriangles(std::vector<uint32_t>& out, uint32_t base, int rows, int cols) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // A row holds cols + 1 vertices, so that is the step to the row below. With base 0 and cols
      // 2, the cell at r 1, c 0 has corners 3, 4, 6 and 7 and gives triangles 3, 6, 4 and 4, 6, 7.
      uint32_t i0 = base + r * (cols + 1) + c, i1 = i0 + 1, i2 = i0 + cols + 1, i3 = i2 + 1;
      out.insert(out.end(), {i0, i2, i1, i1, i2, i3});
    }
}
}  // namespace

Mesh::~Mesh() { ReleaseGpu(); }

void Mesh::ReleaseGpu() {
  // Names from an earlier context are just forgotten: the same numbers may now belong to other
  // objects in the current one.
  if (generation_ == gl::Generation() && gl::ContextAlive()) {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
  }
  vao_ = vbo_ = ibo_ = 0;
}

void Mesh::SetTriangles(std::vector<uint32_t> tris, int subMesh) {
  if (subMesh < 0) return;
  // Skipped slots become empty sub-meshes: setting index 2 on an empty mesh creates 0 and 1 as
  // well.
  if (int(subMeshes.size()) <= subMesh) subMeshes.resize(subMesh + 1);
  subMeshes[subMesh] = std::move(tris);
  MarkChanged();
}

int Mesh::triangleCount() const {
  size_t n = 0;
  for (auto& s : subMeshes) n += s.size() / 3;
  return static_cast<int>(n);
}

// Sums the face normals at each vertex and then normalizes. The cross product's length is twice
// the triangle's area, so large faces weigh more than small ones.
void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0));
  for (auto& tris : subMeshes)
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      if (tris[i] >= positions.size() || tris[i + 1] >= positions.size() || tris[i + 2] >= positions.size())
        continue;
      Vec3 a = positions[tris[i]], b = positions[tris[i + 1]], c = positions[tris[i + 2]];
      Vec3 f = glm::cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) normals[tris[i + k]] += f;
    }
  for (auto& n : normals) {
    // Vertices that no triangle uses, or whose faces cancel out, have length 0 and get an up
    // normal instead of a division by zero.
    float l = glm::length(n);
    n = l > 0 ? n / l : Vec3(0, 1, 0);
  }
  MarkChanged();
}

// Rescans all positions for the bounds, so batch edits should call it once at the end. An empty
// mesh gets default bounds.
void Mesh::MarkChanged() {
  ++version_;
  if (positions.empty()) {
    bounds_ = {};
    return;
  }
  bounds_.min = bounds_.max = positions[0];
  for (const Vec3& p : positions) {
    bounds_.min = glm::min(bounds_.min, p);
    bounds_.max = glm::max(bounds_.max, p);
  }
}

bool Mesh::Bind() {
  if (!gl::ContextAlive()) return false;
  // After a context change the old names mean nothing, so they are zeroed without deleting and new
  // ones are made below.
  if (generation_ != gl::Generation()) vao_ = vbo_ = ibo_ = 0;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    generation_ = gl::Generation();
    // version_ is at least 1 once MarkChanged has run, so 0 here forces a full upload into the new
    // buffers.
    glVersion_ = 0;
  }
  // The vertex array records the index buffer and attribute setup made while it is bound, so it
  // must be bound before the upload. Later calls with no changes need only this line.
  glBindVertexArray(vao_);
  if (glVersion_ != version_) {
    // This calls MarkChanged and raises version_ again, which is why glVersion_ is only copied
    // from it after the upload.
    if (normals.size() != positions.size()) RecalculateNormals();
    std::vector<float> v;
    v.reserve(positions.size() * 8);
    for (size_t i = 0; i < positions.size(); ++i) {
      Vec2 uv = i < uvs.size() ? uvs[i] : Vec2(0);
      v.insert(v.end(), {positions[i].x, positions[i].y, positions[i].z, normals[i].x, normals[i].y,
                         normals[i].z, uv.x, uv.y});
    }
    std::vector<uint32_t> idx;
    subOffsets_.clear();
    for (auto& s : subMeshes) {
      subOffsets_.push_back(idx.size() * sizeof(uint32_t));
      // A bad index is redirected to vertex 0 rather than dropped, which keeps the index count
      // equal to what SubMeshRange reports.
      for (uint32_t i : s) idx.push_back(i < positions.size() ? i : 0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(float), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint32_t), idx.data(), GL_STATIC_DRAW);
    for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    // A vertex is 8 floats, or 32 bytes: position at byte 0, normal at 12 after three floats, and
    // uv at 24 after six.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, (void*)0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (void*)12);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, (void*)24);
    glVersion_ = version_;
  }
  return true;
}

void Mesh::SubMeshRange(int sub, size_t& offset, int& count) const {
  // A sub-mesh added since the last Bind has no offset yet and gets an empty range instead of a
  // read past the end.
  if (sub < 0 || sub >= int(subMeshes.size()) || sub >= int(subOffsets_.size())) {
    offset = 0;
    count = 0;
    return;
  }
  offset = subOffsets_[sub];
  // The offset is in bytes but the count is in indices, rounded down to whole triangles: 8 indices
  // give 6.
  count = static_cast<int>(subMeshes[sub].size() / 3 * 3);
}

// ---------------- built-in shapes ----------------

std::shared_ptr<Mesh> Mesh::Cube() {
  auto m = std::make_shared<Mesh>();
  m->subMeshes.resize(1);
  const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& nn : n) {
    // Two axes spanning the face.
    Vec3 u = std::abs(nn.y) > 0.5f ? Vec3(1, 0, 0) : glm::cross(Vec3(0, 1, 0), nn);
    // For the +X face, u is (0, 0, -1) and v is (0, 1, 0), so v points up on the sides. Crossing Y
    // with a top or bottom normal would give zero, hence the fixed X axis there.
    Vec3 v = glm::cross(nn, u);
    // Faces do not share corners: each adds four vertices of its own so that its normal stays
    // flat.
    uint32_t base = static_cast<uint32_t>(m->positions.size());
    const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& k : c) {
      m->positions.push_back(0.5f * (nn + u * k[0] + v * k[1]));
      m->normals.push_back(nn);
      m->uvs.push_back({(k[0] + 1) * 0.5f, 1 - (k[1] + 1) * 0.5f});
    }
    m->subMeshes[0].insert(m->subMeshes[0].end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return Finish(m, "cube");
}

namespace {
// A latitude-longitude sphere of radius r; with stretch > 0 the two
// hemispheres are pulled apart by that much each way (a capsule).
std::shared_ptr<Mesh> LatLong(int segments, float r, float stretch) {
  auto m = std::make_shared<Mesh>();
  m->subMeshes.resize(1);
  int rings = std::max(2, segments / 2);
  // An even count puts a ring exactly on the equator, where the capsule is split. For 14 segments,
  // 7 rings become 8 and ring 4 is the equator.
  if (stretch > 0 && rings % 2) ++rings;
  int cols = std::max(3, segments);
  // With a stretch, the equator ring is doubled so the cylinder part has its own edge.
  std::vector<std::pair<float, float>> lat;  // (angle from the top, y offset)
  for (int i = 0; i <= rings; ++i) {
    float a = kPi * i / rings;
    if (stretch > 0 && i == rings / 2) {
      lat.push_back({a, stretch});
      lat.push_back({a, -stretch});
    } else {
      lat.push_back({a, stretch > 0 ? (i < rings / 2 ? stretch : -stretch) : 0.f});
    }
  }
  for (auto [a, off] : lat)
    for (int c = 0; c <= cols; ++c) {
      // The last column repeats the first one's positions with u = 1, so the texture does not run
      // backwards across the seam.
      float b = 2 * kPi * c / cols;
      Vec3 n{std::sin(a) * std::sin(b), std::cos(a), std::sin(a) * std::cos(b)};
      m->positions.push_back(n * r + Vec3(0, off, 0));
      m->normals.push_back(n);
      m->uvs.push_back({float(c) / cols, a / kPi});
    }
  GridTriangles(m->subMeshes[0], 0, int(lat.size()) - 1, cols);
  // Drop the degenerate triangles at the poles.
  auto& t = m->subMeshes[0];
  std::vector<uint32_t> kept;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    Vec3 A = m->positions[t[i]], B = m->positions[t[i + 1]], C = m->positions[t[i + 2]];
    if (glm::length(glm::cross(B - A, C - A)) > 1e-9f) kept.insert(kept.end(), {t[i], t[i + 1], t[i + 2]});
  }
  t = std::move(kept);
  return m;
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Sphere(int segments) { return Finish(LatLong(segments, 0.5f, 0), "sphere"); }
// Radius and stretch add up to 1 each way, so the capsule is 2 units tall and 1 wide.
std::shared_ptr<Mesh> Mesh::Capsule(int segments) { return Finish(LatLong(segments, 0.5f, 0.5f), "capsule"); }

std::shared_ptr<Mesh> Mesh::Cylinder(int segments) {
  auto m = std::make_shared<Mesh>();
  m->subMeshes.resize(1);
  int cols = std::max(3, segments);
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c <= cols; ++c) {
      float b = 2 * kPi * c / cols;
      Vec3 n{std::sin(b), 0, std::cos(b)};
      m->positions.push_back(n * 0.5f + Vec3(0, row ? -1.f : 1.f, 0));
      m->normals.push_back(n);
      m->uvs.push_back({float(c) / cols, float(row)});
    }
  GridTriangles(m->subMeshes[0], 0, 1, cols);
  // The caps repeat the rim vertices with vertical normals, since sharing the side's vertices
  // would shade the edge as if it were round.
  for (float y : {1.f, -1.f}) {
    uint32_t centre = static_cast<uint32_t>(m->positions.size());
    m->positions.push_back({0, y, 0});
    m->normals.push_back({0, y, 0});
    m->uvs.push_back({0.5f, 0.5f});
    for (int c = 0; c <= cols; ++c) {
      float b = 2 * kPi * c / cols;
      m->positions.push_back({0.5f * std::sin(b), y, 0.5f * std::cos(b)});
      m->normals.push_back({0, y, 0});
      m->uvs.push_back({0.5f + 0.5f * std::sin(b), 0.5f + 0.5f * std::cos(b)});
    }
    // Both fans use the same order, which faces up, so the bottom one depends on Orient to flip
    // it.
    for (int c = 0; c < cols; ++c)
      m->subMeshes[0].insert(m->subMeshes[0].end(), {centre, centre + 1 + c, centre + 2 + c});
  }
  return Finish(m, "cylinder");
}

std::shared_ptr<Mesh> Mesh::Quad() {
  auto m = std::make_shared<Mesh>();
  m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  m->normals.assign(4, {0, 0, -1});
  m->uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // This order faces +Z while the normals say -Z, so Finish turns both triangles round.
  m->subMeshes = {{0, 1, 2, 0, 2, 3}};
  return Finish(m, "quad");
}

std::shared_ptr<Mesh> Mesh::Plane(int divisions) {
  auto m = std::make_shared<Mesh>();
  m->subMeshes.resize(1);
  int n = std::max(1, divisions);
  for (int r = 0; r <= n; ++r)
    for (int c = 0; c <= n; ++c) {
      float u = float(c) / n, v = float(r) / n;
      // The plane is 10 by 10 units around the origin whatever the number of divisions.
      m->positions.push_back({(u - 0.5f) * 10, 0, (v - 0.5f) * 10});
      m->normals.push_back({0, 1, 0});
      m->uvs.push_back({u, 1 - v});
    }
  GridTriangles(m->subMeshes[0], 0, n, n);
  return Finish(m, "plane");
}

std::shared_ptr<Mesh> Mesh::RoundedBox(Vec3 size, float radius, int segments) {
  auto m = std::make_shared<Mesh>();
  m->subMeshes.resize(1);
  // The small minimum keeps the uv divisions below away from zero when a side of size is 0.
  Vec3 half = glm::max(size * 0.5f, Vec3(1e-4f));
  // A radius above the shortest half side would turn the inner box inside out.
  float r = std::clamp(radius, 0.f, std::min({half.x, half.y, half.z}));
  Vec3 inner = half - Vec3(r);
  int seg = std::max(1, segments);
  // Grid lines along an axis: dense in the rounded bands, none wasted on the flat middle.
  auto coords = [&](float h, float in) {
    std::vector<float> out;
    // Runs from -h to -in, and the next loop from in to h, with steps that follow the arc. With h
    // 0.5, in 0.35 and seg 1 the lines are -0.5, -0.35, 0.35 and 0.5.
    for (int i = 0; i <= seg; ++i) out.push_back(-in - (h - in) * std::cos(i * kPi / (2 * seg)));
    for (int i = 0; i <= seg; ++i) out.push_back(in + (h - in) * std::sin(i * kPi / (2 * seg)));
    return out;
  };
  const Vec3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& nn : faces) {
    int ax = std::abs(nn.x) > 0.5f ? 0 : (std::abs(nn.y) > 0.5f ? 1 : 2);
    int au = (ax + 1) % 3, av = (ax + 2) % 3;
    auto cu = coords(half[au], inner[au]), cv = coords(half[av], inner[av]);
    uint32_t base = static_cast<uint32_t>(m->positions.size());
    for (size_t j = 0; j < cv.size(); ++j)
      for (size_t i = 0; i < cu.size(); ++i) {
        Vec3 p;
        p[ax] = nn[ax] * half[ax];
        p[au] = cu[i];
        p[av] = cv[j];
        // Takes the nearest point of the inner box and moves out from it by r, which leaves the
        // flats in place and rounds edges and corners. With inner 0.35 and r 0.15, the edge point
        // (0.5, 0.5, 0) has q (0.35, 0.35, 0) and lands near (0.456, 0.456, 0).
        Vec3 q = glm::clamp(p, -inner, inner);
        Vec3 d = p - q;
        // With a radius of 0 there is no direction to normalize, so the face normal is used and
        // the box stays sharp.
        Vec3 n = glm::length(d) > 1e-6f ? glm::normalize(d) : nn;
        m->positions.push_back(q + n * r);
        m->normals.push_back(n);
        m->uvs.push_back({(cu[i] / half[au] + 1) * 0.5f, 1 - (cv[j] / half[av] + 1) * 0.5f});
      }
    GridTriangles(m->subMeshes[0], base, int(cv.size()) - 1, int(cu.size()) - 1);
  }
  // Zero-area triangles where bands meet a zero radius would only cost time.
  auto& t = m->subMeshes[0];
  std::vector<uint32_t> kept;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    Vec3 A = m->positions[t[i]], B = m->positions[t[i + 1]], C = m->positions[t[i + 2]];
    if (glm::length(glm::cross(B - A, C - A)) > 1e-10f) kept.insert(kept.end(), {t[i], t[i + 1], t[i + 2]});
  }
  t = std::move(kept);
  return Finish(m, "roundedbox");
}

std::shared_ptr<Mesh> Mesh::Torus(float radius, float tube, int segments, int sides) {
  auto m = std::make_shared<Mesh>();
  m->subMeshes.resize(1);
  int cols = std::max(3, segments), rows = std::max(3, sides);
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      float a = 2 * kPi * c / cols, b = 2 * kPi * r / rows;
      Vec3 ring{std::sin(a), 0, std::cos(a)};
      Vec3 n = ring * std::cos(b) + Vec3(0, std::sin(b), 0);
      // b starts at the outer edge: radius 0.5 and tube 0.15 give 0.65 there and 0.35 half a turn
      // later, on the inside.
      m->positions.push_back(ring * radius + n * tube);
      m->normals.push_back(n);
      m->uvs.push_back({float(c) / cols, float(r) / rows});
    }
  GridTriangles(m->subMeshes[0], 0, rows, cols);
  return Finish(m, "torus");
}

std::shared_ptr<Mesh> Mesh::Builtin(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<Mesh> m;
  if (name == "cube")
    m = Cube();
  else if (name == "sphere")
    m = Sphere();
  else if (name == "capsule")
    m = Capsule();
  else if (name == "cylinder")
    m = Cylinder();
  else if (name == "quad")
    m = Quad();
  else if (name == "plane")
    m = Plane();
  else if (name == "roundedbox")
    m = RoundedBox();
  else if (name == "torus")
    m = Torus();
  // Coarse twins for small on-screen sizes: a board of pieces a few dozen
  // pixels wide needs a fraction of the triangles.
  if (m) {
    if (name == "sphere") m->lowDetail = Sphere(12);
    else if (name == "capsule") m->lowDetail = Capsule(12);
    else if (name == "cylinder") m->lowDetail = Cylinder(12);
    else if (name == "roundedbox") m->lowDetail = RoundedBox({1, 1, 1}, 0.15f, 1);
    else if (name == "torus") m->lowDetail = Torus(0.5f, 0.15f, 16, 8);
    // The coarse box cuts each rounded edge with one flat face, a twentieth of
    // the box off its outline at most; a shadow 128 texels across loses three
    // texels at the corners under the filter's blur. Round shapes keep 64:
    // their whole outline would show the facets.
    if (name == "roundedbox") m->shadowLowDetailTexels = 128;
    if (m->lowDetail) m->lowDetail->name = name + " (low detail)";
    cache[name] = m;
  }
  return m;
}

}  // namespace engine
