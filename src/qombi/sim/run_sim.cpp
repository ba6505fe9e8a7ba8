// The run-level simulator and its autoplayers: a level's plan played in the
// real QOMBIGame scene through the real input (each cut a drag across the
// rope's node, read by RunInput, made when the runner's x passes the cut's
// trigger), on whatever fixed clock the runner steps.
//
//   pastime --autoplay qombirun[:FROM-TO]        plays FROM..TO the player's way
//   pastime --autoplay qombirunproof[:FROM-TO]   proves each level (see Prove)
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/autoplay_driver.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/scenario/autoplay.h"
#include "engine/store/settings_store.h"
#include "qombi/app.h"
#include "qombi/rescue/nav.h"
#include "qombi/rescue/qombi_data.h"
#include "qombi/run/game.h"
#include "qombi/run/nav.h"
#include "qombi/run/role.h"

namespace qombi::sim {

using nlohmann::json;

namespace {

struct RunCut {
  std::string rope;
  int node = 4;
  float trigger = 0, from = 0, to = 0;
};
struct RunPlan {
  int level = 0;
  float length = 0;
  std::vector<RunCut> cuts;
};

bool ReadPlans(std::vector<RunPlan>& out, std::string& err) {
  auto text = engine::Resources::ReadText("qombi/run_plans.json");
  if (!text) {
    err = "qombi/run_plans.json is missing";
    return false;
  }
  json j = json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.contains("levels") || !j["levels"].is_array()) {
    err = "qombi/run_plans.json: expected {\"levels\": [...]}";
    return false;
  }
  for (const json& e : j["levels"]) {
    RunPlan p;
    p.level = e.value("level", 0);
    p.length = e.value("length", 0.f);
    for (const json& c : e.value("cuts", json::array()))
      p.cuts.push_back({c.value("rope", ""), c.value("node", 4), c.value("trigger", 0.f), c.value("from", 0.f),
                        c.value("to", 0.f)});
    out.push_back(p);
  }
  return true;
}

const RunPlan* PlanOf(const std::vector<RunPlan>& plans, int real) {
  for (const auto& p : plans)
    if (p.level == real) return &p;
  return nullptr;
}

RunGameNav* Nav() { return QOMBIApp::instance ? QOMBIApp::instance->GetRunGameNav() : nullptr; }
run::Role* RoleNow() { return run::RunGame::GetRole(); }

enum class Out { Won, Died, Timeout, Failed };
const char* Name(Out o) {
  switch (o) {
    case Out::Won: return "won";
    case Out::Died: return "died";
    case Out::Timeout: return "timeout";
    case Out::Failed: return "failed";
  }
  return "?";
}

class RunSim {
 public:
  RunSim(engine::Runtime& rt, engine::ScenarioRunner& runner) : drv_(rt, runner, "qombirun"), runner_(runner) {}
  common::AutoplayDriver& drv() { return drv_; }

  // Stores the run level and a rescue level past the unlock level, opens the
  // scene and enters the run mode through the rescue home's run button.
  bool Enter(int vLevel, std::string& err) {
    auto& store = engine::SettingsStore::Get();
    store.SetInt(QOMBIData::Pref_RunGameVirtualLevel, vLevel);
    store.SetInt("qombi_level", 100);
    drv_.runtime().LoadScene("QOMBIGame");
    auto app = [] { return QOMBIApp::instance; };
    if (!drv_.WaitFor(5, [&] {
          return app() && app()->GetQOMBINav() && app()->CurStateName() == "rescue" &&
                 app()->GetQOMBINav()->SubStateName() == "home";
        })) {
      err = "the rescue home did not open";
      return false;
    }
    if (!drv_.Tap("HomeLayerV2.Btn_RunGame", err)) return false;
    if (!drv_.WaitFor(5, [] { return Nav() && Nav()->SubStateName() == "home" && RoleNow(); })) {
      err = "the run home did not open";
      return false;
    }
    return true;
  }

  // Reads the plans and enters the run mode at level from; when either
  // fails every level of the range counts failed.
  bool Begin(int from, int to, std::vector<RunPlan>& plans) {
    std::string err;
    if (ReadPlans(plans, err) && Enter(from, err)) return true;
    for (int lv = from; lv <= to; ++lv) drv_.Failed(lv, err);
    return false;
  }

  // Loads virtual level v to its run home.
  bool LoadHome(int v, std::string& err) {
    RunGameNav* n = Nav();
    if (!n) {
      err = "not in the run mode";
      return false;
    }
    n->LoadLevel(v, false);
    if (!drv_.WaitFor(5, [&] {
          return n->SubStateName() == "home" && RoleNow() && n->GameRef()->m_LoadedLevel ==
                                                                  QOMBIData::CalRunGameRealLevel(v, 6);
        })) {
      err = "level " + std::to_string(v) + " did not load";
      return false;
    }
    return true;
  }

  // From the run home (idle seconds there first) or already running: plays
  // the cuts (shift added to every trigger; `only` < 0 all, else that cut at
  // `at`), then waits for the end. `skip` plays no cut at all.
  Out Play(const RunPlan& plan, float idle, bool fromHome, float shift, bool skip, std::string& note,
           int only = -1, float at = 0) {
    std::string err;
    if (fromHome) {
      drv_.Wait(idle);
      if (!drv_.Tap("RunGameHomeLayer.Btn_Play", err)) {
        note = err;
        return Out::Failed;
      }
    }
    if (!drv_.WaitFor(3, [] { return RoleNow() && RoleNow()->State() != run::RoleFSMState::Default; })) {
      note = "the run did not begin";
      return Out::Failed;
    }
    double start = drv_.Now();
    double limit = plan.length / 10 + 10;
    auto over = [] {
      run::Role* r = RoleNow();
      return !r || r->Died() || r->HasWin();
    };
    if (!skip)
      for (size_t i = 0; i < plan.cuts.size(); ++i) {
        if (only >= 0 && static_cast<int>(i) != only) continue;
        const RunCut& c = plan.cuts[i];
        float x = only >= 0 ? at : c.trigger + shift;
        drv_.WaitFor(limit, [&] { return over() || RoleNow()->transform().position().x >= x; });
        if (over()) break;
        std::string path = "QOMBIApp/RunGame/Level/" + c.rope + "/RopeNode[" + std::to_string(c.node) + "]";
        if (!runner_.RunLine("drag-across " + path, err)) {
          note = "cut " + c.rope + ": " + err;
          return Out::Failed;
        }
      }
    drv_.WaitFor(limit - (drv_.Now() - start), over);
    seconds_ = drv_.Now() - start;
    run::Role* r = RoleNow();
    if (r && r->HasWin()) {
      if (!drv_.WaitFor(3, [] { return Nav() && Nav()->SubStateName() == "win"; })) {
        note = "no win screen";
        return Out::Failed;
      }
      return r->Died() ? Out::Failed : Out::Won;
    }
    if (r && r->Died()) {
      if (note.empty()) note = "at x " + std::to_string(r->transform().position().x);
      return Out::Died;
    }
    return Out::Timeout;
  }
  double seconds_ = 0;

 private:
  common::AutoplayDriver drv_;
  engine::ScenarioRunner& runner_;
};

// `--autoplay qombirun[:FROM-TO]`: the player's way, level after level
// through the win screen's next button.
engine::AutoplayResult Autoplay(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  RunSim sim(rt, runner);
  auto& drv = sim.drv();
  std::vector<RunPlan> plans;
  std::string err;
  if (!sim.Begin(from, to, plans)) return drv.result();
  bool running = false;
  for (int lv = from; lv <= to; ++lv) {
    const RunPlan* plan = PlanOf(plans, QOMBIData::CalRunGameRealLevel(lv, 6));
    QOMBIData* d = QOMBIApp::Data();
    if (!plan || !d) {
      drv.Failed(lv, "no plan for run level " + std::to_string(QOMBIData::CalRunGameRealLevel(lv, 6)));
      return drv.result();
    }
    if (!running && !(Nav() && Nav()->SubStateName() == "home" && d->RunGameVirtualLevel == lv) &&
        !sim.LoadHome(lv, err)) {
      drv.Failed(lv, err);
      return drv.result();
    }
    std::string note;
    Out o = sim.Play(*plan, 0.5f, !running, 0, false, note);
    char line[160];
    std::snprintf(line, sizeof line, "qombirun: level %d %s in %.2f s of play", lv, Name(o), sim.seconds_);
    if (o != Out::Won) {
      drv.Failed(lv, std::string(line) + (note.empty() ? "" : ": " + note));
      running = false;
      continue;
    }
    if (!drv.WaitFor(2, [&] { return d->RunGameVirtualLevel == lv + 1; }) ||
        engine::SettingsStore::Get().GetInt(QOMBIData::Pref_RunGameVirtualLevel) != lv + 1) {
      drv.Failed(lv, std::string(line) + ": the next level was not stored");
      running = false;
      continue;
    }
    drv.Won();
    engine::Log::Info(line);
    running = false;
    if (lv < to) {
      if (!drv.Tap("RunGameWinLayer.Btn_Next", err)) {
        drv.Failed(lv + 1, err);
        return drv.result();
      }
      running = drv.WaitFor(5, [&] {
        return Nav() && Nav()->SubStateName() == "gaming" && RoleNow() &&
               Nav()->GameRef()->m_LoadedLevel == QOMBIData::CalRunGameRealLevel(lv + 1, 6);
      });
    }
  }
  return drv.result();
}

// `--autoplay qombirunproof[:FROM-TO]`: each level is won with the plan
// after 0, 3 and 10 s on its run home and with every trigger 0.5 units early
// and late; each cut still wins at both ends of its window (which is at
// least 3 units, 8 on levels 1-5); with no cut the runner does not win; and
// every run ends within the level's length / 10 + 10 s. A level counts won
// when all of this holds.
engine::AutoplayResult Prove(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  RunSim sim(rt, runner);
  auto& drv = sim.drv();
  std::vector<RunPlan> plans;
  std::string err;
  if (!sim.Begin(from, to, plans)) return drv.result();
  for (int lv = from; lv <= to; ++lv) {
    const RunPlan* plan = PlanOf(plans, lv);
    if (!plan) {
      drv.Failed(lv, "no plan");
      continue;
    }
    std::string why;
    auto run = [&](const char* what, float idle, float shift, bool skip, Out want, int only = -1, float at = 0) {
      if (!why.empty()) return;
      std::string e, note;
      if (!sim.LoadHome(lv, e)) {
        why = std::string(what) + ": " + e;
        return;
      }
      Out o = sim.Play(*plan, idle, true, shift, skip, note, only, at);
      bool ok = want == Out::Died ? o != Out::Won && o != Out::Failed : o == want;
      if (!ok) why = std::string(what) + ": " + Name(o) + (note.empty() ? "" : " (" + note + ")");
    };
    run("idle 0", 0, 0, false, Out::Won);
    run("idle 3, triggers -0.5", 3, -0.5f, false, Out::Won);
    run("idle 10, triggers +0.5", 10, 0.5f, false, Out::Won);
    const float need = lv <= 5 ? 8.f : 3.f;
    for (size_t i = 0; i < plan->cuts.size() && why.empty(); ++i) {
      const RunCut& c = plan->cuts[i];
      if (c.to - c.from < need) {
        why = c.rope + ": window " + std::to_string(c.to - c.from) + " < " + std::to_string(need);
        break;
      }
      // The other cuts at their triggers, this one at each end of its window.
      std::string e, note;
      for (float at : {c.from, c.to}) {
        if (!why.empty()) break;
        if (!sim.LoadHome(lv, e)) {
          why = e;
          break;
        }
        // Plays the cuts in order, this one at `at`.
        RunPlan one = *plan;
        one.cuts[i].trigger = at;
        Out o = sim.Play(one, 0.2f, true, 0, false, note);
        if (o != Out::Won)
          why = c.rope + " cut at x " + std::to_string(at) + ": " + Name(o) + (note.empty() ? "" : " (" + note + ")");
      }
    }
    run("no cut", 0.2f, 0, true, Out::Died);
    if (why.empty()) {
      drv.Won();
      engine::Log::Info("qombirunproof: level " + std::to_string(lv) + " proved");
    } else {
      drv.Failed(lv, why);
    }
  }
  return drv.result();
}

const bool registered = [] {
  engine::Autoplayers::Register("qombirun", {1, 40, Autoplay});
  engine::Autoplayers::Register("qombirunproof", {1, 5, Prove});
  return true;
}();

}  // namespace

}  // namespace qombi::sim
