// Expands the run levels' description (content/packs/qombi/run_levels.json)
// into level templates, their pack list and the plans that win them:
//
//   pastime_qombirun DESCRIPTION --out GENERATED/packs/qombi --plans RES/qombi/run_plans.json
//
// A level is a row of segments laid left to right on one floor line (top at
// y = 0): plain runs and obstacles that one rope cut clears. A malformed
// description fails with the file, the JSON path and the reason.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kEnemy = 10, kGround = 9, kDeadZone = 12, kAnimal = 13, kMiddle = 15;
constexpr float kStartX = -44;    // the floor's left end
constexpr float kRunnerX = -40;   // where the runner stands
constexpr float kRunnerY = 1.52f; // its height standing on the floor
constexpr float kPropY = 9;       // hanging props' link points
constexpr float kAnchorRise = 6;  // rope length above the link point
constexpr float kSeeAhead = 16;   // a rope this far ahead of the runner is on the screen

struct Fail {
  std::string what;
};

json V3(float x, float y, float z = 0) { return json::array({x, y, z}); }

json Mesh(const std::string& name, json pos, json scale, const std::string& mesh, const std::string& color,
          json rot = nullptr) {
  json n = {{"name", name},
            {"position", pos},
            {"scale", scale},
            {"components",
             json::array({{{"type", "MeshFilter"}, {"mesh", mesh}},
                          {{"type", "MeshRenderer"}, {"color", color}, {"castShadows", true}}})}};
  if (!rot.is_null()) n["rotation"] = rot;
  return n;
}

json Box(json size, json center = V3(0, 0, 0), bool trigger = false) {
  json c = {{"type", "BoxCollider"}, {"size", size}, {"center", center}};
  if (trigger) c["isTrigger"] = true;
  return c;
}

json Body(bool kinematic = true) {
  return {{"type", "Rigidbody"},
          {"mass", 1},
          {"isKinematic", kinematic},
          {"useGravity", true},
          {"continuousCollision", true},
          {"constraints", 120}};
}

// A floor piece from x0 to x1 (top at y = 0, 4 thick), or a pit bottom.
json Floor(const std::string& name, float x0, float x1, float top = 0, float thick = 4) {
  float w = x1 - x0;
  return {{"name", name},
          {"layer", kGround},
          {"tag", "brick_1"},
          {"position", V3((x0 + x1) / 2, top - thick / 2)},
          {"components", json::array({Box(V3(w, thick, 4)), {{"type", "qombi::run::Ground2"}}})},
          {"children", json::array({Mesh("Mesh", V3(0, 0, 0), V3(w, thick, 4), "cube", "#8D6E4F"),
                                    Mesh("Grass", V3(0, thick / 2 - 0.1f, 0), V3(w, 0.25f, 4.1f), "cube",
                                         "#6DBE45")})}};
}

constexpr float kNodeSpacing = 0.5f;  // the rope's node spacing (rescue::Rope::kDistance)

// The node a plan cuts on a rope from the prop's link point to its anchor,
// kAnchorRise above and dx aside, and the x it hangs at. The nodes are laid
// from the prop at the rope's spacing, RopeNode[k] (k + 1) spacings from it:
// a plumb rope is cut at node 4, a slanting one near its anchor, so that
// the cut is on the screen well before the prop is over the runner.
int CutNode(float dx) {
  if (dx == 0) return 4;
  float len = std::sqrt(dx * dx + kAnchorRise * kAnchorRise);
  return static_cast<int>(std::floor(len / kNodeSpacing + 1e-4f)) - 3;
}
float CutNodeX(float x, float dx) {
  float len = std::sqrt(dx * dx + kAnchorRise * kAnchorRise);
  return x + dx * kNodeSpacing * static_cast<float>(CutNode(dx) + 1) / len;
}

// The rope from an anchor kAnchorRise above the prop's link point (and dx
// aside), cut at node kCutNode.
json RopeFor(const std::string& target, float x, float linkY, float dx = 0, const std::string& color = "#B07A3C") {
  json anchor = {{"name", "Anchor"},
                 {"position", V3(x + dx, linkY + kAnchorRise)},
                 {"components",
                  json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                               {{"type", "CharacterJoint"},
                                {"axis", V3(0, 0, 1)},
                                {"swingAxis", V3(0, 1, 0)},
                                {"lowTwistLimit", -90},
                                {"highTwistLimit", 90},
                                {"swing1Limit", 90},
                                {"swing2Limit", 90}}})},
                 {"children", json::array({Mesh("Nail", V3(0, 0, 0.3f), V3(0.5f, 0.35f, 0.5f), "cylinder", "#5D6D7E",
                                                V3(90, 0, 0))})}};
  json rope = {{"name", "Rope"},
               {"components",
                json::array({{{"type", "qombi::run::Rope2"},
                              {"m_fixTransform", target.substr(0, target.find('/')) + "/Anchor"},
                              {"m_targetTransform", target},
                              {"m_linkedType", 1},
                              {"lineRenderer", target.substr(0, target.find('/')) + "/Rope"}},
                             {{"type", "LineRenderer"}, {"startWidth", 0.18}, {"endWidth", 0.18},
                              {"startColor", color}, {"endColor", color}},
                             {{"type", "qombi::RopeNodeCfg"}, {"mass", 0.1}, {"drag", 1}, {"angularDrag", 0.1},
                              {"sliced_drag", 0.2}}})}};
  return json::array({anchor, rope});
}

struct Cut {
  std::string rope;  // path under the level root
  int node = 4;
  float trigger = 0, from = 0, to = 0;
};

struct Built {
  json children = json::array();
  std::vector<Cut> cuts;
};

float Num(const json& seg, const char* key, float def, float lo, float hi, const std::string& at) {
  if (!seg.contains(key)) return def;
  if (!seg[key].is_number()) throw Fail{at + "." + key + ": expected a number"};
  float v = seg[key].get<float>();
  if (v < lo || v > hi)
    throw Fail{at + "." + key + ": " + std::to_string(v) + " is outside " + std::to_string(lo) + "…" +
               std::to_string(hi)};
  return v;
}


// The floor of a segment from x of len units with a pit [a, a + w] whose
// bottom's top is at `bottom`, spikes on it.
// The floor of a segment from x of len units around an opening [a, b] with
// a bottom piece (its top at `bottom`).
void FloorsAround(json& ch, float x, float len, float a, float b, const char* bottomName, float bottom, float thick) {
  ch.push_back(Floor("FloorA", x, a));
  ch.push_back(Floor("FloorB", b, x + len));
  ch.push_back(Floor(bottomName, a, b, bottom, thick));
}

void SpikePit(json& ch, float x, float len, float a, float w, float bottom) {
  FloorsAround(ch, x, len, a, a + w, "PitBottom", bottom, 2);
  ch.push_back({{"name", "Spikes"},
                {"layer", kDeadZone},
                {"position", V3(a + w / 2, bottom + 0.5f)},
                {"components", json::array({Box(V3(w, 1, 2), V3(0, 0, 0), true)})},
                {"children", json::array({Mesh("Mesh", V3(0, 0, 0), V3(w, 0.8f, 1.5f), "cube", "#9E9E9E")})}});
}

// A dog, bear or tiger standing on the floor at x (solid: the runner dies on
// touching it).
json Animal(const std::string& kind, float x) {
  std::string type = kind == "dog" ? "qombi::run::RunGameDog" : kind == "bear" ? "qombi::run::RunGameBear"
                                                                              : "qombi::run::RunGameTiger";
  std::string color = kind == "dog" ? "#A1887F" : kind == "bear" ? "#5D4037" : "#FF9800";
  float s = kind == "bear" ? 1.25f : 1.f;
  return {{"name", "Animal"},
          {"layer", kAnimal},
          {"tag", kind},
          {"position", V3(x, 0)},
          {"components", json::array({{{"type", "CapsuleCollider"}, {"radius", 0.8 * s}, {"height", 2.2 * s},
                                       {"center", V3(0, 1.1f * s, 0)}},
                                      {{"type", type}}})},
          {"children", json::array({Mesh("Body", V3(0, 1.0f * s, 0), V3(2.2f * s, 1.2f * s, 1.1f * s), "roundedbox", color),
                                    Mesh("Head", V3(-1.2f * s, 1.7f * s, 0), V3(0.9f * s, 0.9f * s, 0.9f * s), "sphere", color),
                                    Mesh("Eye", V3(-1.55f * s, 1.85f * s, -0.3f * s), V3(0.18f, 0.18f, 0.18f), "sphere",
                                         "#212121"),
                                    Mesh("LegF", V3(-0.7f * s, 0.3f * s, 0), V3(0.35f, 0.7f * s, 0.35f), "cube", color),
                                    Mesh("LegB", V3(0.7f * s, 0.3f * s, 0), V3(0.35f, 0.7f * s, 0.35f), "cube", color)})}};
}

// A plank bw wide dropped fast by its last rope; on a brick_1 floor it stops.
json PlankComps(float bw) {
  return json::array({Box(V3(bw, 0.5f, 2), V3(0, -0.25f, 0)), Body(),
                      {{"type", "qombi::run::FallableBaseBrickConnector2"}}, {{"type", "qombi::MyCollisionComp"}}});
}
json PlankMeshes(float bw, const char* color, const char* strip, const char* stripColor) {
  return json::array({Mesh("Mesh", V3(0, -0.25f, 0), V3(bw, 0.5f, 2), "cube", color),
                      Mesh(strip, V3(0, -0.05f, -1.01f), V3(bw - 0.4f, 0.08f, 0.02f), "cube", stripColor)});
}

// A spring on its rope: what it throws flies from where it is through the
// segment's P1 to P2 in `seconds`.
json SpringComps(const std::string& g, double seconds) {
  return json::array({Box(V3(1.6f, 1.2f, 2), V3(0, -0.6f, 0)), Body(), {{"type", "qombi::run::FallableSpringConnector2"}},
                      {{"type", "qombi::run::RunGameSpring"}, {"m_tPos1", g + "/P1"}, {"m_tPos2", g + "/P2"},
                       {"m_TotalTime", seconds}},
                      {{"type", "qombi::MyCollisionComp"}}});
}
json SpringMeshes(float coil, const char* coilColor, const char* padColor) {
  return json::array({Mesh("Base", V3(0, -1.05f, 0), V3(1.6f, 0.3f, 1.6f), "cube", "#546E7A"),
                      Mesh("Coil", V3(0, -0.6f, 0), V3(coil, 0.6f, coil), "cylinder", coilColor),
                      Mesh("Pad", V3(0, -0.2f, 0), V3(1.5f, 0.25f, 1.5f), "cube", padColor)});
}

// A standing enemy at (x, y): a trigger capsule (the runner runs through a
// live one; a dropped prop's dead zone kills it), its figure and the hit
// effect shown when it dies.
json EnemyFigure(const std::string& name, const std::string& path, float x, float y, json comp,
                 const std::string& coat, json extra = json::array()) {
  comp["m_LeftPs"] = path + "/Hit";
  json children = json::array({Mesh("Legs", V3(0, 0.45f, 0), V3(0.7f, 0.9f, 0.5f), "cube", "#37474F"),
                               Mesh("Body", V3(0, 1.35f, 0), V3(0.95f, 1.0f, 0.6f), "roundedbox", coat),
                               Mesh("Head", V3(0, 2.15f, 0), V3(0.6f, 0.6f, 0.6f), "sphere", "#F2C9A0"),
                               Mesh("Cap", V3(0, 2.42f, 0), V3(0.66f, 0.22f, 0.66f), "cylinder", coat),
                               Mesh("Eye", V3(-0.22f, 2.2f, -0.25f), V3(0.1f, 0.1f, 0.1f), "sphere", "#212121"),
                               {{"name", "Hit"},
                                {"position", V3(0, 1.4f, -0.4f)},
                                {"components", json::array({{{"type", "ParticleSystem"}, {"looping", false},
                                                             {"playOnAwake", false}, {"startLifetime", 0.5},
                                                             {"startSpeed", 3}, {"startSize", 0.25},
                                                             {"startColor", "#C62828"}, {"rateOverTime", 40},
                                                             {"coneAngle", 60}, {"randomSeed", 3}}})}}});
  for (auto& e : extra) children.push_back(e);
  return {{"name", name},
          {"layer", kEnemy},
          {"tag", "enemy_1"},
          {"position", V3(x, y)},
          {"components", json::array({{{"type", "CapsuleCollider"}, {"radius", 0.55}, {"height", 2.5},
                                       {"center", V3(0, 1.25f, 0)}, {"isTrigger", true}},
                                      {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                      comp, {{"type", "qombi::MyCollisionComp"}}})},
          {"children", children}};
}

// A board wall standing on the floor at x: it stops the runner until a
// blast within reach breaks it.
json BoardWall(float x, float height) {
  return {{"name", "Wall"},
          {"layer", kGround},
          {"tag", "wall"},
          {"position", V3(x, height / 2)},
          {"components", json::array({Box(V3(0.8f, height, 3)), {{"type", "qombi::ExplodableV2"}, {"m_ExplodeType", 1}}})},
          {"children", json::array({Mesh("Boards", V3(0, 0, 0), V3(0.8f, height, 3), "cube", "#A1662F"),
                                    Mesh("Band1", V3(0, height * 0.3f, -1.52f), V3(0.85f, 0.25f, 0.04f), "cube", "#5D4037"),
                                    Mesh("Band2", V3(0, -height * 0.3f, -1.52f), V3(0.85f, 0.25f, 0.04f), "cube", "#5D4037"),
                                    {{"name", "破碎"}, {"position", V3(0, 0, 0)}}})}};
}

// The weights and spikes dropped on an enemy: an iron weight stops and loses
// its collider on a brick_1 floor; a spike block stays there as a trigger.
json WeightComps() {
  return json::array({Box(V3(1.8f, 1.8f, 1.8f), V3(0, -0.9f, 0)), Body(),
                      {{"type", "qombi::run::FallableTieTuoRopeConnector2"}}, {{"type", "qombi::MyCollisionComp"}}});
}
json WeightMeshes() {
  return json::array({Mesh("Mesh", V3(0, -0.9f, 0), V3(1.8f, 1.8f, 1.8f), "cube", "#37474F"),
                      Mesh("Ring", V3(0, 0, 0), V3(0.6f, 0.3f, 0.6f), "cylinder", "#78909C")});
}

// A hanging bomb: its trigger sets it off on an animal or a floor.
json BombComps() {
  return json::array({{{"type", "SphereCollider"}, {"radius", 0.7}, {"center", V3(0, -0.8f, 0)}, {"isTrigger", true}},
                      Body(), {{"type", "qombi::run::FallableBombConnector2"}}, {{"type", "qombi::MyCollisionComp"}}});
}
json BombMeshes() {
  return json::array({Mesh("Shell", V3(0, -0.8f, 0), V3(1.4f, 1.4f, 1.4f), "sphere", "#263238"),
                      Mesh("Cap", V3(0, -0.05f, 0), V3(0.4f, 0.25f, 0.4f), "cylinder", "#90A4AE"),
                      Mesh("Fuse", V3(0.25f, 0.2f, 0), V3(0.08f, 0.35f, 0.08f), "cube", "#FFB300")});
}

// One segment from x (its left end) of `len` units; floor pieces, the
// obstacle, its prop and rope, and the cut that clears it.
void Segment(const json& seg, int idx, float x, float len, const std::string& at, Built& out) {
  std::string kind = seg.value("kind", "");
  std::string g = "Seg" + std::to_string(idx);
  json group = {{"name", g}, {"children", json::array()}};
  auto& ch = group["children"];
  // The obstacle's x, the x the runner must not pass before the prop is down.
  float ox = x + Num(seg, "at", len / 2, 4, len - 4, at);
  float lead = Num(seg, "lead", 0, -3, 6, at);  // where the prop hangs relative to the obstacle
  float latest = 0, cutX = ox;
  int cutNode = 4;
  std::string propPath = g + "/Prop";
  // The prop hanging with its link point at (px, py), its rope's anchor dx
  // aside; cutX is where the cut node hangs.
  auto prop = [&](const std::string& layerTag, int layer, json comps, json meshes, float px, float py = kPropY,
                  float dx = 0) {
    json p = {{"name", "Prop"},
              {"layer", layer},
              {"tag", layerTag},
              {"position", V3(px, py)},
              {"components", comps},
              {"children", meshes}};
    ch.push_back(p);
    cutX = CutNodeX(px, dx);
    cutNode = CutNode(dx);
    for (auto& r : RopeFor(propPath, px, py, dx)) ch.push_back(r);
  };
  if (kind == "run") {
    ch.push_back(Floor("Floor", x, x + len));
  } else if (kind == "gap") {
    float w = Num(seg, "width", 6, 4, 8, at);
    float a = ox - w / 2;
    SpikePit(ch, x, len, a, w, -4);
    // A plank wider than the pit, thin enough to step onto: it lands on
    // both edges and bridges the pit.
    float bw = w + 2.4f;
    prop("basic_brick", kGround, PlankComps(bw), PlankMeshes(bw, "#C0703A", "Nails", "#5D4037"), ox + lead);
    latest = a - 3;
  } else if (kind == "dog" || kind == "bear" || kind == "tiger") {
    ch.push_back(Floor("Floor", x, x + len));
    ch.push_back(Animal(kind, ox));
    if (kind == "tiger") {
      // A chicken leg dropped before it lures it; once lured it lets the
      // runner through.
      float px = ox - Num(seg, "lure", 4, 3, 6, at);
      prop("chicken_leg", kMiddle,
           json::array({{{"type", "SphereCollider"}, {"radius", 0.2}}, Body(),
                        {{"type", "qombi::run::FallableChickenLegConnector2"}, {"m_ObjAnimal", g + "/Animal"}},
                        {{"type", "qombi::MyCollisionComp"}}}),
           json::array({Mesh("Meat", V3(0, 0, 0), V3(0.7f, 0.55f, 0.55f), "sphere", "#D84315"),
                        Mesh("Bone", V3(0.45f, 0, 0), V3(0.5f, 0.16f, 0.16f), "cube", "#FFF8E1")}),
           px);
      latest = px - 2;
    } else {
      // An iron weight dropped on it.
      prop("tietuo", kDeadZone,
           json::array({Box(V3(1.8f, 1.8f, 1.8f), V3(0, -0.9f, 0)), Body(),
                        {{"type", "qombi::run::FallableTieTuoRopeConnector2"}}, {{"type", "qombi::MyCollisionComp"}}}),
           json::array({Mesh("Mesh", V3(0, -0.9f, 0), V3(1.8f, 1.8f, 1.8f), "cube", "#37474F"),
                        Mesh("Ring", V3(0, 0, 0), V3(0.6f, 0.3f, 0.6f), "cylinder", "#78909C")}),
           ox + lead);
      latest = ox - 8;
    }
  } else if (kind == "croc") {
    float w = Num(seg, "width", 8, 6, 10, at);
    float a = ox - w / 2;
    ch.push_back(Floor("FloorA", x, a));
    ch.push_back(Floor("FloorB", a + w, x + len));
    ch.push_back(Floor("PitBottom", a, a + w, -5, 2));
    ch.push_back({{"name", "Crocodile"},
                  {"layer", kAnimal},
                  {"tag", "crocoidle"},
                  {"position", V3(ox, -5)},
                  {"components", json::array({Box(V3(w - 0.4f, 3, 2), V3(0, 1.5f, 0), true),
                                              {{"type", "qombi::run::RunGameCrocodile"}, {"m_tStart", g + "/Crocodile/Eye"}}})},
                  {"children", json::array({Mesh("Body", V3(0, 0.6f, 0), V3(w - 1.5f, 1.0f, 1.4f), "roundedbox", "#2E7D32"),
                                            Mesh("Jaw", V3(-w / 2 + 1, 0.9f, 0), V3(2.4f, 0.6f, 1.0f), "roundedbox", "#43A047"),
                                            {{"name", "Eye"}, {"position", V3(-w / 2 + 1.6f, 1.4f, 0)}},
                                            Mesh("EyeBall", V3(-w / 2 + 1.6f, 1.3f, -0.45f), V3(0.3f, 0.3f, 0.3f), "sphere", "#FFEB3B")})}});
    // A spring dropped before the pit throws the runner over it.
    float px = a - Num(seg, "before", 3, 2.5f, 5, at);
    ch.push_back({{"name", "P1"}, {"position", V3(ox, 10)}});
    ch.push_back({{"name", "P2"}, {"position", V3(a + w + 3, kRunnerY)}});
    prop("spring_1", kMiddle, SpringComps(g, 1.2), SpringMeshes(0.9f, "#B0BEC5", "#E53935"), px);
    latest = px - 4.5f;
  } else if (kind == "fire") {
    ch.push_back(Floor("Floor", x, x + len));
    ch.push_back({{"name", "Fire"},
                  {"layer", kDeadZone},
                  {"tag", "bonfires"},
                  {"position", V3(ox, 0)},
                  {"components", json::array({Box(V3(2.2f, 2.6f, 2), V3(0, 1.3f, 0), true), {{"type", "qombi::Bonfires"}, {"m_psFire", g + "/Fire/Flames"}}})},
                  {"children", json::array({Mesh("Logs", V3(0, 0.2f, 0), V3(2.0f, 0.35f, 0.6f), "cube", "#5D4037"),
                                            {{"name", "Flames"},
                                             // Sparks over the flames; put out with them.
                                             {"components", json::array({{{"type", "ParticleSystem"}, {"looping", true},
                                                                          {"playOnAwake", false}, {"startLifetime", 0.6},
                                                                          {"startSpeed", 2.5}, {"startSize", 0.3},
                                                                          {"startColor", "#FFB300"}, {"rateOverTime", 12},
                                                                          {"coneAngle", 25}, {"randomSeed", 7}}})},
                                             {"children", json::array({Mesh("Outer", V3(0, 1.1f, 0), V3(1.5f, 2.0f, 1.2f), "sphere", "#FF7043"),
                                                                       Mesh("Inner", V3(0, 0.9f, -0.3f), V3(0.9f, 1.3f, 0.8f), "sphere", "#FFCA28")})}}})}});
    prop("bucket", kMiddle,
         json::array({Box(V3(1.3f, 1.4f, 1.3f), V3(0, -0.7f, 0)), Body(), {{"type", "qombi::run::BreakerConnector2"}},
                      {{"type", "qombi::MyCollisionComp"}}}),
         json::array({Mesh("Pail", V3(0, -0.7f, 0), V3(1.3f, 1.4f, 1.3f), "cylinder", "#1E88E5"),
                      Mesh("Water", V3(0, -0.05f, 0), V3(1.1f, 0.1f, 1.1f), "cylinder", "#81D4FA")}),
         ox + lead);
    latest = ox - 7;
  } else if (kind == "bigspring") {
    // A big spring dropped on a dog throws it off the way (and breaks).
    ch.push_back(Floor("Floor", x, x + len));
    ch.push_back(Animal("dog", ox));
    ch.push_back({{"name", "P1"}, {"position", V3(ox + 4, 16)}});
    ch.push_back({{"name", "P2"}, {"position", V3(ox + 9, 36)}});
    prop("big_spring", kMiddle, SpringComps(g, 1.0), SpringMeshes(1.0f, "#FFD54F", "#8E24AA"), ox + lead);
    latest = ox - 8;
  } else if (kind == "bomb") {
    // A bomb dropped on an animal: its blast kills it.
    std::string animal = seg.value("animal", "bear");
    if (animal != "dog" && animal != "bear" && animal != "tiger")
      throw Fail{at + ".animal: \"" + animal + "\" is not an animal (dog, bear, tiger)"};
    ch.push_back(Floor("Floor", x, x + len));
    json a = Animal(animal, ox);
    a["components"].push_back({{"type", "qombi::ExplodableV2"}, {"m_ExplodeType", 3}});
    ch.push_back(a);
    prop("bomb", kDeadZone, BombComps(), BombMeshes(), ox + lead);
    latest = ox - 7;
  } else if (kind == "wall") {
    // A board wall with a bomb hanging behind it: dropped, it goes off on
    // the floor and breaks the wall. Uncut, the runner stands at the wall.
    float h = Num(seg, "height", 6, 4, 8, at);
    ch.push_back(Floor("Floor", x, x + len));
    ch.push_back(BoardWall(ox, h));
    prop("bomb", kDeadZone, BombComps(), BombMeshes(), ox + 1.6f + std::max(lead, 0.f), h + 3.5f);
    latest = ox - 3;
  } else if (kind == "plunger") {
    // A plunger on the floor before a board wall: the runner's bump sets off
    // the remote bomb 1.5 s later, which breaks the wall when it has been
    // dropped behind it (hanging, it is out of reach).
    float h = Num(seg, "height", 5, 4, 6, at);
    float before = Num(seg, "before", 8, 5, 11, at);
    float px = ox - before;
    if (px < x + 1) throw Fail{at + ".before: the plunger is outside the segment"};
    ch.push_back(Floor("Floor", x, x + len));
    ch.push_back(BoardWall(ox, h));
    ch.push_back({{"name", "Plunger"},
                  {"layer", kMiddle},
                  {"tag", "tb_controller"},
                  {"position", V3(px, 0)},
                  {"components", json::array({Box(V3(1.0f, 0.5f, 1.4f), V3(0, 0.25f, 0)),
                                              {{"type", "qombi::run::TBController2"}},
                                              {{"type", "qombi::DT_Anim"}, {"m_objPack", g + "/Plunger/Lamp"}}})},
                  {"children", json::array({Mesh("Box", V3(0, 0.25f, 0), V3(1.0f, 0.5f, 1.4f), "cube", "#C62828"),
                                            Mesh("Rod", V3(0, 0.8f, 0), V3(0.12f, 0.6f, 0.12f), "cylinder", "#455A64"),
                                            Mesh("Handle", V3(0, 1.1f, 0), V3(0.8f, 0.12f, 0.12f), "cube", "#212121"),
                                            Mesh("Lamp", V3(0, 0.55f, -0.72f), V3(0.3f, 0.3f, 0.05f), "sphere", "#FFEB3B")})}});
    prop("tb_bomb", kMiddle,
         json::array({Box(V3(1.2f, 1.0f, 1.2f), V3(0, -0.5f, 0)), Body(),
                      {{"type", "qombi::run::FallableTBControlConnector2"}}, {{"type", "qombi::run::TBBomb2"}},
                      {{"type", "qombi::MyCollisionComp"}}}),
         json::array({Mesh("Crate", V3(0, -0.5f, 0), V3(1.2f, 1.0f, 1.2f), "cube", "#B71C1C"),
                      Mesh("Sign", V3(0, -0.5f, -0.62f), V3(0.7f, 0.3f, 0.02f), "cube", "#FFF59D"),
                      Mesh("Wire", V3(0, 0.1f, 0), V3(0.08f, 0.2f, 0.08f), "cube", "#212121")}),
         ox + 1.8f, h + 7);
    latest = ox - 3;
  } else if (kind == "gunman") {
    // A gunman who shoots when the runner enters his reach; an iron weight
    // dropped on him first.
    float reach = Num(seg, "reach", 7, 5, 9, at);
    ch.push_back(Floor("Floor", x, x + len));
    ch.push_back(EnemyFigure("Gunman", g + "/Gunman", ox, 0, {{"type", "qombi::run::RunGameEnemyGun"}}, "#546E7A",
                             json::array({Mesh("Gun", V3(-0.6f, 1.45f, -0.1f), V3(0.8f, 0.18f, 0.18f), "cube", "#212121")})));
    ch.push_back({{"name", "Outter"},
                  {"layer", kMiddle},
                  {"tag", "rg_outter"},
                  {"position", V3(ox - 0.6f - reach / 2, 1.5f)},
                  {"components", json::array({Box(V3(reach, 3, 2), V3(0, 0, 0), true)})}});
    // The rope slants back to its anchor so that the cut comes into sight
    // early enough for a long reach.
    prop("tietuo", kDeadZone, WeightComps(), WeightMeshes(), ox + lead, kPropY + 1, -4);
    latest = ox - 0.6f - reach - 0.6f - 3.5f;
  } else if (kind == "grenadier" || kind == "spike") {
    // A grenadier on a ledge over the way, lobbing grenades onto it ahead
    // from the level's start; an iron weight (grenadier) or a spike block
    // (spike) dropped on him. Either stays on the ledge.
    float ly = Num(seg, "ledge", 5, 4.5f, 7, at);
    if (ox + 12 > x + len) throw Fail{at + ".at: the grenades land past the segment; the grenadier must stand 12 units before its end"};
    ch.push_back(Floor("Floor", x, x + len));
    json ledge = Floor("Ledge", ox - 1.3f, ox + 1.3f, ly, 0.8f);
    ch.push_back(ledge);
    ch.push_back(EnemyFigure("Grenadier", g + "/Grenadier", ox, ly,
                             {{"type", "qombi::run::RunGameEnemyGrenade"}, {"m_tThrowPoint", g + "/Grenadier/ThrowPoint"},
                              {"m_Override", true}, {"m_newForce", V3(5, 2, 0)}, {"m_newExplodeRadius", 2}},
                             "#6D4C41",
                             json::array({{{"name", "ThrowPoint"}, {"position", V3(1.7f, 2.0f, 0)}},
                                          Mesh("Pouch", V3(0.45f, 1.1f, -0.2f), V3(0.3f, 0.3f, 0.3f), "sphere", "#33691E")})));
    float py = ly + 2.5f + 4.5f;
    if (kind == "grenadier") {
      prop("tietuo", kDeadZone, WeightComps(), WeightMeshes(), ox + lead, py);
    } else {
      prop("tie_ci", kDeadZone,
           json::array({Box(V3(1.8f, 1.4f, 1.8f), V3(0, -0.7f, 0)), Body(), {{"type", "qombi::run::FallableTieCiConnector2"}},
                        {{"type", "qombi::MyCollisionComp"}}}),
           json::array({Mesh("Block", V3(0, -0.6f, 0), V3(1.8f, 1.2f, 1.8f), "cube", "#616161"),
                        Mesh("Spike1", V3(-0.55f, -1.3f, 0), V3(0.35f, 0.45f, 0.35f), "sphere", "#E0E0E0"),
                        Mesh("Spike2", V3(0, -1.3f, 0), V3(0.35f, 0.45f, 0.35f), "sphere", "#E0E0E0"),
                        Mesh("Spike3", V3(0.55f, -1.3f, 0), V3(0.35f, 0.45f, 0.35f), "sphere", "#E0E0E0")}),
           ox + lead, py);
    }
    // A grenade thrown as he dies lands 1.1-1.4 s later 7-9 units on; the
    // runner must be short of where that reaches it.
    latest = ox - 10.5f;
  } else if (kind == "cannon") {
    std::string mode = seg.value("mode", "break");
    if (mode == "break") {
      // A cannon hanging muzzle down fires on the runner below it; dropped,
      // it breaks on the floor.
      ch.push_back(Floor("Floor", x, x + len));
      prop("canno", kMiddle,
           json::array({Box(V3(1.4f, 2.2f, 1.4f), V3(0, -1.1f, 0), true), Body(),
                        {{"type", "qombi::run::FallableCannoConnector2"}, {"m_objLinkPoint", propPath + "/Mount"}},
                        {{"type", "qombi::run::RunGameCanno"}, {"m_Broken", true}, {"m_ObjShootPoint", propPath + "/Muzzle"},
                         {"m_ObjBrick", propPath + "/Mount"}},
                        {{"type", "qombi::MyCollisionComp"}}}),
           json::array({Mesh("Mount", V3(0, -0.15f, 0), V3(1.4f, 0.3f, 1.4f), "cube", "#795548"),
                        Mesh("Barrel", V3(0, -1.2f, 0), V3(1.0f, 1.8f, 1.0f), "cylinder", "#37474F"),
                        Mesh("Rim", V3(0, -2.05f, 0), V3(1.2f, 0.2f, 1.2f), "cylinder", "#212121"),
                        {{"name", "Muzzle"}, {"position", V3(0, -2.3f, 0)}}}),
           ox + lead);
      latest = ox + lead - 5;
    } else if (mode == "block") {
      // A cannon in a slot under a grate fires up at the runner over it; a
      // plank dropped on the slot's edges hides the runner from it.
      FloorsAround(ch, x, len, ox - 0.8f, ox + 0.8f, "SlotBottom", -4, 1);
      ch.push_back({{"name", "Grate"},
                    {"layer", kMiddle},
                    {"position", V3(ox, -0.15f)},
                    {"components", json::array({Box(V3(1.6f, 0.2f, 3))})},
                    {"children", json::array({Mesh("Bars", V3(0, 0, 0), V3(1.6f, 0.2f, 3), "cube", "#90A4AE")})}});
      ch.push_back({{"name", "Canno"},
                    {"layer", kMiddle},
                    {"tag", "canno"},
                    {"position", V3(ox, -2.6f)},
                    {"components", json::array({{{"type", "qombi::run::RunGameCanno"}, {"m_ObjShootPoint", g + "/Canno/Muzzle"},
                                                 {"m_ObjBrick", g + "/Canno/Base"}}})},
                    {"children", json::array({Mesh("Base", V3(0, -0.6f, 0), V3(1.5f, 0.6f, 1.5f), "cube", "#795548"),
                                              Mesh("Barrel", V3(0, 0.6f, 0), V3(0.9f, 1.8f, 0.9f), "cylinder", "#37474F"),
                                              {{"name", "Muzzle"}, {"position", V3(0, 1.6f, 0)}}})}});
      // Wide on the slot's edges: a plank resting on a thin overlap falls
      // through them at its speed.
      float bw = 4.4f;
      prop("basic_brick", kGround, PlankComps(bw), PlankMeshes(bw, "#78909C", "Rivets", "#37474F"), ox + lead);
      // The plank must be down before the runner is under it.
      latest = ox - bw / 2 - 0.6f - 3.5f;
    } else {
      throw Fail{at + ".mode: \"" + mode + "\" is not a cannon mode (break, block)"};
    }
  } else if (kind == "knife") {
    // A knife hidden in a slot of the floor flies up at the first living
    // thing over it; a dummy dropped through its line spends it.
    FloorsAround(ch, x, len, ox - 0.4f, ox + 0.4f, "SlotBottom", -3, 1);
    ch.push_back({{"name", "Knife"},
                  {"position", V3(ox, -0.7f)},
                  {"components", json::array({{{"type", "qombi::run::RunGameFlyKnife"}, {"m_knifeTransform", g + "/Knife/Blade"},
                                               {"m_targetTransform", g + "/Knife/Aim"}}})},
                  // The blade's tip shows over the slot's dark rim.
                  {"children", json::array({Mesh("Blade", V3(0, 0.45f, 0), V3(0.14f, 0.9f, 0.6f), "cube", "#ECEFF1"),
                                            {{"name", "Aim"}, {"position", V3(0, 2, 0)}}})}});
    ch.push_back(Mesh("SlotRim", V3(ox, -0.02f, -1.0f), V3(1.2f, 0.06f, 0.1f), "cube", "#263238"));
    // The dummy hangs above the knife's 15-unit line.
    prop("Untagged", kEnemy,
         json::array({Box(V3(0.7f, 1.8f, 0.7f), V3(0, -0.9f, 0)), Body(), {{"type", "qombi::run::RBConnector2"}}}),
         json::array({Mesh("Sack", V3(0, -0.95f, 0), V3(0.7f, 1.7f, 0.7f), "roundedbox", "#8D6E63"),
                      Mesh("Target", V3(0, -0.6f, -0.36f), V3(0.45f, 0.45f, 0.02f), "cylinder", "#C62828",
                           V3(90, 0, 0)),
                      Mesh("Bull", V3(0, -0.6f, -0.38f), V3(0.18f, 0.18f, 0.02f), "cylinder", "#FFF59D", V3(90, 0, 0))}),
         ox, 16.9f);
    // It falls into the line 0.4 s after the cut and the knife flies.
    latest = ox - 0.6f - 5 - 3;
  } else if (kind == "pipe") {
    // A pit before a tall wall; a pipe dropped into it takes the runner
    // under the wall to the floor beyond.
    float w = Num(seg, "width", 4, 3.5f, 5, at);
    float a = ox - w / 2;
    float wallEnd = a + w + 3, exitX = wallEnd + 2;
    if (exitX + 2 > x + len) throw Fail{at + ".at: the pipe's way out is past the segment; move the pit left"};
    // Deep enough that the runner inside the landed pipe's mouth is well
    // clear of the spikes.
    SpikePit(ch, x, len, a, w, -5);
    ch.push_back({{"name", "TallWall"},
                  {"layer", kGround},
                  {"tag", "brick_1"},
                  {"position", V3(a + w + 1.5f, 4.5f)},
                  {"components", json::array({Box(V3(3, 9, 4))})},
                  {"children", json::array({Mesh("Mesh", V3(0, 0, 0), V3(3, 9, 4), "cube", "#8D6E4F"),
                                            Mesh("Top", V3(0, 4.45f, 0), V3(3, 0.25f, 4.1f), "cube", "#6DBE45")})}});
    ch.push_back({{"name", "Out3"}, {"position", V3(exitX, -2.5f)}});
    ch.push_back({{"name", "Out4"}, {"position", V3(exitX, kRunnerY + 0.05f)}});
    ch.push_back(Mesh("ExitPipe", V3(exitX, 0.3f, 0.9f), V3(1.8f, 0.6f, 1.8f), "cylinder", "#2E7D32"));
    ch.push_back({{"name", "ExitPlate"},
                  {"layer", kGround},
                  {"tag", "brick_1"},
                  {"position", V3(exitX, 0.05f)},
                  {"components", json::array({Box(V3(2, 0.1f, 2))})},
                  {"children", json::array({Mesh("Mesh", V3(0, 0, 0), V3(2, 0.1f, 2), "cube", "#1B5E20")})}});
    float pw = w - 0.4f, ph = 3;
    prop("basic_brick", kGround,
         json::array({Box(V3(pw, ph, 2), V3(0, -ph / 2, 0)), Body(), {{"type", "qombi::run::FallableBaseBrickConnector2"}},
                      {{"type", "qombi::run::RunGamePipe"}, {"m_tPos2", propPath + "/In"}, {"m_tPos3", g + "/Out3"},
                       {"m_tPos4", g + "/Out4"}, {"m_objVirtualGround", g + "/ExitPlate"}},
                      {{"type", "qombi::MyCollisionComp"}}}),
         json::array({Mesh("Tube", V3(0, -ph / 2 - 0.1f, 0), V3(pw - 0.4f, ph - 0.2f, 1.8f), "cylinder", "#43A047"),
                      Mesh("Lip", V3(0, -0.2f, 0), V3(pw, 0.4f, 2), "cylinder", "#2E7D32"),
                      // Just inside the mouth: deeper down the runner would touch the spikes.
                      {{"name", "In"}, {"position", V3(0, 0.5f, 0)}},
                      {{"name", "Mouth"},
                       {"layer", kMiddle},
                       {"tag", "pipe_enter"},
                       {"position", V3(0, 0.3f, 0)},
                       {"components", json::array({Box(V3(pw - 0.4f, 0.6f, 2), V3(0, 0, 0), true)})}}}),
         ox);
    latest = a - 3;
  } else {
    throw Fail{at + ".kind: \"" + kind + "\" is not a segment kind (run, gap, dog, bear, tiger, croc, fire, bigspring, bomb, "
                                          "wall, plunger, gunman, grenadier, spike, cannon, knife, pipe)"};
  }
  if (kind != "run") {
    Cut c;
    c.rope = g + "/Rope";
    c.node = cutNode;
    // The rope's node must be on the screen: the camera runs 3.5 ahead of
    // the runner and sees about 14.6 each side at the level's depth.
    c.from = std::max(kRunnerX + 0.5f, cutX - kSeeAhead);
    c.to = latest;
    if (c.to - c.from < 3) throw Fail{at + ": the cut's window is shorter than 3 units; move the obstacle right"};
    c.trigger = std::round(std::min(c.to - 1.5f, c.from + (c.to - c.from) * 0.6f) * 10) / 10;
    out.cuts.push_back(c);
  }
  out.children.push_back(group);
}

json BuildLevel(const json& lv, const std::string& at, int& number, float& length, Built& b) {
  if (!lv.is_object() || !lv.contains("level") || !lv["level"].is_number_integer())
    throw Fail{at + ".level: expected a level number"};
  number = lv["level"].get<int>();
  if (number < 1 || number > 40) throw Fail{at + ".level: " + std::to_string(number) + " is outside 1…40"};
  if (!lv.contains("segments") || !lv["segments"].is_array() || lv["segments"].empty())
    throw Fail{at + ".segments: expected a list of segments"};
  float x = kStartX;
  int idx = 0;
  for (const json& seg : lv["segments"]) {
    std::string sat = at + ".segments[" + std::to_string(idx) + "]";
    if (!seg.is_object() || !seg.contains("kind") || !seg["kind"].is_string())
      throw Fail{sat + ": expected {\"kind\": ..., \"length\": ...}"};
    float len = Num(seg, "length", 20, 15, 30, sat);
    Segment(seg, idx, x, len, sat, b);
    x += len;
    ++idx;
  }
  length = x - kStartX;
  if (length < 80 || length > 250)
    throw Fail{at + ".segments: the level is " + std::to_string(length) + " units long (80…250)"};
  // The end: marker, the point walked to, and the floor under them.
  float ex = x + 4;
  b.children.push_back(Floor("EndFloor", x, x + 14));
  b.children.push_back(
      {{"name", "End"},
       {"children",
        json::array({{{"name", "Marker"}, {"position", V3(ex, kRunnerY)}},
                     {{"name", "Final"}, {"position", V3(ex + 4, kRunnerY)}},
                     Mesh("Flag", V3(ex + 4, 3, 1.2f), V3(0.15f, 6, 0.15f), "cube", "#ECEFF1"),
                     Mesh("Cloth", V3(ex + 4.8f, 5.3f, 1.2f), V3(1.6f, 1.0f, 0.1f), "cube", "#E53935")})}});
  b.children.push_back({{"template", "pf_RunRole"},
                        {"name", "Role"},
                        {"position", V3(kRunnerX, kRunnerY)},
                        {"components", json::array({{{"type", "qombi::run::EndPoint"},
                                                     {"m_EndPointLst", json::array({{{"m_ObjEndPoint", "End/Marker"},
                                                                                     {"m_ObjFinalPoint", "End/Final"}}})}}})}});
  return {{"name", "Level"},
          {"comment", "Run level " + std::to_string(number) + ", expanded from run_levels.json"},
          {"components", json::array({{{"type", "qombi::run::RunStage"}}})},
          {"children", b.children}};
}

bool WriteIfChanged(const fs::path& p, const std::string& text) {
  std::ifstream in(p, std::ios::binary);
  if (in) {
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (old == text) return true;
  }
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << text;
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string desc, out, plans;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--plans" && i + 1 < argc) plans = argv[++i];
    else desc = a;
  }
  if (desc.empty() || out.empty() || plans.empty()) {
    std::cerr << "usage: pastime_qombirun DESCRIPTION --out DIR --plans FILE\n";
    return 2;
  }
  std::ifstream in(desc);
  if (!in) {
    std::cerr << desc << ": cannot read\n";
    return 1;
  }
  json doc = json::parse(in, nullptr, false);
  try {
    if (doc.is_discarded()) throw Fail{"$: not JSON"};
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array())
      throw Fail{"$.levels: expected a list of levels"};
    json list = {{"comment", "Written by pastime_qombirun from run_levels.json"}, {"assets", json::array()}};
    json planList = {{"comment", "Written by pastime_qombirun: the cut of every segment, made when the runner's x "
                                 "passes trigger; from/to bound the x at which it still wins."},
                     {"levels", json::array()}};
    std::set<int> seen;
    std::set<std::string> shapes;
    uint64_t digest = 14695981039346656037ull;
    for (size_t i = 0; i < doc["levels"].size(); ++i) {
      std::string at = "$.levels[" + std::to_string(i) + "]";
      Built b;
      int number = 0;
      float length = 0;
      json level = BuildLevel(doc["levels"][i], at, number, length, b);
      if (!seen.insert(number).second) throw Fail{at + ".level: " + std::to_string(number) + " is described twice"};
      if (!shapes.insert(doc["levels"][i]["segments"].dump()).second)
        throw Fail{at + ".segments: the same as another level's"};
      std::string file = "rungame_levels/run_level_" + std::to_string(number) + ".prefab";
      std::string text = level.dump(1);
      digest = digest * 1099511628211ull ^ std::hash<std::string>{}(text);
      if (!WriteIfChanged(fs::path(out) / file, text)) throw Fail{"cannot write " + file};
      list["assets"].push_back({{"key", "Assets/GameMain/QOMBI/RunGame/" + file}, {"file", file}, {"type", "template"}});
      json cuts = json::array();
      for (const Cut& c : b.cuts)
        cuts.push_back({{"rope", c.rope}, {"node", c.node}, {"trigger", c.trigger}, {"from", c.from}, {"to", c.to}});
      planList["levels"].push_back({{"level", number}, {"length", length}, {"cuts", cuts}});
    }
    // The list changes with any level, so the pack is rebuilt when one does.
    list["digest"] = std::to_string(digest);
    if (!WriteIfChanged(fs::path(out) / "run_levels.json", list.dump(1))) throw Fail{"cannot write run_levels.json"};
    if (!WriteIfChanged(plans, planList.dump(1))) throw Fail{"cannot write " + plans};
  } catch (const Fail& f) {
    std::cerr << desc << ": " << f.what << "\n";
    return 1;
  }
  return 0;
}
