#include "expand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace qombi::levelkit {

namespace {

std::string Num(double v) { return Fmt(v); }

[[noreturn]] void Fail(const std::string& path, const std::string& reason) { throw ExpandError{path, reason}; }

const json* Member(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

double Number(const json& obj, const char* key, const std::string& at, double def, double lo, double hi) {
  const json* v = Member(obj, key);
  if (!v) return def;
  if (!v->is_number()) Fail(at + "." + key, "expected a number");
  double d = v->get<double>();
  if (d < lo || d > hi) Fail(at + "." + key, Num(d) + " is outside " + Num(lo) + " … " + Num(hi));
  return d;
}

struct MotifUse {
  const MotifDef* def;
  Params params;
  std::string at;
  int index;
};

MotifUse ParseMotif(const json& m, const std::string& at, int index) {
  if (!m.is_object()) Fail(at, "expected {\"kind\": …, \"params\": {…}}");
  for (auto it = m.begin(); it != m.end(); ++it)
    if (it.key() != "kind" && it.key() != "params") Fail(at + "." + it.key(), "not a motif field (kind, params)");
  const json* kind = Member(m, "kind");
  if (!kind || !kind->is_string()) Fail(at + ".kind", "expected the motif's kind");
  const MotifDef* def = Registry::Get().Find(kind->get<std::string>());
  if (!def) {
    std::string known;
    for (const auto& k : Registry::Get().Kinds()) known += (known.empty() ? "" : ", ") + k;
    Fail(at + ".kind", "\"" + kind->get<std::string>() + "\" is not a motif (" + known + ")");
  }
  MotifUse use{def, {}, at, index};
  json params = json::object();
  if (const json* p = Member(m, "params")) {
    if (!p->is_object()) Fail(at + ".params", "expected an object of parameters");
    params = *p;
  }
  for (auto it = params.begin(); it != params.end(); ++it) {
    bool known = std::any_of(def->params.begin(), def->params.end(), [&](const ParamDef& d) { return d.name == it.key(); });
    if (!known) Fail(at + ".params." + it.key(), "not a parameter of " + def->kind);
  }
  for (const ParamDef& d : def->params) {
    std::string pat = at + ".params." + d.name;
    double v = d.def;
    if (const json* pv = Member(params, d.name.c_str())) {
      if (!pv->is_number()) Fail(pat, "expected a number");
      v = pv->get<double>();
      if (d.integer && v != std::floor(v)) Fail(pat, Num(v) + " is not a whole number");
    }
    if (v < d.min || v > d.max) Fail(pat, Num(v) + " is outside " + Num(d.min) + " … " + Num(d.max));
    use.params.Set(d.name, v);
  }
  return use;
}

// A motif's build; its own faults are reported under its path.
void Run(const MotifUse& u, Builder& b, Place& p) {
  b.SetOwner(u.index);
  try {
    u.def->build(b, u.params, p);
  } catch (const BuildError& e) {
    Fail(e.where.empty() ? u.at : u.at + "." + e.where, e.reason);
  }
  b.CountHazards(u.def->hazards);
  if (u.def->timed) b.MarkTimed();
}

void BuildBase(Builder& b) {
  b.Add({{"template", "pf_qombiRoom"}}, Builder::Section::Base);
  json floor = Ground("Floor", 0, kFloorTop - 2, 26, 4, 8, "basic_brick", to_player::Target, "Exit", "#5C3B28");
  floor["children"].push_back(Mesh("Rug", V3(0, 2.02, 0), V3(14, 0.05, 5), "cube", "#A63D40", nullptr, false));
  floor["children"].push_back(Mesh("RugBand", V3(0, 2.04, 0), V3(12, 0.05, 3.6), "cube", "#E9B44C", nullptr, false));
  b.Add(floor, Builder::Section::Base);
  b.Add(Point("Exit", kExitX, kExitY), Builder::Section::Base);
}

json StepJson(const PlanStep& s) {
  json j = {{"rope", s.rope}, {"node", s.node}};
  if (s.wait < 0) j["wait"] = "still";
  else j["wait"] = R(s.wait);
  if (s.period > 0) {
    j["period"] = R(s.period);
    j["phase"] = R(s.phase);
  }
  return j;
}

// The description's plan, checked against the ropes the level has.
std::vector<PlanStep> ParsePlan(const json& plan, const std::string& at, const Builder& b, double& idle,
                                double& timeout) {
  if (!plan.is_object()) Fail(at, "expected {\"idle\", \"timeout\", \"steps\"}");
  for (auto it = plan.begin(); it != plan.end(); ++it)
    if (it.key() != "idle" && it.key() != "timeout" && it.key() != "steps")
      Fail(at + "." + it.key(), "not a plan field (idle, timeout, steps)");
  idle = Number(plan, "idle", at, 1.0, 0, 60);
  timeout = Number(plan, "timeout", at, 12, 1, 120);
  const json* steps = Member(plan, "steps");
  if (!steps || !steps->is_array() || steps->empty()) Fail(at + ".steps", "expected a list of cuts");
  std::vector<PlanStep> out;
  for (size_t i = 0; i < steps->size(); ++i) {
    const json& s = (*steps)[i];
    std::string sat = at + ".steps[" + std::to_string(i) + "]";
    if (!s.is_object()) Fail(sat, "expected {\"rope\", \"node\", \"wait\"}");
    for (auto it = s.begin(); it != s.end(); ++it)
      if (it.key() != "rope" && it.key() != "node" && it.key() != "wait" && it.key() != "period" && it.key() != "phase")
        Fail(sat + "." + it.key(), "not a step field (rope, node, wait, period, phase)");
    PlanStep p;
    const json* rope = Member(s, "rope");
    if (!rope || !rope->is_string()) Fail(sat + ".rope", "expected a rope name");
    p.rope = rope->get<std::string>();
    auto r = b.ropes().find(p.rope);
    if (r == b.ropes().end()) {
      std::string names;
      for (const auto& [n, info] : b.ropes()) names += (names.empty() ? "" : ", ") + n;
      Fail(sat + ".rope", "the level has no rope \"" + p.rope + "\" (" + names + ")");
    }
    const json* node = Member(s, "node");
    if (!node || !node->is_number_integer()) Fail(sat + ".node", "expected a node index");
    p.node = node->get<int>();
    if (p.node < 0 || p.node >= r->second.nodes)
      Fail(sat + ".node", std::to_string(p.node) + " is not a node of " + p.rope + " (0 … " +
                              std::to_string(r->second.nodes - 1) + ")");
    const json* wait = Member(s, "wait");
    if (!wait || wait->is_null() || (wait->is_string() && wait->get<std::string>() == "still")) {
      p.wait = -1;
    } else if (wait->is_number() && wait->get<double>() >= 0 && wait->get<double>() <= 60) {
      p.wait = wait->get<double>();
    } else {
      Fail(sat + ".wait", "expected \"still\" or seconds (0 … 60)");
    }
    if (Member(s, "period") || Member(s, "phase")) {
      p.period = Number(s, "period", sat, 0, 0.1, 60);
      if (!Member(s, "period")) Fail(sat + ".period", "a phase needs its period");
      p.phase = Number(s, "phase", sat, 0, 0, p.period);
      if (p.phase >= p.period) Fail(sat + ".phase", Num(p.phase) + " is not below the period " + Num(p.period));
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace

uint64_t Fnv1a(const std::string& text, uint64_t h) {
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string LayoutHash(const json& templ) {
  json t = templ;
  t.erase("name");
  t.erase("comment");
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(Fnv1a(t.dump())));
  return buf;
}

double Difficulty(int cuts, int hazards, double losingShare, double window) {
  double d = cuts + 1.5 * hazards + 4 * losingShare;
  if (window > 0) d += std::min(3.0, 1.0 / window);
  return R(d);
}

Expanded ExpandLevel(const json& lv, const std::string& at) {
  if (!lv.is_object()) Fail(at, "expected a level object");
  for (auto it = lv.begin(); it != lv.end(); ++it) {
    static const std::set<std::string> keys = {"level", "seed", "motifs", "plan", "measured", "comment"};
    if (!keys.count(it.key())) Fail(at + "." + it.key(), "not a level field (level, seed, motifs, plan, measured, comment)");
  }
  const json* num = Member(lv, "level");
  if (!num || !num->is_number_integer()) Fail(at + ".level", "expected a level number");
  int n = num->get<int>();
  if (n < 1 || n > kMaxLevel) Fail(at + ".level", std::to_string(n) + " is outside 1 … " + std::to_string(kMaxLevel));
  uint64_t seed = static_cast<uint64_t>(n);
  if (const json* s = Member(lv, "seed")) {
    if (!s->is_number_unsigned() && !(s->is_number_integer() && s->get<int64_t>() >= 0))
      Fail(at + ".seed", "expected a whole number ≥ 0");
    seed = s->get<uint64_t>();
  }
  const json* motifs = Member(lv, "motifs");
  if (!motifs || !motifs->is_array() || motifs->empty()) Fail(at + ".motifs", "expected a list of motifs");

  std::vector<MotifUse> rigs, tiers, hazards;
  for (size_t i = 0; i < motifs->size(); ++i) {
    MotifUse u = ParseMotif((*motifs)[i], at + ".motifs[" + std::to_string(i) + "]", static_cast<int>(i));
    (u.def->role == Role::Rig ? rigs : u.def->role == Role::Tier ? tiers : hazards).push_back(u);
  }
  if (rigs.size() != 1)
    Fail(at + ".motifs", "needs exactly one rig (the hero's ropes), has " + std::to_string(rigs.size()));
  if (tiers.size() > static_cast<size_t>(kMaxTiers))
    Fail(tiers[kMaxTiers].at, "more than " + std::to_string(kMaxTiers) + " tiers");

  Builder b(n, seed);
  BuildBase(b);
  Place none;
  Run(rigs[0], b, none);
  if (!b.HasHero()) Fail(rigs[0].at, "the rig placed no hero");

  // The floors from the top: each tier's top from its "top", the hero
  // landing on the first under him and each next one where the last left.
  if (rigs[0].def->floorOnly && !tiers.empty())
    Fail(tiers[0].at, "the " + rigs[0].def->kind + " rig drops the hero onto the room floor: no tiers");
  std::vector<Tier> floors(tiers.size() + 1);
  double land = b.landing(), above = b.heroY(), ceiling = kFrameTop;
  for (size_t i = 0; i < tiers.size(); ++i) {
    const MotifUse& u = tiers[i];
    Tier& t = floors[i];
    t.index = static_cast<int>(i);
    // Cut short where the floors still to come would not fit below.
    double lowest = kFloorTop + kTierGap * static_cast<double>(tiers.size() - i);
    double high = above - u.params["drop"];
    if (i == 0) high = std::min(high, b.firstTierTop());
    t.top = R(std::max(high, lowest));
    if (i == 0 && t.top > b.firstTierTop() + 1e-9)
      Fail(u.at + ".params.drop", "the rig's pieces leave the first tier no room (its top " + Num(t.top) +
                                      " would be above " + Num(b.firstTierTop()) + ")");
    double gap = i == 0 ? kHeroAboveTier : kTierGap;
    if (above - t.top < gap - 1e-9)
      Fail(u.at + ".params.drop", "the tier's top " + Num(t.top) + " is less than " + Num(gap) + " below " +
                                      (i == 0 ? "the hero (" : "the tier above (") + Num(above) + ")");
    double next = kFloorTop;
    if (i + 1 < tiers.size())
      next = R(std::max(t.top - tiers[i + 1].params["drop"],
                        kFloorTop + kTierGap * static_cast<double>(tiers.size() - 1 - i)));
    if (t.top - kFloorTop < kTierGap - 1e-9)
      Fail(u.at + ".params.drop", "the tier comes down to y " + Num(t.top) + ", no room above the room floor");
    t.land = land;
    t.ceiling = ceiling;
    Place p;
    p.tier = &t;
    p.belowTop = next;
    p.lastTier = i + 1 == tiers.size();
    Run(u, b, p);
    b.ExtendTimeout(3);  // the walk on it
    land = t.dropSet ? t.drop : t.leave;
    above = t.top;
    ceiling = t.top - kTierThick;
  }
  Tier& door = floors.back();
  door.index = static_cast<int>(tiers.size());
  door.door = true;
  door.top = kFloorTop;
  door.land = land;
  door.leave = kExitX;
  door.dir = land <= kExitX ? 1 : -1;
  door.left = -12.5;
  door.right = 12.5;
  door.ceiling = ceiling;
  door.ground = "Floor";

  // Hazards: each on the floor its "tier" names (counted round the floors
  // there are), or, when that floor's walk has no room left for it, the
  // next one round that has; each floor's walk is shared out among its
  // hazards in the order listed, in proportion to the room each needs.
  int total = b.hazards();
  for (const MotifUse& u : hazards) total += u.def->hazards;
  if (total > kMaxHazards) Fail(at + ".motifs", std::to_string(total) + " hazards, more than " + std::to_string(kMaxHazards));
  auto walk = [](const Tier& t) {
    double from = t.land + t.dir * kLandClear, to = t.leave - t.dir * kLeaveClear;
    return std::make_pair(from, (to - from) * t.dir);
  };
  std::vector<std::vector<const MotifUse*>> on(floors.size());
  std::vector<double> used(floors.size(), 0);
  for (const MotifUse& u : hazards) {
    size_t want = floors.size() - 1;
    if (u.params.values().count("tier")) want = static_cast<size_t>(u.params.Int("tier")) % floors.size();
    bool placed = false;
    for (size_t k = 0; k < floors.size() && !placed; ++k) {
      size_t f = (want + k) % floors.size();
      if (used[f] + u.def->room <= walk(floors[f]).second + 1e-9) {
        on[f].push_back(&u);
        used[f] += u.def->room;
        placed = true;
      }
    }
    if (!placed) {
      std::string room;
      for (size_t f = 0; f < floors.size(); ++f)
        room += (f ? ", " : "") + Num(R(std::max(0.0, walk(floors[f]).second - used[f])));
      Fail(u.at, "no floor has the " + Num(u.def->room) + " units of walk " + u.def->kind + " needs (left: " + room + ")");
    }
  }
  std::vector<Slot> slots;
  slots.reserve(hazards.size());
  for (size_t f = 0; f < floors.size(); ++f) {
    if (on[f].empty()) continue;
    const Tier& t = floors[f];
    auto [from, len] = walk(t);
    double pos = from;
    for (const MotifUse* u : on[f]) {
      double each = len * u->def->room / used[f];
      Slot s;
      s.tier = &t;
      s.dir = t.dir;
      s.from = pos;
      s.to = pos + t.dir * each;
      pos = s.to;
      s.floor = t.top;
      s.ceiling = t.ceiling;
      slots.push_back(s);
      Place p;
      p.slot = &slots.back();
      Run(*u, b, p);
    }
  }

  for (const auto& o : b.OutsideFrame()) {
    std::string where = o.motif >= 0 ? at + ".motifs[" + std::to_string(o.motif) + "]" : at;
    Fail(where, o.name + " at (" + Num(o.x) + ", " + Num(o.y) + ") is outside the safe frame (|x| <= 10, 9 <= y <= 45)");
  }

  double idle = 1.0, timeout = b.timeout();
  std::vector<PlanStep> plan;
  if (const json* p = Member(lv, "plan")) plan = ParsePlan(*p, at + ".plan", b, idle, timeout);
  else plan = b.IntendedPlan();
  if (plan.empty()) Fail(at + ".motifs", "the motifs make no cut");
  // Every cut's drag must meet its rope alone.
  for (size_t i = 0; i < plan.size(); ++i) {
    const PlanStep& s = plan[i];
    double c = b.Clearance(s.rope, s.node);
    if (c < kDragReach) {
      const RopeInfo& r = b.ropes().at(s.rope);
      std::string where = Member(lv, "plan") ? at + ".plan.steps[" + std::to_string(i) + "].node" : at + ".motifs";
      Fail(where, "the drag across " + s.rope + "[" + std::to_string(s.node) + "] at (" + Num(r.NodeX(s.node)) + ", " +
                      Num(r.NodeY(s.node)) + ") passes " + Num(c) + " from another rope (" + Num(kDragReach) +
                      " needed)");
    }
  }

  double losing = 0, window = 0;
  json measured = nullptr;
  if (const json* m = Member(lv, "measured")) {
    if (!m->is_object()) Fail(at + ".measured", "expected {\"losing_share\", \"window\"}");
    losing = Number(*m, "losing_share", at + ".measured", 0, 0, 1);
    window = Number(*m, "window", at + ".measured", 0, 0, 600);
    measured = *m;
  }

  Expanded e;
  e.level = n;
  e.key = "new_lv_" + std::to_string(n);
  std::string comment = lv.value("comment", std::string());
  if (comment.empty()) {
    for (size_t i = 0; i < motifs->size(); ++i)
      comment += (i ? ", " : "") + (*motifs)[i]["kind"].get<std::string>();
  }
  e.templ = b.Finish("Level_" + std::to_string(n), "Level " + std::to_string(n) + ": " + comment);
  e.hash = LayoutHash(e.templ);
  e.plan = plan;
  json kinds = json::array();
  for (const json& m : *motifs) kinds.push_back(m["kind"]);
  int cuts = static_cast<int>(plan.size());
  json steps = json::array();
  for (const PlanStep& s : plan) steps.push_back(StepJson(s));
  e.manifest = {{"level", n},
                {"key", e.key},
                {"motifs", kinds},
                {"hazards", b.hazards()},
                {"cuts", cuts},
                {"timed", b.timed()},
                {"actors", b.actors()},
                {"difficulty", Difficulty(cuts, b.hazards(), losing, window)},
                {"window", measured.is_null() ? json(nullptr) : json(R(window))},
                {"losing_share", measured.is_null() ? json(nullptr) : json(R(losing))},
                {"hash", e.hash},
                {"idle", R(idle)},
                {"timeout", R(timeout)},
                {"steps", steps}};
  return e;
}

std::vector<Expanded> ExpandDescription(const json& doc) {
  if (!doc.is_object()) Fail("$", "expected {\"levels\": [...]}");
  const json* levels = Member(doc, "levels");
  if (!levels || !levels->is_array()) Fail("$.levels", "expected a list of levels");
  std::vector<Expanded> out;
  std::map<int, size_t> seen;
  for (size_t i = 0; i < levels->size(); ++i) {
    std::string at = "$.levels[" + std::to_string(i) + "]";
    Expanded e = ExpandLevel((*levels)[i], at);
    auto [it, fresh] = seen.emplace(e.level, i);
    if (!fresh)
      Fail(at + ".level", std::to_string(e.level) + " is described twice (also $.levels[" + std::to_string(it->second) + "])");
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const Expanded& a, const Expanded& b) { return a.level < b.level; });
  return out;
}

json Manifest(const std::vector<Expanded>& levels) {
  json list = json::array();
  for (const Expanded& e : levels) list.push_back(e.manifest);
  return {{"comment",
           "Written by pastime_qombi_levels from rescue_levels.json: per level its motifs, hazards, cuts, actors, "
           "difficulty, narrowest timing window, layout hash and the plan that wins it (cuts in order: rope under the "
           "level root, node i its child RopeNode[i] (0 next to the target), the wait after; timed cuts wait for (scene seconds) mod period to reach "
           "phase)."},
          {"levels", list}};
}

}  // namespace qombi::levelkit
