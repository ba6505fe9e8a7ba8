#include "qombi/sim/sim.h"

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/physics/components.h"
#include "engine/scenario/autoplay.h"
#include "qombi/app.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/nav.h"
#include "qombi/rescue/player.h"
#include "qombi/rescue/rope.h"

namespace qombi::sim {

using nlohmann::json;

bool ParsePlans(const std::string& text, std::vector<Plan>& out, std::string& err) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("levels") || !j["levels"].is_array()) {
    err = "expected {\"levels\": [...]}";
    return false;
  }
  out.clear();
  for (size_t i = 0; i < j["levels"].size(); ++i) {
    const json& e = j["levels"][i];
    std::string at = "$.levels[" + std::to_string(i) + "]";
    if (!e.is_object() || !e.contains("level") || !e["level"].is_number_integer() || !e.contains("steps") ||
        !e["steps"].is_array()) {
      err = at + ": expected level and steps";
      return false;
    }
    Plan p;
    p.level = e["level"].get<int>();
    if (e.contains("idle") && e["idle"].is_number()) p.idle = e["idle"].get<float>();
    if (e.contains("timeout") && e["timeout"].is_number()) p.timeout = e["timeout"].get<float>();
    for (size_t k = 0; k < e["steps"].size(); ++k) {
      const json& s = e["steps"][k];
      if (!s.is_object() || !s.contains("rope") || !s["rope"].is_string() || !s.contains("node") ||
          !s["node"].is_number_integer() || s["node"].get<int>() < 0) {
        err = at + ".steps[" + std::to_string(k) + "]: expected rope and node";
        return false;
      }
      Step st;
      st.rope = s["rope"].get<std::string>();
      st.node = s["node"].get<int>();
      if (s.contains("wait") && s["wait"].is_number()) st.wait = s["wait"].get<float>();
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

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    case Outcome::Timeout: return "timeout";
    case Outcome::LoadFailed: return "load failed";
  }
  return "?";
}

double Simulator::Now() const { return driver_.Now(); }

bool Simulator::Open() {
  if (QOMBIApp::instance && QOMBIApp::instance->GetQOMBINav()) return true;
  rt_.LoadScene("QOMBIGame");
  return StepUntil([] { return QOMBIApp::instance && QOMBIApp::instance->GetQOMBINav() &&
                               QOMBIApp::instance->GetQOMBINav()->GameRef(); },
                   3);
}

bool Simulator::LoadLevel(int v, std::string& err) {
  QOMBINav* nav = QOMBIApp::instance ? QOMBIApp::instance->GetQOMBINav() : nullptr;
  rescue::GameV2* game = nav ? nav->GameRef() : nullptr;
  if (!game) {
    err = "the rescue game is not up";
    return false;
  }
  int before = game->m_LoadSerial;
  nav->LoadLevel(v, true);
  bool ok = StepUntil([&] {
    return game->m_LoadSerial > before && rescue::GameV2::GetPlayer() && rescue::GameV2::GetPlayer()->StateValue() ==
                                                                             rescue::PlayerFSM::State::Default &&
           nav->SubStateName() == "gaming";
  }, 10);
  if (!ok) err = "level " + std::to_string(v) + " did not load";
  return ok;
}

bool Simulator::AllStill() const {
  for (auto* rb : rt_.FindAll<engine::Rigidbody>()) {
    if (rb->isKinematic || !rb->gameObject()->activeInHierarchy()) continue;
    if (glm::length(rb->velocity()) >= kStillSpeed) return false;
  }
  return true;
}

Result Simulator::Play(const Plan& plan, bool viaNext) {
  Result r;
  std::string err;
  bool loaded = false;
  if (viaNext && Open()) {
    QOMBINav* nav = QOMBIApp::instance->GetQOMBINav();
    QOMBIData* d = QOMBIApp::Data();
    // The win screen counts the win when it starts, a frame after it opens.
    StepUntil([&] { return nav->SubStateName() == "win" && d && d->QOMBIVirtualLevel == plan.level; }, 3);
    if (d && d->QOMBIVirtualLevel == plan.level && driver_.Tap("WinLayerV2.Btn_Next", err))
      loaded = StepUntil([&] {
        auto* p = rescue::GameV2::GetPlayer();
        return p && p->StateValue() == rescue::PlayerFSM::State::Default && nav->SubStateName() == "gaming";
      }, 10);
  }
  if (!loaded && (!Open() || !LoadLevel(plan.level, err))) {
    r.outcome = Outcome::LoadFailed;
    r.note = err.empty() ? "the scene did not open" : err;
    return r;
  }
  double start = Now();
  auto done = [] {
    auto* p = rescue::GameV2::GetPlayer();
    return p && (p->Win() || p->Died());
  };
  driver_.Wait(plan.idle);
  for (const Step& s : plan.steps) {
    if (done()) break;
    // The rope lies directly under the level root (named after the level).
    rescue::GameV2* game = rescue::GameV2::instance;
    std::string root = game && game->mObjLevel ? engine::PathOf(game->mObjLevel.get()) : "QOMBIApp/Game/Level";
    std::string path = root + "/" + s.rope + "/RopeNode[" + std::to_string(s.node) + "]";
    if (!runner_.RunLine("drag-across " + path, err)) {
      r.note = "cut " + s.rope + "[" + std::to_string(s.node) + "]: " + err;
      break;
    }
    if (s.wait >= 0)
      StepUntil(done, s.wait);
    else
      StepUntil([&] { return done() || AllStill(); }, plan.timeout);
  }
  StepUntil(done, plan.timeout);
  auto* p = rescue::GameV2::GetPlayer();
  r.seconds = Now() - start;
  r.outcome = p && p->Win() ? Outcome::Won : p && p->Died() ? Outcome::Lost : Outcome::Timeout;
  return r;
}

namespace {

// `pastime --autoplay qombi[:FROM-TO]`: each level's plan through the real
// input, then on through the win screen's next button like a player.
engine::AutoplayResult Autoplay(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  std::string err;
  auto plans = ShippedPlans(err);
  Simulator sim(rt, runner);
  common::AutoplayDriver& drv = sim.driver();
  for (int lv = from; lv <= to; ++lv) {
    const Plan* plan = nullptr;
    for (const auto& p : plans)
      if (p.level == lv) plan = &p;
    if (!plan) {
      drv.Failed(lv, "no plan" + (err.empty() ? "" : " (" + err + ")"));
      continue;
    }
    Result r = sim.Play(*plan, lv > from && drv.result().won > 0);
    char line[160];
    std::snprintf(line, sizeof line, "qombi: level %d %s in %.2f s of play", lv, OutcomeName(r.outcome), r.seconds);
    if (r.outcome == Outcome::Won) {
      drv.Won();
      engine::Log::Info(line);
    } else {
      drv.Failed(lv, std::string(OutcomeName(r.outcome)) + " after " + line + (r.note.empty() ? "" : ": " + r.note));
    }
  }
  return drv.result();
}

const bool registered = [] {
  engine::Autoplayers::Register("qombi", {1, 5, Autoplay});
  return true;
}();

}  // namespace

}  // namespace qombi::sim
