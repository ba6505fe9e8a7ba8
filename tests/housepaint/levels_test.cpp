// The shipped HousePaint levels, as the generator left them in the build
// tree for the built-in pack: each parses, every wall is proved by the rule
// core and its recorded solution replays, the templates carry the tiles and
// pieces the stage expects, and the levels are distinct and ordered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "housepaint/pieces.h"
#include "housepaint/rules.h"
#include "housepaint/solver.h"

using namespace housepaint;
using nlohmann::json;

namespace {

const std::filesystem::path kDir = std::filesystem::path(PASTIME_BINARY_DIR) / "generated/housepaint/hpLevels";

json ReadJson(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return json::parse(s.str(), nullptr, false);
}

const json* Child(const json& node, const std::string& name) {
  if (!node.contains("children")) return nullptr;
  for (const json& c : node["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

struct Shipped {
  HpLevelData data;
  json tmpl;
  json manifest;
};

const std::vector<Shipped>& Levels() {
  static std::vector<Shipped> levels = [] {
    std::vector<Shipped> out;
    json manifest = ReadJson(kDir / "manifest.json");
    for (int n = 1; n <= kMaxLevel; ++n) {
      Shipped s;
      s.tmpl = ReadJson(kDir / ("level_" + std::to_string(n) + ".prefab"));
      std::string err;
      std::string text;
      if (s.tmpl.is_object() && s.tmpl.contains("components"))
        text = s.tmpl["components"][0].value("m_TxtLevel", "");
      EXPECT_TRUE(ParseLevel(text, s.data, err)) << "level " << n << ": " << err;
      if (manifest.is_array() && manifest.size() >= static_cast<size_t>(n)) s.manifest = manifest[static_cast<size_t>(n - 1)];
      out.push_back(std::move(s));
    }
    return out;
  }();
  return levels;
}

}  // namespace

TEST(HousePaintShipped, EveryWallIsProvedAndItsSolutionReplays) {
  ASSERT_EQ(Levels().size(), static_cast<size_t>(kMaxLevel));
  for (size_t k = 0; k < Levels().size(); ++k) {
    const Shipped& s = Levels()[k];
    const int n = static_cast<int>(k) + 1;
    ASSERT_EQ(s.manifest.value("level", 0), n);
    ASSERT_EQ(s.manifest["walls"].size(), s.data.m_Faces.size()) << n;
    for (size_t w = 0; w < s.data.m_Faces.size(); ++w) {
      const HpWallFace& f = s.data.m_Faces[w];
      EXPECT_LE(f.m_ColumnCount, 8) << n;
      EXPECT_LE(f.m_RowCount, 9) << n;
      EXPECT_EQ(f.m_WallIdx, static_cast<int>(w));
      WallProof p = ProveWall(f);
      ASSERT_TRUE(p.solved) << "level " << n << " wall " << w;
      const json& mw = s.manifest["walls"][w];
      EXPECT_EQ(mw.value("minSwipes", -1), static_cast<int>(p.moves.size())) << "level " << n << " wall " << w;
      std::vector<MoveDir> recorded;
      ASSERT_TRUE(common::LettersToMoves(mw.value("solution", ""), recorded));
      EXPECT_TRUE(ReplayWall(f, recorded)) << "level " << n << " wall " << w;
    }
  }
}

TEST(HousePaintShipped, FirstLevelsAreTheTutorialAndTheRestGrow) {
  const HpWallFace& one = Levels()[0].data.m_Faces.at(0);
  EXPECT_EQ(Levels()[0].data.m_ValidCount, 1);
  EXPECT_EQ(one.m_RowCount, 4);
  EXPECT_EQ(one.m_ColumnCount, 4);
  EXPECT_EQ(one.m_EntryRowIdx, 3);
  EXPECT_EQ(one.m_EntryColIdx, 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Passable(one.At(r, c)), r == 3 || c == 3) << r << "," << c;
  EXPECT_EQ(Levels()[0].manifest["walls"][0].value("solution", ""), "RU");
  EXPECT_EQ(Levels()[1].data.m_ValidCount, 2);
  EXPECT_EQ(Levels()[1].data.m_Faces[0].m_Data, one.m_Data);

  // From level 3 on the levels go from easy to hard, and hard ones have more walls.
  double last = 0;
  for (size_t k = 2; k < Levels().size(); ++k) {
    double d = Levels()[k].manifest.value("difficulty", 0.0);
    EXPECT_GE(d, last) << "level " << k + 1;
    last = d;
  }
  EXPECT_EQ(Levels().back().data.m_ValidCount, 4);
}

TEST(HousePaintShipped, LevelsAreDistinctUpToRotationAndMirroring) {
  std::map<std::string, int> seen;
  for (size_t k = 0; k < Levels().size(); ++k) {
    std::string key;
    for (const HpWallFace& f : Levels()[k].data.m_Faces) key += SymmetryKey(f) + "|";
    auto [it, added] = seen.emplace(key, static_cast<int>(k) + 1);
    EXPECT_TRUE(added) << "level " << k + 1 << " repeats level " << it->second;
  }
  // The key does not tell a wall from its mirror image.
  HpWallFace f = Levels()[5].data.m_Faces[0], mirror = f;
  for (int r = 0; r < f.m_RowCount; ++r)
    for (int c = 0; c < f.m_ColumnCount; ++c) mirror.At(r, c) = f.At(r, f.m_ColumnCount - 1 - c);
  mirror.m_EntryColIdx = f.m_ColumnCount - 1 - f.m_EntryColIdx;
  EXPECT_EQ(SymmetryKey(mirror), SymmetryKey(f));
}

TEST(HousePaintShipped, TemplatesHoldEveryTileAndAPieceOverEveryBlock) {
  const char* walls[4] = {"wallA", "wallB", "wallC", "wallD"};
  int bulged = 0;
  for (size_t k = 0; k < Levels().size(); ++k) {
    const Shipped& s = Levels()[k];
    const int n = static_cast<int>(k) + 1;
    EXPECT_EQ(s.tmpl.value("name", ""), "Level_" + std::to_string(n));
    EXPECT_NE(Child(s.tmpl, "Roof"), nullptr) << n;
    for (int w = 0; w < 4; ++w) {
      const json* wall = Child(s.tmpl, walls[w]);
      ASSERT_NE(wall, nullptr) << n << " " << walls[w];
      const json* emptys = Child(*wall, "Emptys");
      const json* decos = Child(*wall, "Decos");
      ASSERT_TRUE(emptys && decos) << n << " " << walls[w];
      if (w >= s.data.m_ValidCount) continue;
      const HpWallFace& f = s.data.m_Faces[static_cast<size_t>(w)];
      std::set<std::pair<int, int>> tiles;
      for (const json& t : (*emptys)["children"]) {
        int r = -1, c = -1;
        std::string name = t.value("name", "");
        ASSERT_EQ(std::sscanf(name.c_str(), "Empty_%d_%d", &r, &c), 2) << name;
        tiles.insert({r, c});
      }
      int pieces = 0;
      for (const json& d : (*decos)["children"]) {
        ++pieces;
        for (const json& comp : d.value("components", json::array()))
          if (comp.value("type", "") == "housepaint::BulgedComp") ++bulged;
      }
      int blockedCells = 0;
      for (int r = 0; r < f.m_RowCount; ++r)
        for (int c = 0; c < f.m_ColumnCount; ++c) {
          const int v = f.At(r, c);
          if (Passable(v)) {
            EXPECT_TRUE(tiles.count({r, c})) << "level " << n << " wall " << w << ": no tile at " << r << "," << c;
            continue;
          }
          ++blockedCells;
          const PieceInfo* p = PiecePrefabs::Find(v);
          ASSERT_TRUE(p && p->piece) << "level " << n << ": tile id " << v << " has no piece";
          if (p->bottomRow) {
            // The piece's footprint reaches the bottom row: count down over its id.
            int rr = r;
            while (rr + 1 < f.m_RowCount && f.At(rr + 1, c) == v) ++rr;
            EXPECT_EQ(rr, f.m_RowCount - 1) << "level " << n << ": " << p->piece << " off the ground";
          }
        }
      EXPECT_EQ(tiles.size(), static_cast<size_t>(FreeCellCount(f))) << n;
      EXPECT_GT(pieces, 0) << n;
      EXPECT_LE(pieces, blockedCells) << n;
    }
  }
  EXPECT_GT(bulged, 0) << "no fitting pops out anywhere";
}
