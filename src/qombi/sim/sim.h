#pragma once
// The rescue-level simulator: plays a level's plan in the real QOMBIGame
// scene through the real input (each cut a horizontal drag across a rope
// node, read by GameInputV2) on whatever fixed clock the runner steps, and
// says whether the hero won, died or neither in time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/autoplay_driver.h"
#include "engine/runtime.h"
#include "engine/scenario/scenario.h"

namespace qombi::sim {

struct Step {
  std::string rope;   // the rope object's name under the level root
  int node = 0;       // the rope's child RopeNode[node] (0 next to the target)
  float wait = -1;    // seconds after the cut; < 0: until every body is still
  // A timed cut (period > 0): after the wait of the step before, the player
  // waits until (seconds since the level is in place) mod period reaches
  // phase, then starts the drag.
  float period = 0;
  float phase = 0;
  bool Timed() const { return period > 0; }
};

struct Plan {
  int level = 1;
  float idle = 1;     // seconds between play starting and the first cut
  float timeout = 12; // seconds after the last cut before giving up
  std::vector<Step> steps;
};

// Parses the level manifest ({"levels": [{"level", "idle", "timeout",
// "steps": [{"rope", "node", "wait": "still"|seconds, "period", "phase"}]},
// ...]}; other fields are ignored). False with "json-path: reason" in err.
bool ParsePlans(const std::string& text, std::vector<Plan>& out, std::string& err);
// The shipped plans (qombi/manifest.json in the resources).
std::vector<Plan> ShippedPlans(std::string& err);
// The plan of real level `level`, or null.
const Plan* PlanOf(const std::vector<Plan>& plans, int level);

// Seconds to wait from `now` (seconds since the level is in place) until
// now mod period reaches phase (0 when it is there; never a whole period).
double PhaseWait(double now, double period, double phase);

enum class Outcome { Won, Lost, Timeout, LoadFailed };
const char* OutcomeName(Outcome o);

// How one play departs from its plan (the proof's variations).
struct Variation {
  std::optional<float> idle;  // in place of the plan's idle
  int shiftStep = -1;         // this step's drag starts shiftFrames frames
  int shiftFrames = 0;        // from its nominal moment (needs nominal)
  std::vector<double> nominal;  // the nominal start of each drag (seconds since in place)
  int phaseStep = -1;         // this timed step's phase becomes phase
  float phase = 0;
  std::vector<int> order;     // step indices in the order played; empty: the plan's
};

struct Result {
  Outcome outcome = Outcome::Timeout;
  double seconds = 0;  // scene time from play starting to the outcome
  std::string note;
  std::vector<double> cutAt;  // when each drag started, seconds since the level was in place
  std::string cutFault;       // set when a drag did not cut exactly its rope
};

// Below this speed (units a second) a body counts as still.
constexpr float kStillSpeed = 0.05f;
// Whether every active dynamic body in rt is slower than kStillSpeed.
bool BodiesStill(engine::Runtime& rt);
// A cut is a horizontal drag this many design pixels long (about 4 world
// units in the level plane), centred on the node, lasting kDragSeconds.
constexpr int kDragPx = 120;
constexpr float kDragSeconds = 0.25f;

class Simulator {
 public:
  Simulator(engine::Runtime& rt, engine::ScenarioRunner& runner, const std::string& game = "qombi")
      : rt_(rt), runner_(runner), driver_(rt, runner, game) {}
  common::AutoplayDriver& driver() { return driver_; }
  // Opens the scene if it is not up; true when the rescue game is ready.
  bool Open();
  // Loads virtual level v (number) with auto-start and waits for play.
  bool LoadLevel(int v, std::string& err);
  // Plays the plan on the level in play (the hero hanging in the gaming
  // state) and waits for its end; a win counts once the win screen shows.
  Result PlayLoaded(const Plan& plan, const Variation& var = {});
  // Watches the level in play for `seconds` with no cut: empty when the hero
  // is still alive, tied and not won throughout, else what happened.
  std::string IdleSafe(double seconds);
  // Whether every dynamic body is slower than kStillSpeed.
  bool AllStill() const;
  double Now() const;
  // Seconds since the current level was put in place.
  double SincePlaced() const;
  // The frame clock (seconds a frame).
  double FrameTime() const;

 private:
  bool StepUntil(const std::function<bool()>& pred, double seconds) { return driver_.WaitFor(seconds, pred); }
  engine::Runtime& rt_;
  engine::ScenarioRunner& runner_;
  common::AutoplayDriver driver_;
};

// Our own small seeded generator (splitmix64) for the proof's sampled orders.
class SampleRng {
 public:
  explicit SampleRng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t Next();
  // Uniform in [0, n).
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t s_;
};

// The orders of n cuts the proof plays: every order (the plan's included)
// when n! <= limit, else `limit` orders drawn from the level's own seed.
std::vector<std::vector<int>> ProofOrders(int n, int level, int limit);

}  // namespace qombi::sim
