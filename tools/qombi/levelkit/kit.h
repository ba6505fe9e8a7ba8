#pragma once
// The level kit: JSON pieces of a rescue level (meshes, colliders, bodies,
// anchors, ropes, grounds, kit props by template key) and the Builder a
// motif adds them through. Nothing here knows the engine: it writes the
// template documents the game loads.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rng.h"

namespace qombi::levelkit {

using nlohmann::json;

// Layers and tags of the rescue game that the kit's pieces use.
namespace layer {
constexpr int Default = 0, Ground = 9, LinkPoint = 11, DeadZone = 12, Animal = 13, Enemy = 14, Middle = 15;
}
// MyGround.m_ToPlayer values.
namespace to_player {
constexpr int Default = 0, DirPoint = 1, Target = 2;
}
// Rope.m_linkedType values.
namespace linked {
constexpr int Player = 0, RotateBrick = 1, Fallable = 2, Saw = 3, Monkey = 4;
}

// The safe frame every level keeps to (visible on 9:16 to 9:20).
constexpr double kFrameX = 10, kFrameBottom = 9, kFrameTop = 45;
// The room floor's top and the door's exit point.
constexpr double kFloorTop = 9, kExitX = 7, kExitY = 10.5;
// How far above a ground's top a walker's point lies (DirPoint, pipe ends).
constexpr double kWalkY = 1.6;
// A tier's slab.
constexpr double kTierThick = 1.2;

// Rounded to a thousandth, so written numbers are short and the same
// whatever order the arithmetic took.
double R(double v);
json V3(double x, double y, double z = 0);
// A number as people write it ("17.2"), for messages.
std::string Fmt(double v);

// Pieces.
json Mesh(const std::string& name, json pos, json scale, const std::string& mesh, const std::string& color,
          json rot = nullptr, bool shadows = true);
json BoxCollider(json size, json center = nullptr, bool trigger = false);
json Point(const std::string& name, double x, double y);
// A scene event listener entry: {"target", "type", "handler"} (+ "value").
json Listener(const std::string& target, const std::string& type, const std::string& handler,
              json value = nullptr);
// A ground slab centred at (x, y) of size w × h (depth d) with a MyGround
// (toPlayer, and its m_tTarget path when not empty).
json Ground(const std::string& name, double x, double y, double w, double h, double d, const std::string& tag,
            int toPlayer, const std::string& target, const std::string& color);
// A fixed rope anchor: kinematic body, character joint, nail and cap.
json Anchor(const std::string& name, double x, double y);
// A rope object; its line and node settings are the kit's own.
json RopeObject(const std::string& name, const std::string& anchor, const std::string& target, int linkedType,
                json listeners = json::array());
// An instance of a kit template (props, actors, grounds) by key, such as
// "pf_qombiIronWeight"; extra components are added to its root.
json Prop(const std::string& key, const std::string& name, double x, double y, json components = json::array(),
          json rot = nullptr);

// A strip of spikes on "DeadZone" (tag "trip_2") centred at (x, y), w wide.
json SpikeStrip(const std::string& name, double x, double y, double w);

// Nodes a rope of this length gets: ⌊length / 0.5⌋.
int RopeNodes(double ax, double ay, double tx, double ty);

// Where a tier's or a hazard's pieces may go.
struct Tier {
  int index = 0;            // 0: the first floor below the hero
  bool door = false;        // the room floor with the exit
  double top = kFloorTop;   // the ground's top
  double left = -10, right = 10;
  int dir = 1;              // the way the hero walks on it (+1 right)
  double land = 0;          // where he comes down on it
  double leave = kExitX;    // where his walk on it ends (an edge, a pipe, the exit)
  double drop = 0;          // where he comes down on the next floor
  bool dropSet = false;
  double ceiling = kFrameTop;  // free up to this height above it
  std::string ground;       // the ground object's name
};

// One hazard's stretch of a tier's walk: from `from` to `to` in the walk's
// direction (so from < to when dir is +1).
struct Slot {
  const Tier* tier = nullptr;
  double from = 0, to = 0;
  int dir = 1;
  double floor = kFloorTop;    // the ground's top
  double ceiling = kFrameTop;  // free up to here
  // The point t (0 … 1) along the stretch.
  double At(double t) const { return from + (to - from) * t; }
  double Length() const { return (to - from) * dir; }
};

struct RopeInfo {
  std::string name;
  int nodes = 0;
  bool hero = false;
  double ax = 0, ay = 0, tx = 0, ty = 0;  // anchor and target at the start
  // Where the level starts, the point i + 1 half-units from the anchor's
  // end of the rope. Plans number nodes the other way (node i is the rope's
  // child RopeNode[i], 0 next to the target), so the clearance check below
  // looks at the mirrored node, with a reach (kDragReach) wider than the
  // simulator's drag; what guards a shipped plan is the proof's check that
  // each drag cuts exactly its rope.
  double NodeX(int i) const;
  double NodeY(int i) const;
};

// A cut is a horizontal drag this far either side of its node (200 design
// pixels on the widest screen, with the detector's reach): another rope
// crossing that line would be cut too.
constexpr double kDragReach = 4.2;

// A plan step: a cut of `rope` at `node`, then a wait ("still" when wait
// < 0); timed cuts wait for (scene seconds) mod period to reach phase.
// kAnyNode lets the builder pick the node whose drag meets no other rope.
constexpr int kAnyNode = -1;
struct PlanStep {
  std::string rope;
  int node = kAnyNode;
  double wait = -1;
  double period = 0, phase = 0;
};

struct BuildError {
  std::string where;  // a JSON path below the motif ("params.top"), or ""
  std::string reason;
};

// The level being built. Motifs add nodes, ropes, cuts and actors; the
// expander lays the sections out in order under the level root.
class Builder {
 public:
  enum class Section { Base, Hero, Anchors, Body, Ropes };

  Builder(int level, uint64_t seed);
  int level() const { return level_; }
  // The level's own generator (seeded from the description's seed): for
  // what a motif varies beyond its parameters (colours, small offsets).
  Rng& rng() { return rng_; }

  // Adds a node under the root; its name must be unique there.
  json& Add(json node, Section s = Section::Body);
  // A root name not used yet: base, else base2, base3 …
  std::string Unique(const std::string& base) const;
  bool Has(const std::string& name) const { return names_.count(name) > 0; }

  // The hero (pf_qombiHero, "Hero") at (x, y); his tie point is there too.
  void PlaceHero(double x, double y);
  bool HasHero() const { return heroSet_; }
  // The highest top the first tier may have (a rig's pieces beside him).
  void LimitFirstTier(double top) { firstTierTop_ = std::min(firstTierTop_, top); }
  double firstTierTop() const { return firstTierTop_; }
  // Where he comes down on the first floor (his x unless a rig says).
  void SetLanding(double x) { landing_ = x; landingSet_ = true; }
  double landing() const { return landingSet_ ? landing_ : heroX_; }
  double heroX() const { return heroX_; }
  double heroY() const { return heroY_; }

  // A rope `name` from a new anchor at (ax, ay) to the link point `target`
  // (a path under the root) lying at (tx, ty). The anchor is named
  // anchorName, or the rope's name with "Rope" made "Anchor". anchorExtra
  // are components added to the anchor (a MoveFixPoint …).
  const RopeInfo& AddRope(const std::string& name, double ax, double ay, const std::string& target, double tx,
                          double ty, int linkedType = linked::Fallable, json listeners = json::array(),
                          const std::string& anchorName = "", json anchorExtra = json::array());
  // A rope from (ax, ay) to the hero's tie point.
  const RopeInfo& AddHeroRope(const std::string& name, double ax, double ay, json listeners = json::array(),
                              const std::string& anchorName = "", json anchorExtra = json::array());
  const std::map<std::string, RopeInfo>& ropes() const { return ropes_; }
  // The node of `rope` nearest its middle whose drag stays clear of every
  // other rope (at the start), else the clearest; and that distance.
  int ClearNode(const std::string& rope, double* clearance = nullptr) const;
  // How far the drag at node i of `rope` stays from the other ropes.
  double Clearance(const std::string& rope, int node) const;

  // The intended plan: hazard cuts (in the order added) come before the
  // hero's release cuts (in the order added); kAnyNode steps get ClearNode.
  void HazardCut(const PlanStep& s) { hazardCuts_.push_back(s); }
  void ReleaseCut(const PlanStep& s) { releaseCuts_.push_back(s); }
  std::vector<PlanStep> IntendedPlan() const;
  // Seconds added to the plan's timeout (long walks, pipes).
  void ExtendTimeout(double s) { timeout_ += s; }
  double timeout() const { return timeout_; }

  // Names of the actors the level holds (for the manifest).
  void AddActor(const std::string& name) { actors_.push_back(name); }
  const std::vector<std::string>& actors() const { return actors_; }
  // Stage lists: tinted objects and collider pairs that ignore each other.
  void MainColor(const std::string& path) { mainColor_.push_back(path); }
  void IgnorePair(const std::string& a, const std::string& b) { ignore_.push_back({{"obj1", a}, {"obj2", b}}); }
  // Counts a hazard and marks the level timed.
  void CountHazards(int n) { hazards_ += n; }
  void MarkTimed() { timed_ = true; }
  int hazards() const { return hazards_; }
  bool timed() const { return timed_; }

  // The motif now adding pieces (for the safe-frame report).
  void SetOwner(int motif) { owner_ = motif; }

  // Every node outside the safe frame: (motif index, name, x, y).
  struct Outside {
    int motif;
    std::string name;
    double x, y;
  };
  std::vector<Outside> OutsideFrame() const;

  // The level root, sections in order.
  json Finish(const std::string& rootName, const std::string& comment) const;

 private:
  int level_;
  Rng rng_;
  struct Node {
    int owner;
    json node;
  };
  std::map<Section, std::vector<Node>> sections_;
  std::map<std::string, int> names_;
  std::map<std::string, RopeInfo> ropes_;
  std::vector<PlanStep> hazardCuts_, releaseCuts_;
  std::vector<std::string> actors_;
  std::vector<std::string> mainColor_;
  json ignore_ = json::array();
  bool heroSet_ = false;
  double heroX_ = 0, heroY_ = 0;
  double landing_ = 0;
  double firstTierTop_ = kFrameTop;
  bool landingSet_ = false;
  double timeout_ = 12;
  int hazards_ = 0;
  bool timed_ = false;
  int owner_ = -1;
};

}  // namespace qombi::levelkit
