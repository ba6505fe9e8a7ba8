#include "qombi/sim/sim.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/physics/components.h"
#include "qombi/app.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/nav.h"
#include "qombi/rescue/player.h"
#include "qombi/rescue/rope.h"

namespace qombi::sim {

using nlohmann::json;

namespace {

// A number field of at least `min`; absent keeps `v`.
bool NumberField(const json& o, const char* key, float min, float& v, const std::string& at, std::string& err) {
  if (!o.contains(key)) return true;
  if (!o[key].is_number() || o[key].get<float>() < min || !std::isfinite(o[key].get<float>())) {
    err = at + "." + key + ": expected a number >= " + std::to_string(static_cast<int>(min));
    return false;
  }
  v = o[key].get<float>();
  return true;
}

bool ParseStep(const json& s, const std::string& at, Step& st, std::string& err) {
  if (!s.is_object() || !s.contains("rope") || !s["rope"].is_string() || s["rope"].get<std::string>().empty()) {
    err = at + ".rope: expected a rope name";
    return false;
  }
  if (!s.contains("node") || !s["node"].is_number_integer() || s["node"].get<int>() < 0) {
    err = at + ".node: expected a node index >= 0";
    return false;
  }
  st.rope = s["rope"].get<std::string>();
  st.node = s["node"].get<int>();
  if (s.contains("wait")) {
    const json& w = s["wait"];
    if (w.is_string() && w.get<std::string>() == "still") {
      st.wait = -1;
    } else if (w.is_number() && w.get<float>() >= 0 && std::isfinite(w.get<float>())) {
      st.wait = w.get<float>();
    } else {
      err = at + ".wait: expected \"still\" or seconds >= 0";
      return false;
    }
  }
  if (!NumberField(s, "period", 0, st.period, at, err) || !NumberField(s, "phase", 0, st.phase, at, err)) return false;
  if (s.contains("phase") && !(st.period > 0)) {
    err = at + ".phase: a phase needs a period > 0";
    return false;
  }
  if (st.Timed() && st.phase >= st.period) {
    err = at + ".phase: expected a phase below the period";
    return false;
  }
  return true;
}

}  // namespace

bool ParsePlans(const std::string& text, std::vector<Plan>& out, std::string& err) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("levels") || !j["levels"].is_array()) {
    err = "$: expected {\"levels\": [...]}";
    return false;
  }
  out.clear();
  std::map<int, size_t> seen;
  for (size_t i = 0; i < j["levels"].size(); ++i) {
    const json& e = j["levels"][i];
    std::string at = "$.levels[" + std::to_string(i) + "]";
    if (!e.is_object() || !e.contains("level") || !e["level"].is_number_integer() || e["level"].get<int>() < 1) {
      err = at + ".level: expected a level number >= 1";
      return false;
    }
    if (!e.contains("steps") || !e["steps"].is_array() || e["steps"].empty()) {
      err = at + ".steps: expected a list of cuts";
      return false;
    }
    Plan p;
    p.level = e["level"].get<int>();
    if (auto [it, fresh] = seen.emplace(p.level, i); !fresh) {
      err = at + ".level: level " + std::to_string(p.level) + " is already at $.levels[" +
            std::to_string(it->second) + "]";
      return false;
    }
    if (!NumberField(e, "idle", 0, p.idle, at, err) || !NumberField(e, "timeout", 0, p.timeout, at, err))
      return false;
    for (size_t k = 0; k < e["steps"].size(); ++k) {
      Step st;
      if (!ParseStep(e["steps"][k], at + ".steps[" + std::to_string(k) + "]", st, err)) return false;
      p.steps.push_back(st);
    }
    out.push_back(p);
  }
  return true;
}

std::vector<Plan> ShippedPlans(std::string& err) {
  std::vector<Plan> plans;
  auto text = engine::Resources::ReadText("qombi/manifest.json");
  if (!text) {
    err = "qombi/manifest.json is missing";
    return plans;
  }
  if (!ParsePlans(*text, plans, err)) err = "qombi/manifest.json: " + err;
  return plans;
}

const Plan* PlanOf(const std::vector<Plan>& plans, int level) {
  for (const auto& p : plans)
    if (p.level == level) return &p;
  return nullptr;
}

double PhaseWait(double now, double period, double phase) {
  if (!(period > 0)) return 0;
  double at = std::fmod(now, period);
  if (at < 0) at += period;
  double w = phase - at;
  if (w < 0) w += period;
  // Float noise just past the phase is the phase, not a whole period on.
  if (w > period - 1e-6) w = 0;
  return w;
}

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    case Outcome::Timeout: return "timeout";
    case Outcome::LoadFailed: return "load failed";
  }
  return "?";
}

std::uint64_t SampleRng::Next() {
  std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::vector<std::vector<int>> ProofOrders(int n, int level, int limit) {
  std::vector<std::vector<int>> out;
  std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  long all = 1;
  for (int i = 2; i <= n && all <= limit; ++i) all *= i;
  if (all <= limit) {
    do out.push_back(order);
    while (std::next_permutation(order.begin(), order.end()));
    return out;
  }
  SampleRng rng(0x51AB5EEDull * static_cast<std::uint64_t>(level) + 1);
  for (int k = 0; k < limit; ++k) {
    for (int i = n - 1; i > 0; --i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(rng.Below(i + 1))]);
    out.push_back(order);
  }
  return out;
}

double Simulator::Now() const { return driver_.Now(); }

double Simulator::FrameTime() const { return rt_.time.deltaTime > 0 ? rt_.time.deltaTime : 1.0 / 60; }

double Simulator::SincePlaced() const {
  auto* g = rescue::GameV2::instance;
  return g && g->mStage ? Now() - g->mStage->m_PlacedTime : 0;
}

bool Simulator::Open() {
  if (QOMBIApp::instance && QOMBIApp::instance->GetQOMBINav()) return true;
  rt_.LoadScene("QOMBIGame");
  return StepUntil([] { return QOMBIApp::instance && QOMBIApp::instance->GetQOMBINav() &&
                               QOMBIApp::instance->GetQOMBINav()->GameRef(); },
                   3);
}

namespace {

// The hero hangs in play: loaded, in the gaming state, not yet moving.
bool InPlay(QOMBINav* nav) {
  auto* p = rescue::GameV2::GetPlayer();
  return p && p->StateValue() == rescue::PlayerFSM::State::Default && nav->SubStateName() == "gaming";
}

}  // namespace

bool Simulator::LoadLevel(int v, std::string& err) {
  QOMBINav* nav = QOMBIApp::instance ? QOMBIApp::instance->GetQOMBINav() : nullptr;
  rescue::GameV2* game = nav ? nav->GameRef() : nullptr;
  if (!game) {
    err = "the rescue game is not up";
    return false;
  }
  int before = game->m_LoadSerial;
  nav->LoadLevel(v, true);
  bool ok = StepUntil([&] { return game->m_LoadSerial > before && game->mStage && InPlay(nav); }, 10);
  if (!ok) err = "level " + std::to_string(v) + " did not load";
  return ok;
}

bool BodiesStill(engine::Runtime& rt) {
  for (auto* rb : rt.FindAll<engine::Rigidbody>()) {
    if (rb->isKinematic || !rb->gameObject()->activeInHierarchy()) continue;
    if (glm::length(rb->velocity()) >= kStillSpeed) return false;
  }
  return true;
}

bool Simulator::AllStill() const { return BodiesStill(rt_); }

std::string Simulator::IdleSafe(double seconds) {
  std::string why;
  StepUntil([&] {
    auto* p = rescue::GameV2::GetPlayer();
    if (!p) why = "the hero is gone";
    else if (p->Win()) why = "won";
    else if (p->Died()) why = "died";
    else if (p->ReleasedFromRope()) why = "fell from his ropes";
    return !why.empty();
  }, seconds);
  if (!why.empty()) {
    char at[32];
    std::snprintf(at, sizeof at, " after %.2f s", SincePlaced());
    why += at;
  }
  return why;
}

namespace {

struct RopeMark {
  rescue::Rope* rope;
  size_t nodes;
};

std::vector<RopeMark> MarkRopes(engine::GameObject* level) {
  std::vector<RopeMark> out;
  for (auto* r : level->GetComponentsInChildren<rescue::Rope>(true)) out.push_back({r, r->lstRopeItemTransform.size()});
  return out;
}

// Empty when the drag cut `named` and no other rope; else what it did.
std::string CheckCut(const std::vector<RopeMark>& before, rescue::Rope* named, const std::string& name) {
  std::string why;
  for (const auto& m : before) {
    bool cut = m.rope->lstRopeItemTransform.size() < m.nodes;
    if (m.rope == named && !cut) why += (why.empty() ? "" : "; ") + name + " not cut";
    // The node cut, as a plan names it (its child index, from the target).
    if (m.rope != named && cut)
      why += (why.empty() ? "" : "; ") + std::string("also cut ") + m.rope->gameObject()->name + "[" +
             std::to_string(m.nodes - 1 - m.rope->lstRopeItemTransform.size()) + "]";
  }
  return why;
}

}  // namespace

Result Simulator::PlayLoaded(const Plan& plan, const Variation& var) {
  Result r;
  QOMBINav* nav = QOMBIApp::instance ? QOMBIApp::instance->GetQOMBINav() : nullptr;
  rescue::GameV2* game = nav ? nav->GameRef() : nullptr;
  engine::GameObject* level = game ? game->mObjLevel.get() : nullptr;
  if (!level) {
    r.outcome = Outcome::LoadFailed;
    r.note = "no level in place";
    return r;
  }
  const double start = Now();
  bool failScreen = false;
  auto done = [&] {
    auto* p = rescue::GameV2::GetPlayer();
    if (nav->SubStateName() == "fail") failScreen = true;
    return failScreen || !p || p->Win() || p->Died();
  };
  std::vector<int> order = var.order;
  if (order.empty())
    for (size_t i = 0; i < plan.steps.size(); ++i) order.push_back(static_cast<int>(i));
  const double dt = FrameTime();
  driver_.Wait(var.idle.value_or(plan.idle));
  r.cutAt.assign(plan.steps.size(), -1);
  for (size_t k = 0; k < order.size(); ++k) {
    const int i = order[k];
    const Step& s = plan.steps[static_cast<size_t>(i)];
    if (done()) break;
    if (i == var.shiftStep && var.shiftFrames < 0 && static_cast<size_t>(i) < var.nominal.size()) {
      // Earlier than its moment: the play so far is the nominal one.
      double until = var.nominal[static_cast<size_t>(i)] + var.shiftFrames * dt;
      StepUntil(done, until - SincePlaced() - 0.5 * dt);
    } else {
      if (s.Timed()) {
        float phase = i == var.phaseStep ? var.phase : s.phase;
        StepUntil(done, PhaseWait(SincePlaced(), s.period, phase));
      }
      if (i == var.shiftStep && var.shiftFrames > 0) StepUntil(done, (var.shiftFrames - 0.5) * dt);
    }
    if (done()) break;
    engine::Transform* ropeT = level->transform().Find(s.rope);
    rescue::Rope* rope = ropeT ? ropeT->gameObject()->GetComponent<rescue::Rope>() : nullptr;
    // Node i is the rope's child RopeNode[i] (the children are made from
    // the target up: RopeNode[0] is next to the target).
    engine::Transform* node = rope ? ropeT->Find("RopeNode[" + std::to_string(s.node) + "]") : nullptr;
    if (!node) {
      r.note = !rope ? "no rope " + s.rope + " under " + level->name
                     : s.rope + " has no node " + std::to_string(s.node) + " (" +
                           std::to_string(rope->lstRopeItemTransform.size()) + " left)";
      r.outcome = Outcome::Lost;
      r.seconds = Now() - start;
      return r;
    }
    auto marks = MarkRopes(level);
    r.cutAt[static_cast<size_t>(i)] = SincePlaced();
    std::string err, path = engine::PathOf(node->gameObject());
    if (!runner_.RunLine("drag-across " + path + " " + std::to_string(kDragPx) + " " + std::to_string(kDragSeconds), err)) {
      r.note = "cut " + s.rope + "[" + std::to_string(s.node) + "]: " + err;
      r.outcome = Outcome::Lost;
      r.seconds = Now() - start;
      return r;
    }
    if (std::string why = CheckCut(marks, rope, s.rope); !why.empty() && r.cutFault.empty())
      r.cutFault = "drag " + std::to_string(k + 1) + " at " + s.rope + "[" + std::to_string(s.node) + "]: " + why;
    if (s.wait >= 0)
      StepUntil(done, s.wait);
    else
      StepUntil([&] { return done() || AllStill(); }, plan.timeout);
  }
  StepUntil(done, plan.timeout);
  auto* p = rescue::GameV2::GetPlayer();
  r.seconds = Now() - start;
  if (p && p->Win() && !failScreen) {
    // Won once the win screen shows (a second after he is through the door).
    // (His state may move on from the win meanwhile: the screen decides.)
    auto screen = [&] {
      if (nav->SubStateName() == "fail") failScreen = true;
      return failScreen || nav->SubStateName() == "win";
    };
    if (StepUntil(screen, 5) && !failScreen && !p->Died()) {
      r.outcome = Outcome::Won;
    } else {
      r.outcome = Outcome::Lost;
      if (r.note.empty())
        r.note = failScreen ? "the fail screen showed after the win"
                 : p->Died() ? "died after the win"
                             : "no win screen (the screen is \"" + nav->SubStateName() + "\")";
    }
  } else {
    r.outcome = p && (p->Died() || failScreen) ? Outcome::Lost : Outcome::Timeout;
  }
  return r;
}

}  // namespace qombi::sim
