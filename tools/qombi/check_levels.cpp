// The build's check of the expanded rescue levels: every template of the
// pack list is built (no component runs) and put through the game's own
// level check, so a level that would not load fails the build instead.
//
//   pastime_qombi_check LIST --res RES_DIR [--stamp FILE]
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/physics/physics.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "qombi/rescue/game.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string list, res, stamp;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--res" || a == "--stamp") && i + 1 < argc) (a == "--res" ? res : stamp) = argv[++i];
    else if (a == "--help") {
      std::cout << "usage: pastime_qombi_check LIST --res RES_DIR [--stamp FILE]\n";
      return 0;
    } else if (a.rfind("-", 0) == 0) {
      std::cerr << "unknown option " << a << "\n";
      return 2;
    } else list = a;
  }
  if (list.empty() || res.empty()) {
    std::cerr << "usage: pastime_qombi_check LIST --res RES_DIR [--stamp FILE]\n";
    return 2;
  }
  std::ifstream in(list);
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("assets")) {
    std::cerr << list << ": not a pack list\n";
    return 1;
  }
  engine::Runtime rt;
  engine::PhysicsSystem physics{rt};
  engine::Assets assets{rt};
  engine::Resources::SetRoot(res);
  engine::RenderAssets::SetRoot(res);
  engine::RenderAssets::RegisterResolvers();
  int bad = 0, n = 0;
  fs::path dir = fs::path(list).parent_path();
  for (const auto& a : doc["assets"]) {
    fs::path p = dir / a.value("file", std::string());
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string why = f ? qombi::rescue::CheckLevelText(rt, ss.str(), p.string()) : "cannot read";
    ++n;
    if (!why.empty()) {
      std::cerr << p.string() << ": " << why << "\n";
      ++bad;
    }
  }
  rt.Shutdown();
  if (bad) {
    std::cerr << "pastime_qombi_check: " << bad << " of " << n << " levels fail the level check\n";
    return 1;
  }
  if (!stamp.empty()) std::ofstream(stamp) << n << " levels checked\n";
  return 0;
}
