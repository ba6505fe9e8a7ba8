// The house's pieces, built in code: doors, windows, bushes, blocks, wall
// fittings, the roof and the ground. Each shape is made once per size and
// shared; its parts are sub-meshes with bright shared materials, so a house
// stays a few instanced draws.
#include <cmath>
#include <map>

#include "engine/log.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "housepaint/hp_game.h"

namespace housepaint {

using engine::Vec3;

namespace {

constexpr float kPi = 3.14159265f;

// Builds in wall space: x right, y up, -z out of the wall towards the viewer.
struct Builder {
  std::shared_ptr<engine::Mesh> m = std::make_shared<engine::Mesh>();
  // Fittings are drawn under a node turned so that their depth is local y
  // (the axis their pop-out scales): (x, y, z) -> (x, -z, y).
  bool depthOnY = false;

  Vec3 Map(Vec3 p) const { return depthOnY ? Vec3{p.x, -p.z, p.y} : p; }

  void Quad(int sub, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    if (static_cast<int>(m->subMeshes.size()) <= sub) m->subMeshes.resize(static_cast<size_t>(sub) + 1);
    a = Map(a), b = Map(b), c = Map(c), d = Map(d), n = Map(n);
    const uint32_t base = static_cast<uint32_t>(m->positions.size());
    for (Vec3 p : {a, b, c, d}) {
      m->positions.push_back(p);
      m->normals.push_back(n);
    }
    // Clockwise seen from the front.
    const bool flip = glm::dot(glm::cross(b - a, c - a), n) > 0;
    auto& t = m->subMeshes[static_cast<size_t>(sub)];
    if (flip)
      t.insert(t.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    else
      t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }

  void Box(int sub, Vec3 c, Vec3 s) {
    const Vec3 h = s * 0.5f;
    const Vec3 lo = c - h, hi = c + h;
    Quad(sub, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1});
    Quad(sub, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
    Quad(sub, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {-1, 0, 0});
    Quad(sub, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
    Quad(sub, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0});
    Quad(sub, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
  }

  // A low sphere (bushes, knobs), flat-shaded per quad.
  void Ball(int sub, Vec3 c, Vec3 r, int seg = 8) {
    auto at = [&](int i, int j) {
      float th = kPi * i / (seg / 2), ph = 2 * kPi * j / seg;
      Vec3 u{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
      return std::pair{c + u * r, u};
    };
    for (int i = 0; i < seg / 2; ++i)
      for (int j = 0; j < seg; ++j) {
        auto [a, na] = at(i, j);
        auto [b, nb] = at(i + 1, j);
        auto [cc, nc] = at(i + 1, j + 1);
        auto [d, nd] = at(i, j + 1);
        Vec3 n = glm::normalize(na + nb + nc + nd);
        Quad(sub, a, b, cc, d, n);
      }
  }

  std::shared_ptr<engine::Mesh> Done(const std::string& name) {
    m->name = name;
    m->MarkChanged();
    return m;
  }
};

std::shared_ptr<engine::Material> Mat(const std::string& hex) {
  static std::map<std::string, std::shared_ptr<engine::Material>> cache;
  auto& m = cache[hex];
  if (!m) {
    m = std::make_shared<engine::Material>();
    m->name = "hp_" + hex;
    unsigned v = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
    m->color = {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, 1};
  }
  return m;
}

struct Made {
  std::shared_ptr<engine::Mesh> mesh;
  std::vector<std::string> colours;  // one per sub-mesh
};

bool Starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

const char* Pick(const std::vector<const char*>& v, int seed) { return v[static_cast<size_t>(seed) % v.size()]; }

Made Door(int w, int h, int seed, int variant) {
  Builder b;
  const float W = w - 0.12f, H = h - 0.04f;
  const float y0 = -h * 0.5f + H * 0.5f;
  b.Box(0, {0, y0, -0.06f}, {W, H, 0.12f});                         // frame
  b.Box(1, {0, y0 - 0.02f, -0.13f}, {W - 0.3f, H - 0.25f, 0.04f});  // leaf
  const int panels = 2 + variant % 2;
  for (int i = 0; i < panels; ++i) {
    float ph = (H - 0.7f) / panels;
    b.Box(2, {0, y0 - H * 0.5f + 0.35f + ph * (i + 0.5f), -0.16f}, {W - 0.7f, ph - 0.2f, 0.03f});
  }
  b.Box(3, {W * 0.3f, y0 - 0.1f, -0.2f}, {0.12f, 0.12f, 0.08f});  // knob
  b.Box(0, {0, y0 + H * 0.5f + 0.02f, -0.1f}, {W + 0.2f, 0.1f, 0.2f});  // lintel
  static const std::vector<const char*> leaf = {"E2574C", "3C8DDE", "F2A33A", "5DB85C", "8E5BD6"};
  return {b.Done("hp_door"), {"FFFFFF", Pick(leaf, variant + seed), "FFF4E0", "FFD24A"}};
}

Made Window(int w, int h, int seed) {
  Builder b;
  const float W = w - 0.2f, H = h - 0.2f;
  b.Box(0, {0, 0, -0.05f}, {W, H, 0.1f});                   // frame
  b.Box(1, {0, 0, -0.11f}, {W - 0.16f, H - 0.16f, 0.02f});  // glass
  b.Box(0, {0, 0, -0.13f}, {0.07f, H - 0.16f, 0.04f});      // mullions
  b.Box(0, {0, 0, -0.13f}, {W - 0.16f, 0.07f, 0.04f});
  b.Box(2, {0, -H * 0.5f - 0.05f, -0.12f}, {W + 0.16f, 0.08f, 0.24f});  // sill
  if (w == 1 && h == 1) {
    b.Box(3, {-W * 0.5f - 0.06f, 0, -0.07f}, {0.1f, H, 0.06f});  // shutters
    b.Box(3, {W * 0.5f + 0.06f, 0, -0.07f}, {0.1f, H, 0.06f});
  }
  static const std::vector<const char*> sill = {"F29E4C", "4FA3E0", "E5667A", "6CC070"};
  return {b.Done("hp_window"), {"FFFFFF", "9FD8F6", Pick(sill, seed), Pick(sill, seed + 1)}};
}

Made Bush(int w, int seed) {
  Builder b;
  for (int i = 0; i < w; ++i) {
    float x = -w * 0.5f + 0.5f + i;
    b.Ball(0, {x, -0.18f, -0.3f}, {0.48f, 0.36f, 0.3f});
    b.Ball(1, {x - 0.15f, 0.05f, -0.33f}, {0.28f, 0.26f, 0.22f});
    b.Ball(1, {x + 0.2f, -0.02f, -0.4f}, {0.22f, 0.2f, 0.18f});
  }
  static const std::vector<const char*> flowers = {"FF7BA9", "FFD84A", "FFFFFF"};
  return {b.Done("hp_bush"), {"4CB04F", seed % 3 == 0 ? Pick(flowers, seed) : "7ED957"}};
}

Made Block(const std::string& piece, int seed) {
  Builder b;
  unsigned h = 0;
  for (char c : piece) h = h * 31u + static_cast<unsigned char>(c);
  const int n = static_cast<int>(h % 997u);
  const int style = n % 4;
  b.Box(0, {0, 0, -0.04f}, {0.98f, 0.98f, 0.08f});
  if (style == 0) {  // bricks
    for (int r = 0; r < 3; ++r) {
      float y = -0.33f + r * 0.33f, off = r % 2 ? 0.22f : 0;
      for (int k = -1; k <= 1; ++k)
        if (std::abs(k * 0.44f + off) < 0.5f)
          b.Box(1, {k * 0.44f + off, y, -0.1f}, {0.38f, 0.26f, 0.05f});
    }
  } else if (style == 1) {  // planks
    for (int k = 0; k < 3; ++k) b.Box(1, {-0.32f + k * 0.32f, 0, -0.1f}, {0.27f, 0.92f, 0.05f});
  } else if (style == 2) {  // stone tile with a dot
    b.Box(1, {0, 0, -0.1f}, {0.8f, 0.8f, 0.05f});
    b.Ball(1, {0, 0, -0.14f}, {0.14f, 0.14f, 0.05f}, 6);
  } else {  // diamond
    b.Box(1, {0, 0, -0.1f}, {0.52f, 0.52f, 0.05f});
  }
  static const std::vector<const char*> back = {"F6C6A0", "B8E0F6", "FFE08A", "C9E7B8", "F7B7C9", "D9C6F2"};
  static const std::vector<const char*> face = {"E07A52", "4FA3E0", "F2B632", "6CBF5A", "E5667A", "9B7BD6"};
  return {b.Done("hp_block_" + std::to_string(style)), {Pick(back, n + seed), Pick(face, n + seed)}};
}

Made Fitting(const std::string& piece) {
  Builder b;
  b.depthOnY = true;
  if (Starts(piece, "pf_LetterBox")) {
    b.Box(0, {0, 0, -0.2f}, {0.6f, 0.5f, 0.4f});
    b.Box(1, {0, 0.1f, -0.41f}, {0.36f, 0.06f, 0.03f});
    b.Box(0, {0, 0.28f, -0.2f}, {0.66f, 0.06f, 0.44f});
    return {b.Done("hp_letterbox"), {piece == "pf_LetterBox_1" ? "E2453C" : "3C7EDE", "333A44"}};
  }
  if (piece == "pf_Extinguisher") {
    b.Box(0, {0, -0.08f, -0.2f}, {0.34f, 0.62f, 0.34f});
    b.Box(1, {0, 0.3f, -0.2f}, {0.18f, 0.14f, 0.18f});
    b.Box(1, {0.16f, 0.22f, -0.3f}, {0.1f, 0.06f, 0.2f});
    return {b.Done("hp_extinguisher"), {"E83A30", "2B2F36"}};
  }
  if (piece == "pf_Vent") {
    b.Box(0, {0, 0, -0.12f}, {0.72f, 0.72f, 0.24f});
    for (int k = 0; k < 4; ++k) b.Box(1, {0, -0.24f + k * 0.16f, -0.25f}, {0.6f, 0.05f, 0.03f});
    return {b.Done("hp_vent"), {"B9C3CE", "6B7682"}};
  }
  b.Box(0, {0, 0, -0.15f}, {0.64f, 0.76f, 0.3f});  // electricity box
  b.Box(1, {0, 0.05f, -0.31f}, {0.14f, 0.3f, 0.02f});
  b.Box(1, {0.06f, -0.04f, -0.31f}, {0.14f, 0.08f, 0.02f});
  return {b.Done("hp_ebox"), {"C9D2DC", "FFC928"}};
}

Made Roof(int w, int d, int seed) {
  Builder b;
  const float W = w + 0.7f, D = d + 0.7f, H = 1.5f;
  // A gable along x: two slopes meeting at the ridge over z = 0.
  const Vec3 fl{-W / 2, 0, -D / 2}, fr{W / 2, 0, -D / 2}, bl{-W / 2, 0, D / 2}, br{W / 2, 0, D / 2};
  const Vec3 rl{-W / 2, H, 0}, rr{W / 2, H, 0};
  const Vec3 nFront = glm::normalize(Vec3{0, D / 2, -H}), nBack = glm::normalize(Vec3{0, D / 2, H});
  b.Quad(0, fl, fr, rr, rl, nFront);
  b.Quad(0, bl, br, rr, rl, nBack);
  // Gable ends: triangles as degenerate quads.
  b.Quad(1, fl, rl, rl, bl, {-1, 0, 0});
  b.Quad(1, fr, rr, rr, br, {1, 0, 0});
  b.Quad(1, fl, fr, br, bl, {0, -1, 0});
  b.Box(2, {0, H + 0.04f, 0}, {W + 0.1f, 0.12f, 0.2f});  // ridge
  b.Box(3, {W * 0.28f, H * 0.7f, D * 0.12f}, {0.5f, 1.1f, 0.5f});  // chimney
  static const std::vector<const char*> tiles = {"E2574C", "3F7FD6", "F29E4C", "4CAF7A", "9B6BD6", "EE6D9B"};
  return {b.Done("hp_roof"), {Pick(tiles, seed), "FFF4E0", "FFFFFF", "C9856B"}};
}

Made Ground(int w, int d) {
  Builder b;
  const float R = static_cast<float>(std::max(w, d)) + 3.5f;
  b.Box(0, {0, -0.1f, 0}, {R * 2, 0.2f, R * 2});
  b.Box(1, {0, 0.01f, -d * 0.5f - 1.2f}, {1.4f, 0.04f, 2.4f});  // path to the front
  return {b.Done("hp_ground"), {"8ED36B", "E8D9BE"}};
}

Made Make(const std::string& piece, int cols, int rows, int seed) {
  if (Starts(piece, "pf_Door")) return Door(cols, rows, seed, piece.back() - '0');
  if (Starts(piece, "pf_Wd")) return Window(cols, rows, seed);
  if (Starts(piece, "pf_Bush")) return Bush(cols, seed);
  if (Starts(piece, "pf_LetterBox") || piece == "pf_Extinguisher" || piece == "pf_Vent" ||
      piece == "pf_ElectricityBox")
    return Fitting(piece);
  if (piece == "roof") return Roof(cols, rows, seed);
  if (piece == "ground") return Ground(cols, rows);
  return Block(piece, seed);
}

}  // namespace

void HpPiece::OnCreate() {
  static std::map<std::string, Made> meshes;
  const std::string key = m_Piece + "/" + std::to_string(m_Cols) + "x" + std::to_string(m_Rows) + "/" +
                          std::to_string(m_Seed % 6);
  auto it = meshes.find(key);
  if (it == meshes.end()) it = meshes.emplace(key, Make(m_Piece, std::max(1, m_Cols), std::max(1, m_Rows), m_Seed % 6)).first;
  const Made& made = it->second;
  auto* mf = GetComponent<engine::MeshFilter>();
  if (!mf) mf = gameObject()->AddComponent<engine::MeshFilter>();
  mf->mesh = made.mesh;
  auto* mr = GetComponent<engine::MeshRenderer>();
  if (!mr) mr = gameObject()->AddComponent<engine::MeshRenderer>();
  std::vector<std::shared_ptr<engine::Material>> mats;
  for (const std::string& c : made.colours) mats.push_back(Mat(c));
  mr->SetSharedMaterials(std::move(mats));
}

}  // namespace housepaint
