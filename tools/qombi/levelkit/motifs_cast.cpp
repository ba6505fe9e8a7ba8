// The cast motifs: hazards built from the rescue game's actors, each with
// the cut that deals with it before the hero is let go. Released first,
// the hero walks into the hazard and dies; idle, nothing reaches him where
// he hangs.
//
//   drop    an iron weight or a spiked iron let fall on a gunman, a knife
//           thrower or a grenadier (GiveForceComp.CB_Lv30 sets it free)
//   shove   a block tied back beside a shooter; the cut calls
//           GiveForceComp.CB_223, which shoves it into him
//   lure    a chicken leg let fall beyond a tiger or a bear: it runs to it
//           and eats for good (and the hero walks through it)
//   brick   a brick let fall on a dog
//   bucket  a bucket let fall on a fire across the way
//   blast   a bomb let fall on (or a detonator fired beside) a turret aimed
//           along the way, or a board wall hiding a chicken leg from a tiger
//           or a bear
//   croc    an iron weight let fall on a crocodile lying in the way
//
// Pinned props. A prop hanging on a rope of light links swings, sags and
// now and then bobs metres down (a solid one more than the bomb, whose
// collider is a trigger): an idle minute would drop a bucket into its fire
// or a weight onto its target, and a bomb swings into the hanging hero.
// So the props hang pinned: kinematic bodies
// on their ropes, which the rope's first cut sets free through the scene
// event GiveForceComp.CB_Lv30 (CB_223 for the shove); they then fall from
// rest.
//
// Depth. The hero walks at z = 0 through whatever a hazard leaves behind,
// and a landed weight, spiked iron or brick would stop or kill him there.
// So their targets stand a little in front of his walk (kActorZ: shots and
// rays from there still meet his capsule of radius 0.6) and these props
// hang further forward (kWeaponZ: their boxes, 1 deep, reach the target
// and miss him). In front, not behind: his walk through the door goes back
// to z = 4, through whatever lies behind him there, and a struck prop may
// slide a few units. Their ropes run from an anchor at z = 0 forward down
// to them. The plan cuts node 1, the rope's second RopeNode child from
// the prop (plans count from the target); the proof checks the drag there
// cuts that rope and no other.
#include <algorithm>
#include <cmath>

#include "motif.h"

namespace qombi::levelkit {

namespace {

constexpr double kActorZ = -0.45, kWeaponZ = -1.3;
constexpr double kGravity = 9.81;

double Clamp(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

json AtDepth(json node, double z) {
  node["position"][2] = R(z);
  return node;
}

// Turned half a turn about y (what faces +x at identity then faces -x).
json Turned(json node, bool turn) {
  if (turn) node["rotation"] = V3(0, 180, 0);
  return node;
}

std::string Len(double v) { return Fmt(v) + (std::abs(v - 1) < 1e-9 ? " unit" : " units"); }

// The slot's x range, low to high.
struct Span {
  double lo, hi;
  explicit Span(const Slot& s) : lo(std::min(s.from, s.to)), hi(std::max(s.from, s.to)) {}
  double width() const { return hi - lo; }
};

// Places a piece `width` wide (in x) in the slot: `at` (0 … 1) slides it
// from the low end to the high end. Returns its low edge.
double Fit(const Slot& s, double at, double width, const std::string& what) {
  Span sp(s);
  if (sp.width() + 1e-9 < width)
    throw BuildError{"", what + " needs " + Len(width) + " of the way; the stretch has " + Len(sp.width())};
  return sp.lo + Clamp(at, 0, 1) * (sp.width() - width);
}

// The hero's capsule (radius 0.6, 3 tall) where he hangs: the distance of
// a point from it.
double FromHero(const Builder& b, double x, double y) {
  double cy = Clamp(y, b.heroY() - 0.9, b.heroY() + 0.9);
  return std::max(0.0, std::hypot(x - b.heroX(), y - cy) - 0.6);
}

void KeepBlastFromHero(const Builder& b, double x, double y, const std::string& what) {
  constexpr double kReach = 4.0, kMargin = 0.4;
  double d = FromHero(b, x, y);
  if (d < kReach + kMargin)
    throw BuildError{"", what + " at (" + Fmt(x) + ", " + Fmt(y) + ") would reach the hanging hero (" + Fmt(d) +
                             " from him, its reach is " + Fmt(kReach) + ")"};
}

void KeepAnchorInRoom(const Slot& s, double ay, const std::string& param, const std::string& what) {
  if (ay > s.ceiling - 0.5)
    throw BuildError{"params." + param, what + "'s anchor (y " + Fmt(ay) + ") is above the room it has (" +
                                            Fmt(s.ceiling) + ")"};
}

json LinkPoint(double y) {
  return {{"name", "LinkPoint"},
          {"layer", layer::LinkPoint},
          {"tag", "normal_linkPoint"},
          {"position", V3(0, y, 0)},
          {"components", json::array({{{"type", "Rigidbody"}, {"mass", 0.2}, {"constraints", 56}, {"drag", 0.5}},
                                      {{"type", "FixedJoint"}, {"connectedBody", ".."}}})},
          {"children", json::array({Mesh("Ring", V3(0, 0, 0), V3(0.3, 0.3, 0.3), "sphere", "#85929E")})}};
}

// A pinned prop: its tag, layer, box (or sphere), body mass and the link
// point above its centre follow the kit template of the same prop, as its
// look does; its connector is the template's.
enum class Pinned { Weight, Spiked, Brick, Block, Leg, Bucket, Bomb };

struct PinnedShape {
  const char* tag;
  int layer;
  double w, h;  // the box; a sphere of radius w / 2 when h is 0
  double link;  // the link point above the centre
  double mass;
  const char* connector;
  bool trigger = false;
};

PinnedShape ShapeOf(Pinned w) {
  switch (w) {
    case Pinned::Weight: return {"tietuo", layer::DeadZone, 1.6, 1.2, 0.9, 5, "qombi::FallableTieTuoRopeConnector"};
    case Pinned::Spiked: return {"tie_ci", layer::DeadZone, 1.6, 1.2, 0.8, 3, "qombi::FallableTieCiConnector"};
    case Pinned::Brick: return {"basic_brick", layer::Ground, 2.4, 0.9, 0.6, 1, "qombi::FallableBaseBrickConnector"};
    case Pinned::Block: return {"tietuo", layer::DeadZone, 1.6, 1.2, 0.9, 25, "qombi::FallableTieTuoRopeConnector"};
    case Pinned::Leg: return {"chicken_leg", layer::Middle, 1.0, 0, 0.6, 1, "qombi::FallableChickenLegConnector"};
    case Pinned::Bucket: return {"bucket", layer::Middle, 1.2, 1.3, 0.9, 1, "qombi::BreakerConnector"};
    case Pinned::Bomb: return {"bomb", layer::DeadZone, 1.4, 0, 1.0, 1, "qombi::FallableBombConnector", true};
  }
  return {};
}

json PinnedLook(Pinned w) {
  switch (w) {
    case Pinned::Weight:
    case Pinned::Block:
      return json::array({Mesh("Mesh", V3(0, 0, 0), V3(1.6, 1.2, 1), "cube", "#37474F"),
                          Mesh("Top", V3(0, 0.7, 0), V3(0.8, 0.3, 0.8), "cube", "#455A64"),
                          Mesh("Label", V3(0, 0, -0.52), V3(0.9, 0.4, 0.05), "cube", "#ECEFF1")});
    case Pinned::Spiked: {
      json look = json::array({Mesh("Mesh", V3(0, 0, 0), V3(1.6, 1.0, 1), "cube", "#546E7A")});
      for (int i = 0; i < 4; ++i)
        look.push_back(Mesh("Spike" + std::to_string(i), V3(-0.6 + 0.4 * i, -0.6, 0), V3(0.3, 0.3, 0.3), "cube",
                            "#CFD8DC", V3(0, 0, 45)));
      return look;
    }
    case Pinned::Brick:
      return json::array({Mesh("Mesh", V3(0, 0, 0), V3(2.4, 0.9, 1), "cube", "#B5651D"),
                          Mesh("Band", V3(0, 0, 0), V3(2.42, 0.12, 1.02), "cube", "#8D4A17")});
    case Pinned::Bomb:
      return json::array({Mesh("Mesh", V3(0, 0, 0), V3(1.2, 1.2, 1.2), "sphere", "#263238"),
                          Mesh("Fuse", V3(0, 0.7, 0), V3(0.18, 0.15, 0.18), "cylinder", "#C0A060"),
                          Mesh("Spark", V3(0, 0.95, 0), V3(0.25, 0.25, 0.25), "sphere", "#FFB300")});
    case Pinned::Leg:
      return json::array({Mesh("Meat", V3(0, 0, 0), V3(1.0, 0.8, 0.8), "sphere", "#C46A2B"),
                          Mesh("Bone", V3(0, -0.6, 0), V3(0.2, 0.25, 0.2), "cylinder", "#FFF8E1")});
    case Pinned::Bucket: {
      // The bucket's model tips over in "bucket_broken" (BreakerConnector).
      auto clip = [](const char* name, const char* wrap, double len, const char* prop, json a, json b) {
        return json{{"name", name},
                    {"clip",
                     {{"name", name},
                      {"wrap", wrap},
                      {"length", len},
                      {"tracks", json::array({{{"path", "Mesh"},
                                               {"property", prop},
                                               {"keys", json::array({json::array({0, a}), json::array({len, b})})}}})}}}};
      };
      json animator = {{"type", "Animator"},
                       {"controller",
                        {{"layer", "Base Layer"},
                         {"default", "待机"},
                         {"states", json::array({clip("待机", "loop", 1, "scale", V3(1.2, 0.65, 1), V3(1.2, 0.65, 1)),
                                                 clip("bucket_broken", "clamp", 0.4, "rotation", V3(0, 0, 0),
                                                      V3(0, 0, 120))})}}}};
      json model = {{"name", "Model"},
                    {"components", json::array({animator})},
                    {"children", json::array({Mesh("Mesh", V3(0, 0, 0), V3(1.2, 0.65, 1), "cylinder", "#1E88E5"),
                                              Mesh("Water", V3(0, 0.62, 0), V3(1.0, 0.05, 0.8), "cylinder",
                                                   "#81D4FA")})}};
      json splash = {{"name", "Splash"},
                     {"components", json::array({{{"type", "ParticleSystem"},
                                                  {"duration", 1},
                                                  {"looping", false},
                                                  {"playOnAwake", false},
                                                  {"startLifetime", 0.8},
                                                  {"startSpeed", 5},
                                                  {"startSize", 0.3},
                                                  {"startColor", "#4FC3F7"},
                                                  {"gravityModifier", 0.6},
                                                  {"rateOverTime", 0},
                                                  {"bursts", json::array({json::array({0, 40})})},
                                                  {"coneAngle", 60},
                                                  {"randomSeed", 5}}})}};
      return json::array({model, splash});
    }
  }
  return json::array();
}

// A pinned prop centred at (x, y, z) and its rope from an anchor `nodes`
// / 2 above its link point; the rope's first cut calls `handler` of its
// GiveForceComp. Returns the rope.
const RopeInfo& PinnedProp(Builder& b, Pinned w, const std::string& name, double x, double y, double z, int nodes,
                           const std::string& handler) {
  PinnedShape s = ShapeOf(w);
  json kids = PinnedLook(w);
  kids.push_back(LinkPoint(s.link));
  json collider = s.h > 0 ? BoxCollider(V3(s.w, s.h, 1)) : json{{"type", "SphereCollider"}, {"radius", R(s.w / 2)}};
  if (s.trigger) collider["isTrigger"] = true;
  json connector = {{"type", s.connector}, {"m_objLinkPoint", name + "/LinkPoint"}};
  if (w == Pinned::Bucket) connector["m_psEffect"] = name + "/Splash";
  b.Add({{"name", name},
         {"layer", s.layer},
         {"tag", s.tag},
         {"position", V3(x, y, z)},
         {"components", json::array({{{"type", "Rigidbody"}, {"mass", s.mass}, {"isKinematic", true}, {"constraints", 56}},
                                     collider, connector, {{"type", "qombi::GiveForceComp"}},
                                     {{"type", "qombi::MyCollisionComp"}}})},
         {"children", kids}});
  // A rope slanting to a prop in front of the walk gets, at this length,
  // as many nodes as its height gives.
  double link = y + s.link, ay = link + nodes / 2.0 + 0.05;
  return b.AddRope(name + "Rope", x, ay, name + "/LinkPoint", x, link, linked::Fallable,
                   json::array({Listener(name, "qombi::GiveForceComp", handler)}), name + "Anchor");
}

// The node a plan cuts (RopeNode[i], counted from the target): on a rope
// slanting forward, node 1; on a rope in the walk's plane, any clear one.
int CutNode(const RopeInfo& r, double z) { return z != 0 ? std::min(1, r.nodes - 1) : kAnyNode; }

double FallTime(double h) { return std::sqrt(2 * std::max(0.0, h) / kGravity); }

// ---- the shooters ----

const char* const kShooters[] = {"pf_qombiGunman", "pf_qombiKnifeThrower", "pf_qombiGrenadier"};
constexpr double kShooterHeight = 2.8;

// A shooter standing at x in front of the walk. The grenadier throws
// towards where the hero comes from (it throws to +x unturned): walking up
// to it he meets a grenade in flight for sure once he has 7 to walk (its
// grenades fly 9 in 0.9 s, one a second); they must neither fly through
// nor blast the hanging hero.
void AddShooter(Builder& b, const Slot& s, int kind, const std::string& name, double x) {
  const char* key = kShooters[kind];
  bool grenadier = kind == 2;
  int toward = -s.dir;
  b.Add(Turned(AtDepth(Prop(key, name, x, s.floor), kActorZ), grenadier && toward < 0));
  b.AddActor(key);
  if (!grenadier) return;
  constexpr double kGrenadeRun = 7;
  if ((x - s.tier->land) * s.dir < kGrenadeRun)
    throw BuildError{"params.at", "the grenadier stands " + Len((x - s.tier->land) * s.dir) +
                                      " from where the hero comes down; it needs " + Len(kGrenadeRun) +
                                      " to be sure of him"};
  // Thrown from 1.3 ahead and 2.2 up at (10, 2): down on the floor after t.
  double t = (2 + std::sqrt(4 + 2 * kGravity * 2.2)) / kGravity;
  double x0 = x + toward * 1.3, x1 = Clamp(x0 + toward * 10 * t, -12.5, 12.5);
  KeepBlastFromHero(b, x1, s.floor, "the grenades' blast");
  bool under = (b.heroX() - x0) * (b.heroX() - x1) <= 0;
  if (under && b.heroY() - 1.5 < s.floor + 2.4 + 0.8)
    throw BuildError{"", "the grenades would fly through the hanging hero"};
}

// Hazard "drop": a weight or spiked iron pinned over a shooter.
void BuildDrop(Builder& b, const Params& p, Place& at) {
  const Slot& s = *at.slot;
  Pinned w = p.Flag("spiked") ? Pinned::Spiked : Pinned::Weight;
  PinnedShape ws = ShapeOf(w);
  double lo = Fit(s, p["at"], ws.w, "the drop");
  double x = lo + ws.w / 2, gap = p["gap"];
  std::string enemy = b.Unique("Shooter"), drop = b.Unique(w == Pinned::Spiked ? "Spikes" : "Weight");
  AddShooter(b, s, p.Int("enemy"), enemy, x);
  double y = s.floor + kShooterHeight + gap + ws.h / 2;
  const RopeInfo& r = PinnedProp(b, w, drop, x, y, kWeaponZ, p.Int("rope"), "CB_Lv30");
  KeepAnchorInRoom(s, r.ay, "rope", "the " + drop);
  // Grenades already thrown still land for a second after the kill.
  b.HazardCut({r.name, CutNode(r, kWeaponZ), R(FallTime(gap) + (p.Int("enemy") == 2 ? 1.6 : 1.0))});
}

// Hazard "shove": a block tied back beside a shooter, shoved left into him
// by CB_223 when its rope is cut.
void BuildShove(Builder& b, const Params& p, Place& at) {
  const Slot& s = *at.slot;
  PinnedShape ws = ShapeOf(Pinned::Block);
  double gap = p["gap"];
  double width = 0.6 + gap + ws.w + 0.6;  // the shooter's half, the gap, the block
  double lo = Fit(s, p["at"], width, "the shove");
  double ex = lo + 0.6, bx = ex + 0.6 + gap + ws.w / 2;
  std::string enemy = b.Unique("Shooter"), block = b.Unique("Block");
  AddShooter(b, s, p.Int("enemy"), enemy, ex);
  const RopeInfo& r = PinnedProp(b, Pinned::Block, block, bx, s.floor + ws.h / 2, kWeaponZ, p.Int("rope"), "CB_223");
  KeepAnchorInRoom(s, r.ay, "rope", "the " + block);
  b.HazardCut({r.name, CutNode(r, kWeaponZ), p.Int("enemy") == 2 ? 2.2 : 1.5});
}

// ---- the animals ----

// Hazard "lure": a tiger or a bear; a chicken leg dropped beyond it on the
// way draws it off and holds it (it turns into a trigger while it eats,
// and the hero walks through).
struct Beast {
  const char* key;
  double half;  // half its length
};
const Beast kBeasts[] = {{"pf_qombiTiger", 1.8}, {"pf_qombiBear", 1.7}};

void AddBeast(Builder& b, const Slot& s, const Beast& k, const std::string& name, double x) {
  // Animals face +x unturned: face where the hero comes from.
  b.Add(Turned(Prop(k.key, name, x, s.floor), s.dir > 0));
  b.AddActor(k.key);
}


void BuildLure(Builder& b, const Params& p, Place& at) {
  const Slot& s = *at.slot;
  const Beast& k = kBeasts[p.Int("beast")];
  double gap = p["gap"], width = 2 * k.half + gap + 0.5;
  double lo = Fit(s, p["at"], width, "the lure");
  // Along the walk: the animal first, the leg beyond it.
  double u0 = s.dir > 0 ? lo : lo + width;
  double bx = u0 + s.dir * k.half, lx = u0 + s.dir * (2 * k.half + gap);
  std::string beast = b.Unique(p.Int("beast") ? "Bear" : "Tiger"), leg = b.Unique("Leg");
  AddBeast(b, s, k, beast, bx);
  // Pinned like the weapons: a leg swinging on its rope would bob down
  // into the animal's sight.
  const RopeInfo& r = PinnedProp(b, Pinned::Leg, leg, lx, s.floor + p["drop"], 0, p.Int("rope"), "CB_Lv30");
  KeepAnchorInRoom(s, r.ay, "rope", "the " + leg);
  b.HazardCut({r.name, CutNode(r, 0), R(FallTime(p["drop"]) + 1.2)});
}

// Hazard "brick": a dog under a pinned brick (the dog dies under a brick
// that moves down).
void BuildBrick(Builder& b, const Params& p, Place& at) {
  const Slot& s = *at.slot;
  PinnedShape ws = ShapeOf(Pinned::Brick);
  double lo = Fit(s, p["at"], ws.w, "the brick");
  double x = lo + ws.w / 2, gap = p["gap"];
  std::string dog = b.Unique("Dog"), brick = b.Unique("Brick");
  b.Add(Turned(AtDepth(Prop("pf_qombiDog", dog, x, s.floor), kActorZ), s.dir > 0));
  b.AddActor("pf_qombiDog");
  const RopeInfo& r =
      PinnedProp(b, Pinned::Brick, brick, x, s.floor + 1.5 + gap + ws.h / 2, kWeaponZ, p.Int("rope"), "CB_Lv30");
  KeepAnchorInRoom(s, r.ay, "rope", "the " + brick);
  b.HazardCut({r.name, CutNode(r, kWeaponZ), R(FallTime(gap) + 1.0)});
}

// Hazard "croc": a crocodile lying in a pool across the way; a pinned
// weight kills it (its body sinks and goes) before the hero comes.
void BuildCroc(Builder& b, const Params& p, Place& at) {
  const Slot& s = *at.slot;
  double lo = Fit(s, p["at"], 4.4, "the crocodile");
  double x = lo + 2.2, gap = p["gap"];
  std::string croc = b.Unique("Croc"), weight = b.Unique("Weight"), pool = b.Unique("Pool");
  b.Add(Mesh(pool, V3(x, s.floor + 0.02, kActorZ), V3(4.4, 0.04, 1.6), "cube", "#2E6F8E", nullptr, false));
  b.Add(Turned(AtDepth(Prop("pf_qombiCrocodile", croc, x, s.floor), kActorZ), s.dir > 0));
  b.AddActor("pf_qombiCrocodile");
  PinnedShape ws = ShapeOf(Pinned::Weight);
  const RopeInfo& r =
      PinnedProp(b, Pinned::Weight, weight, x, s.floor + 1 + gap + ws.h / 2, kWeaponZ, p.Int("rope"), "CB_Lv30");
  KeepAnchorInRoom(s, r.ay, "rope", "the " + weight);
  b.HazardCut({r.name, CutNode(r, kWeaponZ), R(FallTime(gap) + 2.0)});
}

// ---- fire ----

json Fire(const std::string& name, double x, double y) {
  json flames = {{"name", "Flames"},
                 {"components", json::array({{{"type", "ParticleSystem"},
                                              {"looping", true},
                                              {"playOnAwake", false},
                                              {"startLifetime", 0.6},
                                              {"startSpeed", 2.5},
                                              {"startSize", 0.3},
                                              {"startColor", "#FFB300"},
                                              {"rateOverTime", 12},
                                              {"coneAngle", 25},
                                              {"randomSeed", 7}}})},
                 {"children", json::array({Mesh("Outer", V3(0, 1.1, 0), V3(1.5, 2.0, 1.2), "sphere", "#FF7043"),
                                           Mesh("Inner", V3(0, 0.9, -0.3), V3(0.9, 1.3, 0.8), "sphere", "#FFCA28")})}};
  return {{"name", name},
          {"layer", layer::DeadZone},
          {"tag", "bonfires"},
          {"position", V3(x, y)},
          {"components", json::array({BoxCollider(V3(2.2, 2.6, 2), V3(0, 1.3, 0), true),
                                      {{"type", "qombi::Bonfires"}, {"m_psFire", name + "/Flames"}},
                                      {{"type", "qombi::MyCollisionComp"}}})},
          {"children", json::array({Mesh("Logs", V3(0, 0.2, 0), V3(2.0, 0.35, 0.6), "cube", "#5D4037"), flames})}};
}

// Hazard "bucket": a fire across the way; the bucket dropped on it puts it
// out (and breaks).
void BuildBucket(Builder& b, const Params& p, Place& at) {
  const Slot& s = *at.slot;
  double lo = Fit(s, p["at"], 2.2, "the fire");
  double x = lo + 1.1, gap = p["gap"];
  std::string fire = b.Unique("Fire"), bucket = b.Unique("Bucket");
  b.Add(Fire(fire, x, s.floor));
  b.AddActor("Bonfires");
  // Pinned: a bucket swinging on its rope would bob down into the fire.
  const RopeInfo& r = PinnedProp(b, Pinned::Bucket, bucket, x, s.floor + 2.6 + gap + 0.65, 0, p.Int("rope"), "CB_Lv30");
  KeepAnchorInRoom(s, r.ay, "rope", "the " + bucket);
  b.HazardCut({r.name, CutNode(r, 0), R(FallTime(gap) + 1.0)});
}

// ---- blasts ----

// Hazard "blast": a breakable turret aimed back along the way (it fires at
// the hero once he is down), or a board wall hiding a chicken leg lying
// beyond it from a tiger or a bear; broken by a bomb dropped on it, or by
// the bomb of a detonator set beside it, fired by a weight let fall on the
// detonator (the set stands in front of the walk, its bomb 6 from it).
void BuildBlast(Builder& b, const Params& p, Place& at) {
  const Slot& s = *at.slot;
  bool board = p.Flag("board"), detonator = p.Flag("detonator");
  int d = s.dir;
  const Beast& k = kBeasts[p.Int("beast")];
  double gap = p["gap"];
  // Lengths along the walk: what stands before the target, the target, and
  // what lies beyond it (the leg, the detonator's bomb and the detonator).
  double before = board ? 2 * k.half + p["space"] : 0;
  double half = board ? 0.3 : 0.8;
  double beyond = board ? 1.5 : 0;
  if (detonator) beyond = std::max(beyond, 1.5) + 6 + 0.7;
  double width = before + 2 * half + beyond;
  double lo = Fit(s, p["at"], width, std::string("the ") + (board ? "board" : "turret") +
                                          (detonator ? " and its detonator" : ""));
  double u0 = d > 0 ? lo : lo + width;
  double tx = u0 + d * (before + half);
  std::string target = b.Unique(board ? "Board" : "Turret");
  double top;
  if (board) {
    std::string beast = b.Unique(p.Int("beast") ? "Bear" : "Tiger"), leg = b.Unique("Leg");
    AddBeast(b, s, k, beast, u0 + d * k.half);
    b.Add(Prop("pf_qombiBoardVert", target, tx, s.floor + 2));
    b.Add(Prop("pf_qombiChickenLeg", leg, tx + d * (half + 0.9), s.floor + 0.5));
    top = s.floor + 4;
  } else {
    // Unturned its barrel points up to +x and it fires along +x.
    b.Add(Turned(Prop("pf_qombiBreakableTurret", target, tx, s.floor + 0.8), d > 0));
    b.AddActor("pf_qombiBreakableTurret");
    top = s.floor + 1.6;
  }
  if (!detonator) {
    std::string bomb = b.Unique("Bomb");
    KeepBlastFromHero(b, tx, top + 0.7, "the bomb's blast");
    const RopeInfo& r = PinnedProp(b, Pinned::Bomb, bomb, tx, top + gap + 0.7, 0, p.Int("rope"), "CB_Lv30");
    KeepAnchorInRoom(s, r.ay, "rope", "the " + bomb);
    b.HazardCut({r.name, CutNode(r, 0), R(FallTime(gap) + (board ? 2.2 : 1.2))});
    return;
  }
  // The set's bomb 6 along +x from its detonator unturned: turned when the
  // detonator lies beyond the bomb in +x.
  double bombX = tx + d * (half + 1.2), detX = bombX + d * 6;
  std::string set = b.Unique("DetonatorSet"), weight = b.Unique("Weight");
  double setY = s.floor + 0.6;
  b.Add(Turned(AtDepth(Prop("pf_qombiDetonator", set, detX, setY), kWeaponZ), d > 0));
  KeepBlastFromHero(b, bombX, setY, "the detonator's bomb");
  PinnedShape ws = ShapeOf(Pinned::Weight);
  const RopeInfo& r =
      PinnedProp(b, Pinned::Weight, weight, detX, setY + 0.6 + gap + ws.h / 2, kWeaponZ, p.Int("rope"), "CB_Lv30");
  KeepAnchorInRoom(s, r.ay, "rope", "the " + weight);
  b.HazardCut({r.name, CutNode(r, kWeaponZ), R(FallTime(gap) + 0.5 + (board ? 2.2 : 1.2))});
}

const bool registered = [] {
  auto& r = Registry::Get();
  r.Add({"drop", Role::Hazard,
         {{"tier", 0, 2, true, 0}, {"at", 0, 1, false, 0.5}, {"enemy", 0, 2, true, 0}, {"spiked", 0, 1, true, 0},
          {"gap", 2.5, 5, false, 3}, {"rope", 5, 8, true, 6}},
         1, false, BuildDrop,
         "a gunman, knife thrower or grenadier under a pinned iron weight or spiked iron (CB_Lv30 lets it fall)"});
  r.Add({"shove", Role::Hazard,
         {{"tier", 0, 2, true, 0}, {"at", 0, 1, false, 0.5}, {"enemy", 0, 2, true, 0}, {"gap", 0.6, 1.6, false, 1},
          {"rope", 5, 8, true, 6}},
         1, false, BuildShove, "a shooter beside a tied-back block (CB_223 shoves it into him)"});
  r.Add({"lure", Role::Hazard,
         {{"tier", 0, 2, true, 0}, {"at", 0, 1, false, 0.5}, {"beast", 0, 1, true, 0}, {"gap", 1, 4, false, 2},
          {"drop", 3.5, 6, false, 4.5}, {"rope", 5, 8, true, 6}},
         1, false, BuildLure, "a tiger or bear; a chicken leg dropped beyond it draws it off for good"});
  r.Add({"brick", Role::Hazard,
         {{"tier", 0, 2, true, 0}, {"at", 0, 1, false, 0.5}, {"gap", 2, 5, false, 3}, {"rope", 5, 8, true, 6}},
         1, false, BuildBrick, "a dog under a pinned brick (CB_Lv30 lets it fall on him)"});
  r.Add({"bucket", Role::Hazard,
         {{"tier", 0, 2, true, 0}, {"at", 0, 1, false, 0.5}, {"gap", 1.5, 4, false, 2.5}, {"rope", 5, 8, true, 6}},
         1, false, BuildBucket, "a fire across the way; the bucket dropped on it puts it out"});
  r.Add({"blast", Role::Hazard,
         {{"tier", 0, 2, true, 0},
          {"at", 0, 1, false, 0.5},
          {"board", 0, 1, true, 0},
          {"detonator", 0, 1, true, 0},
          {"beast", 0, 1, true, 0},
          {"space", 1, 3, false, 1.5},
          {"gap", 2, 4, false, 2.5},
          {"rope", 5, 8, true, 6}},
         1, false, BuildBlast,
         "a bomb or a detonator breaking a turret aimed along the way, or a board wall hiding a chicken leg from a "
         "tiger or bear"});
  r.Add({"croc", Role::Hazard,
         {{"tier", 0, 2, true, 0}, {"at", 0, 1, false, 0.5}, {"gap", 2, 4.5, false, 3}, {"rope", 5, 8, true, 6}},
         1, false, BuildCroc, "a crocodile lying in a pool across the way; a pinned weight kills it (CB_Lv30)"});
  return true;
}();

}  // namespace

}  // namespace qombi::levelkit
