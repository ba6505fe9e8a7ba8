#include "kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qombi::levelkit {

double R(double v) {
  double r = std::round(v * 1000) / 1000;
  return r == 0 ? 0 : r;  // no "-0"
}

std::string Fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", R(v));
  return buf;
}

json V3(double x, double y, double z) { return json::array({R(x), R(y), R(z)}); }

json Mesh(const std::string& name, json pos, json scale, const std::string& mesh, const std::string& color, json rot,
          bool shadows) {
  json n = {{"name", name},
            {"position", pos},
            {"scale", scale},
            {"components",
             json::array({{{"type", "MeshFilter"}, {"mesh", mesh}},
                          {{"type", "MeshRenderer"}, {"color", color}, {"castShadows", shadows}}})}};
  if (!rot.is_null()) n["rotation"] = rot;
  return n;
}

json BoxCollider(json size, json center, bool trigger) {
  json c = {{"type", "BoxCollider"}, {"size", size}};
  if (!center.is_null()) c["center"] = center;
  if (trigger) c["isTrigger"] = true;
  return c;
}

json Point(const std::string& name, double x, double y) { return {{"name", name}, {"position", V3(x, y)}}; }

json Listener(const std::string& target, const std::string& type, const std::string& handler, json value) {
  json l = {{"target", target}, {"type", type}, {"handler", handler}};
  if (!value.is_null()) l["value"] = value;
  return l;
}

json Ground(const std::string& name, double x, double y, double w, double h, double d, const std::string& tag,
            int toPlayer, const std::string& target, const std::string& color) {
  json g = {{"type", "qombi::MyGround"}, {"m_ToPlayer", toPlayer}};
  if (!target.empty()) g["m_tTarget"] = target;
  return {{"name", name},
          {"layer", layer::Ground},
          {"tag", tag},
          {"position", V3(x, y)},
          {"components", json::array({BoxCollider(V3(w, h, d)), g})},
          {"children", json::array({Mesh("Mesh", V3(0, 0, 0), V3(w, h, d), "cube", color)})}};
}

json Anchor(const std::string& name, double x, double y) {
  return {{"name", name},
          {"position", V3(x, y)},
          {"components",
           json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                        {{"type", "CharacterJoint"},
                         {"axis", V3(0, 0, 1)},
                         {"swingAxis", V3(0, 1, 0)},
                         {"lowTwistLimit", -90},
                         {"highTwistLimit", 90},
                         {"swing1Limit", 90},
                         {"swing2Limit", 90}}})},
          {"children", json::array({Mesh("Nail", V3(0, 0, 0.3), V3(0.5, 0.35, 0.5), "cylinder", "#5D6D7E",
                                         V3(90, 0, 0)),
                                    Mesh("Cap", V3(0, 0, -0.05), V3(0.45, 0.45, 0.45), "sphere", "#85929E")})}};
}

json RopeObject(const std::string& name, const std::string& anchor, const std::string& target, int linkedType,
                json listeners) {
  json rope = {{"type", "qombi::Rope"},
               {"m_fixTransform", anchor},
               {"m_targetTransform", target},
               {"m_linkedType", linkedType},
               {"lineRenderer", name}};
  if (!listeners.empty()) rope["m_ropeSliceListener"] = listeners;
  return {{"name", name},
          {"components",
           json::array({rope,
                        {{"type", "LineRenderer"},
                         {"startWidth", 0.18},
                         {"endWidth", 0.18},
                         {"startColor", "#B07A3C"},
                         {"endColor", "#B07A3C"}},
                        {{"type", "qombi::RopeNodeCfg"},
                         {"mass", 0.1},
                         {"drag", 1},
                         {"angularDrag", 0.1},
                         {"playerLinkPointMass", 1},
                         {"sliced_drag", 0.2}}})}};
}

json Prop(const std::string& key, const std::string& name, double x, double y, json components, json rot) {
  json p = {{"template", key}, {"name", name}, {"position", V3(x, y)}};
  if (!rot.is_null()) p["rotation"] = rot;
  if (!components.empty()) p["components"] = components;
  return p;
}

json SpikeStrip(const std::string& name, double x, double y, double w) {
  json spikes = {{"name", name},
                 {"layer", layer::DeadZone},
                 {"tag", "trip_2"},
                 {"position", V3(x, y)},
                 {"components", json::array({BoxCollider(V3(w, 0.8, 1.2))})},
                 {"children", json::array()}};
  double span = w - 0.6;
  int n = std::max(2, static_cast<int>(std::round(span / 0.475)) + 1);
  for (int i = 0; i < n; ++i)
    spikes["children"].push_back(Mesh("S" + std::to_string(i), V3(-span / 2 + span * i / (n - 1), 0, 0),
                                      V3(0.42, 0.42, 0.42), "cube", "#B0BEC5", V3(0, 0, 45)));
  return spikes;
}

int RopeNodes(double ax, double ay, double tx, double ty) {
  return static_cast<int>(std::floor(std::hypot(tx - ax, ty - ay) / 0.5));
}

double RopeInfo::NodeX(int i) const {
  double len = std::hypot(ax - tx, ay - ty);
  return len <= 0 ? tx : tx + (ax - tx) / len * 0.5 * (nodes - i);
}
double RopeInfo::NodeY(int i) const {
  double len = std::hypot(ax - tx, ay - ty);
  return len <= 0 ? ty : ty + (ay - ty) / len * 0.5 * (nodes - i);
}

// ---------------- the builder ----------------

Builder::Builder(int level, uint64_t seed) : level_(level), rng_(seed) {}

json& Builder::Add(json node, Section s) {
  std::string name = node.value("name", std::string());
  if (name.empty() && node.contains("template")) name = node["template"].get<std::string>();
  names_[name]++;
  auto& v = sections_[s];
  v.push_back({owner_, std::move(node)});
  return v.back().node;
}

std::string Builder::Unique(const std::string& base) const {
  if (!names_.count(base)) return base;
  for (int i = 2;; ++i) {
    std::string n = base + std::to_string(i);
    if (!names_.count(n)) return n;
  }
}

void Builder::PlaceHero(double x, double y) {
  heroSet_ = true;
  heroX_ = x;
  heroY_ = y;
  json hero = {{"template", "pf_qombiHero"}, {"position", V3(x, y)}};
  names_["Hero"]++;
  sections_[Section::Hero].push_back({owner_, hero});
}

const RopeInfo& Builder::AddRope(const std::string& name, double ax, double ay, const std::string& target, double tx,
                                 double ty, int linkedType, json listeners, const std::string& anchorName,
                                 json anchorExtra) {
  std::string an = anchorName;
  if (an.empty()) {
    an = name;
    auto at = an.find("Rope");
    if (at != std::string::npos) an.replace(at, 4, "Anchor");
    else an += "Anchor";
  }
  json anchor = Anchor(an, ax, ay);
  for (auto& c : anchorExtra) anchor["components"].push_back(c);
  Add(std::move(anchor), Section::Anchors);
  Add(RopeObject(name, an, target, linkedType, listeners), Section::Ropes);
  RopeInfo info{name, RopeNodes(ax, ay, tx, ty), linkedType == linked::Player, ax, ay, tx, ty};
  return ropes_[name] = info;
}

const RopeInfo& Builder::AddHeroRope(const std::string& name, double ax, double ay, json listeners,
                                     const std::string& anchorName, json anchorExtra) {
  return AddRope(name, ax, ay, "Hero/LinkPoint", heroX_, heroY_, linked::Player, std::move(listeners), anchorName,
                 std::move(anchorExtra));
}

double Builder::Clearance(const std::string& rope, int node) const {
  const RopeInfo& r = ropes_.at(rope);
  double x = r.NodeX(node), y = r.NodeY(node), best = 1e9;
  for (const auto& [name, o] : ropes_) {
    if (name == rope) continue;
    double y0 = std::min(o.ay, o.ty), y1 = std::max(o.ay, o.ty);
    if (y < y0 - 1.0 || y > y1 + 1.0) continue;  // the drag passes above or below it (with its reach)
    double ox = y1 - y0 < 1e-6 ? (o.ax + o.tx) / 2 : o.tx + (o.ax - o.tx) * (y - o.ty) / (o.ay - o.ty);
    if (y1 - y0 >= 1e-6 && (y < y0 || y > y1)) ox = y < y0 ? (o.ay < o.ty ? o.ax : o.tx) : (o.ay > o.ty ? o.ax : o.tx);
    best = std::min(best, std::abs(ox - x));
  }
  return best;
}

int Builder::ClearNode(const std::string& rope, double* clearance) const {
  const RopeInfo& r = ropes_.at(rope);
  // The node nearest the middle whose drag stays clear (with a margin) of
  // every other rope; failing that, the clearest one.
  int mid = r.nodes / 2, pick = -1, best = mid;
  double bestClear = -1;
  // Not the node at either end while there are others: a cut there
  // leaves nothing to swing free or drops the whole chain with the target.
  int lo = r.nodes >= 4 ? 1 : 0, hi = r.nodes >= 4 ? r.nodes - 2 : r.nodes - 1;
  for (int i = lo; i <= hi; ++i) {
    double c = Clearance(rope, i);
    if (c >= kDragReach + 0.3 && (pick < 0 || std::abs(i - mid) < std::abs(pick - mid))) pick = i;
    if (c > bestClear + 1e-9) {
      best = i;
      bestClear = c;
    }
  }
  if (pick < 0) pick = best;
  if (clearance) *clearance = Clearance(rope, pick);
  return pick;
}

std::vector<PlanStep> Builder::IntendedPlan() const {
  std::vector<PlanStep> plan = hazardCuts_;
  plan.insert(plan.end(), releaseCuts_.begin(), releaseCuts_.end());
  for (PlanStep& s : plan)
    if (s.node == kAnyNode && ropes_.count(s.rope)) s.node = ClearNode(s.rope);
  return plan;
}

namespace {

void Visit(const json& n, double px, double py, int owner, std::vector<Builder::Outside>& out) {
  double x = px, y = py;
  if (n.contains("position") && n["position"].is_array() && n["position"].size() >= 2) {
    x += n["position"][0].get<double>();
    y += n["position"][1].get<double>();
    const double e = 1e-6;
    if (std::abs(x) > kFrameX + e || y < kFrameBottom - e || y > kFrameTop + e) {
      std::string name = n.value("name", n.value("template", std::string("?")));
      out.push_back({owner, name, R(x), R(y)});
    }
  }
  if (n.contains("children"))
    for (const json& c : n["children"]) Visit(c, x, y, owner, out);
}

}  // namespace

std::vector<Builder::Outside> Builder::OutsideFrame() const {
  std::vector<Outside> out;
  for (const auto& [section, nodes] : sections_) {
    if (section == Section::Base) continue;  // the room and its floor lie round the frame
    for (const Node& n : nodes) Visit(n.node, 0, 0, n.owner, out);
  }
  return out;
}

json Builder::Finish(const std::string& rootName, const std::string& comment) const {
  json stage = {{"type", "qombi::Stage"}};
  json colour = json::array({"Room/WallL/Mesh", "Room/WallR/Mesh"});
  for (const auto& p : mainColor_) colour.push_back(p);
  stage["m_lstMainColorObj"] = colour;
  if (!ignore_.empty()) stage["m_IgnoreCollisionPair"] = ignore_;
  json children = json::array();
  for (Section s : {Section::Base, Section::Hero, Section::Anchors, Section::Body, Section::Ropes}) {
    auto it = sections_.find(s);
    if (it == sections_.end()) continue;
    for (const Node& n : it->second) children.push_back(n.node);
  }
  return {{"name", rootName}, {"comment", comment}, {"components", json::array({stage})}, {"children", children}};
}

}  // namespace qombi::levelkit
