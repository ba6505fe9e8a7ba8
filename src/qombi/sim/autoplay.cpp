// The rescue levels' autoplayers, both through the real input on whatever
// fixed clock the runner steps (`--fixed-dt`):
//
//   pastime --autoplay qombi[:FROM-TO]        plays FROM..TO the player's way
//   pastime --autoplay qombiproof[:FROM-TO]   proves each level (see Prove)
//
// The default range is every level of the manifest.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/render/renderer.h"
#include "engine/scenario/autoplay.h"
#include "engine/store/settings_store.h"
#include "qombi/app.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/nav.h"
#include "qombi/rescue/player.h"
#include "qombi/rescue/qombi_data.h"
#include "qombi/rescue/screens.h"
#include "qombi/sim/sim.h"

namespace qombi::sim {

namespace {

QOMBINav* Nav() { return QOMBIApp::instance ? QOMBIApp::instance->GetQOMBINav() : nullptr; }
rescue::GameV2* Game() { return Nav() ? Nav()->GameRef() : nullptr; }
int RealOf(int v) { return QOMBIData::CalQOMBIRealLevel(v, 11); }

bool Playing() {
  auto* p = rescue::GameV2::GetPlayer();
  return Nav() && Game() && Game()->mStage && p && p->StateValue() == rescue::PlayerFSM::State::Default &&
         Nav()->SubStateName() == "gaming";
}

// The run-mode unlock dialog opens as play starts on the level after the
// unlock level; the player closes it. False when it would not close.
bool CloseUnlockDialog(Simulator& sim, std::string& err) {
  auto& rt = sim.driver().runtime();
  sim.driver().Wait(0.05);
  if (rt.FindAll<rescue::UnlockDialog>().empty()) return true;
  if (!sim.driver().Tap("UnlockDialog.Btn_Close", err)) return false;
  if (!sim.driver().WaitFor(2, [&] { return rt.FindAll<rescue::UnlockDialog>().empty(); })) {
    err = "the unlock dialog did not close";
    return false;
  }
  engine::Log::Info("closed the run-mode unlock dialog");
  return true;
}

int LastManifestLevel() {
  std::string err;
  int last = 0;
  for (const auto& p : ShippedPlans(err)) last = std::max(last, p.level);
  return last > 0 ? last : 1;
}

std::string Seconds(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f s", s);
  return b;
}

// `--autoplay qombi[:FROM-TO]`: stores FROM, opens the scene, starts from
// the home screen (level 1 starts at once), checks each level in place with
// its title, closes the run-mode unlock dialog when it opens, plays the
// level's plan, checks the win and the win screen, checks the next level
// stored and goes on through the next button. Past 260 the real level's plan
// plays.
engine::AutoplayResult Autoplay(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  Simulator sim(rt, runner);
  common::AutoplayDriver& drv = sim.driver();
  std::string err;
  auto plans = ShippedPlans(err);
  auto failAll = [&](int first, const std::string& why) {
    for (int lv = first; lv <= to; ++lv) drv.Failed(lv, why);
    return drv.result();
  };
  if (plans.empty()) return failAll(from, err.empty() ? "the manifest has no levels" : err);
  engine::SettingsStore::Get().SetInt(QOMBIData::Pref_Level, from);
  rt.LoadScene("QOMBIGame");
  if (from > 1) {
    if (!drv.WaitFor(10, [] { return Nav() && Game() && Game()->mStage && Nav()->SubStateName() == "home"; }))
      return failAll(from, "the home screen did not show");
    if (!drv.Tap("HomeLayerV2.Btn_Start", err)) return failAll(from, err);
  }
  bool ready = drv.WaitFor(10, Playing);
  for (int lv = from; lv <= to; ++lv) {
    const int real = RealOf(lv);
    auto fail = [&](const std::string& why) {
      drv.Failed(lv, "(real " + std::to_string(real) + ") " + why);
      // A failed level has no way on: the next one is loaded as the skip would.
      ready = lv < to && sim.LoadLevel(lv + 1, err);
    };
    const Plan* plan = PlanOf(plans, real);
    if (!plan) {
      fail("no plan in the manifest");
      continue;
    }
    if (!ready) {
      fail("the level is not in play");
      continue;
    }
    if (Game()->m_LoadedLevel != real) {
      fail("level " + std::to_string(Game()->m_LoadedLevel) + " is in place");
      continue;
    }
    if (!runner.RunLine("expect InfoLayerV2.m_LvText text \"第" + std::to_string(lv) + "关\"", err)) {
      fail("the title: " + err);
      continue;
    }
    if (!CloseUnlockDialog(sim, err)) {
      fail(err);
      continue;
    }
    Result r = sim.PlayLoaded(*plan);
    std::string line = std::string(OutcomeName(r.outcome)) + " in " + Seconds(r.seconds) + " of play" +
                       (r.note.empty() ? "" : ": " + r.note);
    if (r.outcome != Outcome::Won) {
      fail(line);
      continue;
    }
    // The win screen counts the win when it starts, a frame after it opens.
    QOMBIData* d = QOMBIApp::Data();
    drv.WaitFor(2, [&] { return d && d->QOMBIVirtualLevel == lv + 1; });
    if (!d || d->QOMBIVirtualLevel != lv + 1 ||
        engine::SettingsStore::Get().GetInt(QOMBIData::Pref_Level) != lv + 1) {
      fail(line + "; \"qombi_level\" is not " + std::to_string(lv + 1) + " after the win");
      continue;
    }
    engine::Log::Info("qombi: level " + std::to_string(lv) + " " + line);
    if (lv == to) {
      drv.Won();
      break;
    }
    if (!drv.Tap("WinLayerV2.Btn_Next", err)) {
      fail(line + "; " + err);
      continue;
    }
    ready = drv.WaitFor(10, [&] { return Playing() && Game()->m_LoadedLevel == RealOf(lv + 1); });
    if (!ready) {
      fail(line + "; level " + std::to_string(lv + 1) + " did not come into play after next");
      continue;
    }
    drv.Won();
  }
  return drv.result();
}

// What one level's proof measured.
struct Proof {
  std::string why;         // empty when proved
  int runs = 0;
  double play = 0;         // seconds of play simulated
  int orders = 0, losing = 0;
  double window = -1;      // narrowest timed window (s); < 0: no timed cut
};

// Each timed window sweeps at most this far to each side of the phase.
constexpr int kSweepSteps = 10;
constexpr float kSweepStep = 0.1f;
// Orders played: all when the cuts have no more, else a sample this big.
constexpr int kOrders = 24;
constexpr double kIdleSafe = 60;

// `--autoplay qombiproof[:FROM-TO]`: each level is proved when
//  (1) with no cut for 60 s the hero stays alive, tied and not won;
//  (2) the plan wins (the hero's win, the win screen, no fail screen before
//      it) after idle delays 0, 2.3 and 10 s, and with each cut's drag
//      started 3 frames early and 3 frames late;
//  (3) every timed cut wins on a run of phases 0.1 s apart around its own at
//      least 0.3 s wide (1 s on levels 1-10);
//  (4) from level 6 on, some other order of the same cuts loses;
//  (5) every drag of the plan cuts its own rope and no other.
// It measures the share of losing orders (all orders, or a fixed sample
// from the level's seed when there are many) and the narrowest window, and
// prints one line a level, "qombiproof: level N ok ... losing_share=X
// window=W" or "qombiproof: level N FAIL why".
Proof ProveLevel(Simulator& sim, int lv, const Plan& plan) {
  Proof pr;
  std::string err;
  auto play = [&](const char* what, const Variation& var, Result& r) {
    if (!sim.LoadLevel(lv, err) || !CloseUnlockDialog(sim, err)) {
      pr.why = std::string(what) + ": " + err;
      return false;
    }
    r = sim.PlayLoaded(plan, var);
    ++pr.runs;
    pr.play += r.seconds;
    return true;
  };
  auto mustWin = [&](const std::string& what, const Variation& var, Result* out = nullptr) {
    Result r;
    if (!play(what.c_str(), var, r)) return false;
    if (out) *out = r;
    if (r.outcome == Outcome::Won) return true;
    pr.why = what + ": " + OutcomeName(r.outcome) + " after " + Seconds(r.seconds) + (r.note.empty() ? "" : " (" + r.note + ")");
    return false;
  };
  // (1)
  if (!sim.LoadLevel(lv, err) || !CloseUnlockDialog(sim, err)) {
    pr.why = "load: " + err;
    return pr;
  }
  if (std::string w = sim.IdleSafe(kIdleSafe); !w.empty()) {
    pr.why = "no cut: " + w;
    return pr;
  }
  ++pr.runs;
  pr.play += kIdleSafe;
  // (2) and (5): the plan as written gives each drag's moment.
  Result base;
  if (!mustWin("plan", {}, &base)) return pr;
  if (!base.cutFault.empty()) {
    pr.why = "cut: " + base.cutFault;
    return pr;
  }
  for (float idle : {0.f, 2.3f, 10.f}) {
    Variation v;
    v.idle = idle;
    char what[32];
    std::snprintf(what, sizeof what, "idle %g", idle);
    if (!mustWin(what, v)) return pr;
  }
  const int n = static_cast<int>(plan.steps.size());
  for (int i = 0; i < n; ++i)
    for (int f : {-3, 3}) {
      Variation v;
      v.shiftStep = i;
      v.shiftFrames = f;
      v.nominal = base.cutAt;
      if (!mustWin("cut " + std::to_string(i + 1) + " " + (f < 0 ? "3 frames early" : "3 frames late"), v)) return pr;
    }
  // (3)
  const double need = lv <= 10 ? 1.0 : 0.3;
  for (int i = 0; i < n; ++i) {
    const Step& s = plan.steps[static_cast<size_t>(i)];
    if (!s.Timed()) continue;
    const int most = std::min(kSweepSteps, static_cast<int>(s.period / kSweepStep / 2));
    int won = 1;  // the phase itself (the plan)
    for (int dir : {-1, 1})
      for (int k = 1; k <= most; ++k) {
        Variation v;
        v.phaseStep = i;
        v.phase = std::fmod(s.phase + dir * k * kSweepStep + s.period, s.period);
        Result r;
        if (!play("window", v, r)) return pr;
        if (r.outcome != Outcome::Won) break;
        ++won;
      }
    double w = won * kSweepStep;
    if (pr.window < 0 || w < pr.window) pr.window = w;
    if (w + 1e-6 < need) {
      char b[96];
      std::snprintf(b, sizeof b, "cut %d: timed window %.1f s < %.1f s", i + 1, w, need);
      pr.why = b;
      return pr;
    }
  }
  // (4) and the losing share.
  for (const auto& order : ProofOrders(n, lv, kOrders)) {
    ++pr.orders;
    bool nominal = true;
    for (int i = 0; i < n; ++i) nominal = nominal && order[static_cast<size_t>(i)] == i;
    if (nominal) continue;
    Variation v;
    v.order = order;
    Result r;
    if (!play("order", v, r)) return pr;
    if (r.outcome != Outcome::Won) ++pr.losing;
  }
  if (lv >= 6 && pr.losing == 0)
    pr.why = n < 2 ? "one cut: no other order to lose" : "every order of the cuts wins";
  return pr;
}

engine::AutoplayResult Prove(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  Simulator sim(rt, runner, "qombiproof");
  common::AutoplayDriver& drv = sim.driver();
  std::string err;
  auto plans = ShippedPlans(err);
  // The scene opens on the home screen of the first level; every play
  // loads its level afresh (from the cache after the first).
  engine::SettingsStore::Get().SetInt(QOMBIData::Pref_Level, from);
  bool open = sim.Open();
  // The proof takes no pictures: frames are not drawn while it plays.
  engine::Renderer* renderer = rt.GetSystem<engine::Renderer>();
  if (renderer) renderer->drawFrames = false;
  for (int lv = from; lv <= to; ++lv) {
    auto t0 = std::chrono::steady_clock::now();
    const Plan* plan = PlanOf(plans, RealOf(lv));
    Proof pr;
    if (!open)
      pr.why = "the scene did not open";
    else if (!plan)
      pr.why = "no plan in the manifest" + (err.empty() ? "" : " (" + err + ")");
    else
      pr = ProveLevel(sim, lv, *plan);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (pr.why.empty()) {
      drv.Won();
      char window[16] = "none";
      if (pr.window >= 0) std::snprintf(window, sizeof window, "%.1f", pr.window);
      std::printf("qombiproof: level %d ok cuts=%zu runs=%d play=%.1f wall=%.2f losing_share=%.2f window=%s\n", lv,
                  plan->steps.size(), pr.runs, pr.play, wall,
                  pr.orders ? static_cast<double>(pr.losing) / pr.orders : 0.0, window);
    } else {
      drv.Failed(lv, pr.why);
      std::printf("qombiproof: level %d FAIL %s\n", lv, pr.why.c_str());
    }
    std::fflush(stdout);
  }
  if (renderer) renderer->drawFrames = true;
  return drv.result();
}

const bool registered = [] {
  engine::Autoplayers::Register("qombi", {1, 5, Autoplay, LastManifestLevel});
  engine::Autoplayers::Register("qombiproof", {1, 5, Prove, LastManifestLevel});
  return true;
}();

}  // namespace

}  // namespace qombi::sim
