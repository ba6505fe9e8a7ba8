// qombi_levelgen: searches the rescue levels' motifs and parameters and
// proves them in the game, or proves the built pack.
//
//   qombi_levelgen search --levels A-B --jobs N [--pastime PATH] [--description FILE]
//   qombi_levelgen prove --jobs N [--levels A-B] [--pastime PATH]
//
// (--help for every option). The search writes content/packs/qombi/
// rescue_levels.json; the build expands it without simulating.
#include <cstdio>
#include <iostream>

#include "levelkit/expand.h"
#include "levelkit/motif.h"
#include "qombi/levelgen.h"

namespace kit = qombi::levelkit;
using namespace qombi::levelgen;

namespace {

class KitDraws : public Draws {
 public:
  explicit KitDraws(uint64_t seed) : rng(seed) {}
  int Int(int lo, int hi) override { return static_cast<int>(rng.Int(lo, hi)); }
  kit::Rng rng;
};

// The kit library behind the driver's view of it.
Kit BindKit() {
  Kit k;
  auto& reg = kit::Registry::Get();
  for (const auto& name : reg.Kinds()) {
    const kit::MotifDef* d = reg.Find(name);
    MotifKind m;
    m.kind = name;
    m.role = d->role == kit::Role::Rig ? Role::Rig : d->role == kit::Role::Tier ? Role::Tier : Role::Hazard;
    m.hazards = d->hazards;
    m.timed = d->timed;
    k.kinds.push_back(m);
  }
  k.rng = [](uint64_t seed) { return std::make_unique<KitDraws>(seed); };
  k.drawParams = [](const std::string& kind, Draws& d) { return kit::DrawJson(kind, static_cast<KitDraws&>(d).rng); };
  k.expand = [](const json& level) {
    try {
      kit::Expanded e = kit::ExpandLevel(level);
      return Expanded{e.templ, e.manifest, e.hash};
    } catch (const kit::ExpandError& e) {
      throw std::runtime_error(e.path + ": " + e.reason);
    }
  };
  k.difficulty = [](int cuts, int hazards, double losing, double window) {
    return kit::Difficulty(cuts, hazards, losing, window);
  };
  return k;
}

}  // namespace

int main(int argc, char** argv) {
  Options defaults;
  defaults.pastime = LEVELGEN_PASTIME;
  defaults.packsTool = LEVELGEN_PACKS_TOOL;
  defaults.description = LEVELGEN_DESCRIPTION;
  defaults.packs = LEVELGEN_PACKS;
  defaults.generated = LEVELGEN_GENERATED;
  Options o;
  std::string err;
  if (!ParseArgs(std::vector<std::string>(argv + 1, argv + argc), defaults, o, err)) {
    std::fprintf(stderr, "qombi_levelgen: %s\n", err.c_str());
    return 2;
  }
  switch (o.command) {
    case Options::Command::Help:
      std::fputs(UsageText(), stdout);
      return 0;
    case Options::Command::Search:
      return Search(o, BindKit());
    case Options::Command::Prove:
      return Prove(o);
    case Options::Command::Check:
      return Check(o, BindKit());
    case Options::Command::None:
      break;
  }
  return 2;
}
