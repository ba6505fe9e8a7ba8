#pragma once
// The rescue-level simulator: plays a level's plan in the real QOMBIGame
// scene through the real input (each cut a horizontal drag across a rope
// node, read by GameInputV2) on whatever fixed clock the runner steps, and
// says whether the hero won, died or neither in time.
#include <optional>
#include <string>
#include <vector>

#include "common/autoplay_driver.h"
#include "engine/runtime.h"
#include "engine/scenario/scenario.h"

namespace qombi::sim {

struct Step {
  std::string rope;   // the rope object's name under the level root
  int node = 0;       // node index, 0 next to the anchor
  float wait = -1;    // seconds after the cut; < 0: until every body is still
};

struct Plan {
  int level = 1;
  float idle = 1;     // seconds between the level being in place and the first cut
  float timeout = 12; // seconds after the last cut before giving up
  std::vector<Step> steps;
};

// Parses the plans manifest ({"levels": [...]}); false with err on bad text.
bool ParsePlans(const std::string& text, std::vector<Plan>& out, std::string& err);
// The shipped plans (qombi/manifest.json in the resources).
std::vector<Plan> ShippedPlans(std::string& err);

enum class Outcome { Won, Lost, Timeout, LoadFailed };
const char* OutcomeName(Outcome o);

struct Result {
  Outcome outcome = Outcome::Timeout;
  double seconds = 0;  // scene time from the level being in place to the outcome
  std::string note;
};

// Below this speed (units a second) a body counts as still.
constexpr float kStillSpeed = 0.05f;

class Simulator {
 public:
  Simulator(engine::Runtime& rt, engine::ScenarioRunner& runner) : rt_(rt), runner_(runner), driver_(rt, runner, "qombi") {}
  common::AutoplayDriver& driver() { return driver_; }
  // Opens the scene if it is not up; true when the rescue game is ready.
  bool Open();
  // Loads virtual level v (number) with auto-start and waits for it.
  bool LoadLevel(int v, std::string& err);
  // Plays the plan; with viaNext the level is reached the player's way,
  // through the win screen's next button of the level before.
  Result Play(const Plan& plan, bool viaNext = false);
  // Whether every dynamic body is slower than kStillSpeed.
  bool AllStill() const;
  double Now() const;

 private:
  bool StepUntil(const std::function<bool()>& pred, double seconds) { return driver_.WaitFor(seconds, pred); }
  engine::Runtime& rt_;
  engine::ScenarioRunner& runner_;
  common::AutoplayDriver driver_;
};

}  // namespace qombi::sim
