// The scene motifs: the hero's rigs (ropes to the floor, the swing over a
// spike strip), the tiers (a shelf whose DirPoint lies past its edge, a
// ledge leading into a pipe) and the scene hazards (a saw on the way).
#include <algorithm>
#include <cmath>

#include "motif.h"

namespace qombi::levelkit {

namespace {

using S = Builder::Section;

const char* const kLetters[] = {"A", "B", "C", "D"};

// The tutorial hand sweeping across the first rope (levels 1 and 2).
json TutorialHand(double x, double y) {
  json hand = {{"name", "Hand"},
               {"position", V3(x, y, -1.5)},
               {"children",
                json::array({Mesh("Palm", V3(0, -0.9, 0), V3(1.0, 1.2, 0.4), "roundedbox", "#FFE0C7", nullptr, false),
                             Mesh("Finger", V3(0, 0.1, 0), V3(0.34, 0.55, 0.34), "capsule", "#FFE0C7", nullptr, false),
                             Mesh("Cuff", V3(0, -1.7, 0), V3(1.05, 0.4, 0.45), "cube", "#4A90E2", nullptr, false),
                             {{"name", "Trail"},
                              {"position", V3(0, 0.6, 0)},
                              {"components",
                               json::array({{{"type", "TrailRenderer"},
                                             {"time", 0.4},
                                             {"startWidth", 0.35},
                                             {"endWidth", 0},
                                             {"startColor", json::array({1, 1, 1, 0.9})},
                                             {"endColor", json::array({1, 1, 1, 0})}}})}}})}};
  return {{"name", "Tutorial"},
          {"components", json::array({{{"type", "qombi::Tutorial"}, {"m_tHand", "Tutorial/Hand"}}})},
          {"children", json::array({hand})}};
}

// The release: each hero rope in the order given, a second between cuts,
// the last one waited out until everything is still.
void ReleaseInOrder(Builder& b, const std::vector<std::string>& ropes) {
  for (size_t i = 0; i < ropes.size(); ++i) {
    b.ReleaseCut({ropes[i], kAnyNode, i + 1 < ropes.size() ? 1.0 : -1.0});
  }
}

// Rig "ropes": the hero on one to three ropes from anchors `rise` above
// him, spread left and right (a third straight above); the hand optional.
void BuildRopes(Builder& b, const Params& p, Place&) {
  double x = p["x"], y = p["y"], rise = p["rise"], spread = p["spread"];
  int count = p.Int("count");
  b.PlaceHero(x, y);
  json listeners = json::array();
  if (p.Flag("hand")) listeners.push_back(Listener("Tutorial", "qombi::Tutorial", "CB_CloseTutorial"));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    double ax = count == 1 ? x : i == 0 ? x - spread : i == 1 ? x + spread : x;
    std::string name = count == 1 ? "Rope" : std::string("Rope") + kLetters[i];
    b.AddHeroRope(name, ax, y + rise, i == 0 ? listeners : json::array(), std::string("Anchor") + kLetters[i]);
    names.push_back(name);
  }
  if (p.Flag("hand")) b.Add(TutorialHand(x + p["hand_dx"], y + rise + p["hand_dy"]));
  ReleaseInOrder(b, names);
}

// Rig "swing": two ropes in a V beside a shelf carrying a spike strip.
// Cutting the rope away from the shelf first swings him into the spikes;
// the shelf-side rope first, then the other, drops him clear.
void BuildSwing(Builder& b, const Params& p, Place&) {
  double x = p["x"], y = p["y"], rise = p["rise"], spread = p["spread"];
  int side = p.Flag("left") ? -1 : 1;
  b.PlaceHero(x, y);
  b.AddHeroRope("RopeA", x - spread, y + rise, json::array(), "AnchorA");
  b.AddHeroRope("RopeB", x + spread, y + rise, json::array(), "AnchorB");
  double w = p["shelf_w"], sx = x + side * p["shelf_dx"], sy = y + p["shelf_dy"];
  json shelf = {{"name", b.Unique("Shelf")},
                {"layer", layer::Ground},
                {"tag", "shelve_1"},
                {"position", V3(sx, sy)},
                {"components", json::array({BoxCollider(V3(w, 1.2, 1.6)),
                                            {{"type", "qombi::MyGround"}, {"m_ToPlayer", to_player::Default}}})},
                {"children", json::array({Mesh("Mesh", V3(0, 0, 0), V3(w, 1.2, 1.6), "cube", "#6D4C41")})}};
  b.Add(shelf);
  json spikes = SpikeStrip(b.Unique("Spikes"), sx, sy + 1.0, w - 1);
  b.Add(spikes);
  // A tier below keeps clear of the shelf: he walks under it upright.
  b.LimitFirstTier(sy - 0.6 - 3.5);
  if (side > 0) ReleaseInOrder(b, {"RopeB", "RopeA"});
  else ReleaseInOrder(b, {"RopeA", "RopeB"});
}

// The slab of a tier: `width` wide, the hero landing `back` in from its
// near end, walking towards the room's middle or, on the last tier, left
// when there is room (`flip`: the other way); the
// width is cut down where the far end and `beyond` past it would leave the
// frame. Sets the tier's extent and returns its far edge.
double TierSlab(Builder& b, const Params& p, const Place& at, const std::string& name, const std::string& target,
                const std::string& color, double beyond) {
  Tier& t = *at.tier;
  // Towards the middle; the last tier leftwards while there is room, so
  // the walk to the door below is long.
  t.dir = t.land <= 0 ? 1 : -1;
  if (at.lastTier && t.land + kFrameX - beyond >= 5) t.dir = -1;
  if (p.Flag("flip")) t.dir = -t.dir;
  double back = p["back"];
  double room = kFrameX - beyond - t.dir * t.land;  // from the landing to where the far edge may go
  double w = std::min(p["width"], room + back);
  if (w - back < 1)
    throw BuildError{"params.flip", "no room for the tier's walk from x " + Fmt(t.land) + " that way"};
  double centre = t.land + t.dir * (w / 2 - back);
  double edge = t.land + t.dir * (w - back);
  t.left = centre - w / 2;
  t.right = centre + w / 2;
  t.ground = name;
  b.Add(Ground(name, centre, t.top - kTierThick / 2, w, kTierThick, 3, "shelve_1", to_player::DirPoint, target, color));
  return edge;
}

// Tier "shelf": a shelf whose DirPoint lies `reach` past its edge, so the
// hero walks off it and drops to the floor below.
void BuildShelf(Builder& b, const Params& p, Place& at) {
  Tier& t = *at.tier;
  std::string name = b.Unique("Shelf"), point = b.Unique("DropPoint");
  double edge = TierSlab(b, p, at, name, point, "#8D6E63", p["reach"]);
  b.Add(Point(point, edge + t.dir * p["reach"], t.top + kWalkY));
  t.leave = edge;
  t.drop = edge + t.dir * 1.5;
  t.dropSet = true;
}

// Tier "pipe": a ledge whose DirPoint is inside a pipe just past its edge;
// the pipe carries the hero down to the floor below and out of its foot.
void BuildPipe(Builder& b, const Params& p, Place& at) {
  Tier& t = *at.tier;
  std::string ledge = b.Unique("Ledge"), pipe = b.Unique("Pipe");
  double edge = TierSlab(b, p, at, ledge, pipe + "/P2", "#8D6E63", 6.8);
  int d = t.dir;
  double py = t.top + 1.5, low = at.belowTop + kWalkY;
  double shaft = edge + d * 3.4;
  auto cyl = [&](const std::string& name, double x, double y, json scale, const std::string& color, bool lying) {
    return Mesh(name, V3(x, y, 0.8), scale, "cylinder", color, lying ? V3(0, 0, 90) : json(nullptr));
  };
  json kids = json::array(
      {cyl("Upper", edge + d * 2.3, py, V3(2.2, 0.9, 2.2), "#43A047", true),
       cyl("Lip", edge + d * 1.2, py, V3(2.6, 0.25, 2.6), "#2E7D32", true),
       cyl("Shaft", shaft, (py + low) / 2, V3(2.2, (py - low) / 2 + 0.25, 2.2), "#43A047", false),
       cyl("Lower", shaft + d * 1.4, low, V3(2.2, 0.9, 2.2), "#43A047", true),
       cyl("LipLow", shaft + d * 2.5, low, V3(2.6, 0.25, 2.6), "#2E7D32", true),
       {{"name", "Enter"},
        {"layer", layer::Middle},
        {"tag", "pipe_enter"},
        {"position", V3(edge + d * 1.0, py)},
        {"components", json::array({BoxCollider(V3(0.6, 2.2, 1.2))})}},
       {{"name", "Cap"},
        {"layer", layer::Ground},
        {"position", V3(shaft, py + 1.6)},
        {"components", json::array({BoxCollider(V3(2.4, 0.4, 1.2)),
                                    {{"type", "qombi::MyGround"}, {"m_ToPlayer", to_player::Default}}})}},
       Point("P1", edge + d * 0.8, py), Point("P2", shaft, py), Point("P3", shaft, low),
       Point("P4", shaft + d * 3.4, low)});
  b.Add({{"name", pipe},
         {"components", json::array({{{"type", "qombi::PipePack"},
                                      {"m_objVirtualGround", pipe + "/Cap"},
                                      {"m_tPos1", pipe + "/P1"},
                                      {"m_tPos2", pipe + "/P2"},
                                      {"m_tPos3", pipe + "/P3"},
                                      {"m_tPos4", pipe + "/P4"}}})},
         {"children", kids}});
  t.leave = edge;
  t.drop = shaft + d * 3.4;
  t.dropSet = true;
  b.ExtendTimeout(2);
}

// Hazard "saw": a saw hanging across the hero's way at his height. Cut
// loose it runs up its track to a parking point `lift` above and stays;
// the hero released first walks into it.
void BuildSaw(Builder& b, const Params& p, Place& at) {
  const Slot& s = *at.slot;
  std::string name = b.Unique("Saw"), rope = name + "Rope", park = name + "Park";
  double x = s.from + s.dir * (1 + p["at"] * (s.Length() - 2)), y = s.floor + 1.5;
  // The rope and the parking point are cut short under a low ceiling.
  double link = y + 1.2, ay = std::min(link + p["drop"], s.ceiling - 0.5), py = std::min(y + p["lift"], s.ceiling - 1.2);
  if (ay - link < 1.5)
    throw BuildError{"params.drop", "no room for the saw's rope under the ceiling at y " + Fmt(s.ceiling)};
  if (py < s.floor + 4.3)
    throw BuildError{"params.lift", "no room to park the saw over his head under the ceiling at y " + Fmt(s.ceiling)};
  b.Add(Prop("pf_qombiSaw", name, x, y,
             json::array({{{"type", "qombi::SawConnector"},
                           {"m_objLinkPoint", name + "/LinkPoint"},
                           {"paths", json::array({park})},
                           {"moveSpeed", 4}}})));
  b.Add(Point(park, x, py));
  b.AddRope(rope, x, ay, name + "/LinkPoint", x, link);
  b.HazardCut({rope, kAnyNode, (py - y) / 4 + 1.0});
}

// Rig "moving" (timed): the hero on one rope from an anchor running to
// and fro between x - amp and x + amp at `speed`, over a spike strip under
// the left part of its run. Cut while he is over the bare floor right of
// it (the anchor at its right turn) and he walks to the door; too early or
// too late he drops onto the spikes.
void BuildMoving(Builder& b, const Params& p, Place&) {
  double x = p["x"], y = p["y"], amp = p["amp"], speed = p["speed"], rise = p["rise"];
  b.PlaceHero(x - amp, y);
  b.Add(Point("MoveLeft", x - amp, y + rise), S::Anchors);
  b.Add(Point("MoveRight", x + amp, y + rise), S::Anchors);
  b.AddHeroRope(
      "Rope", x - amp, y + rise, json::array(), "AnchorA",
      json::array({{{"type", "qombi::MoveFixPoint"}, {"tLeft", "MoveLeft"}, {"tRight", "MoveRight"}, {"speed", speed}}}));
  double left = std::max(-kFrameX, x - amp - 2), right = x + 0.2;
  b.Add(SpikeStrip(b.Unique("Spikes"), (left + right) / 2, kFloorTop + 0.4, right - left));
  b.SetLanding(x + amp);
  // The anchor turns right at half its period; the hero, swinging behind
  // it, is over the bare floor from a little after that to past three
  // quarters (measured at amp 3, speed 3: cuts from 0.6 to 0.98 of the
  // period win).
  double period = 4 * amp / speed;
  b.ReleaseCut({"Rope", kAnyNode, -1, period, 0.79 * period});
}

// Hazard "spring": a spike strip across the way and a spring hanging
// before it. Dropped first, the spring waits on the floor; walking into it
// throws the hero over the spikes. Released first, he walks into them.
void BuildSpring(Builder& b, const Params& p, Place& at) {
  const Slot& s = *at.slot;
  int d = s.dir;
  double len = std::min(p["spikes"], s.Length() - 4.5);
  double sx = s.from + s.dir * (0.5 + p["at"] * (s.Length() - 4.5 - len));
  double s0 = sx + d * 1.5, s1 = s0 + d * len, land = s1 + d * 2.5;
  if (len < 1.5 || (land - s.to) * d > 1e-9)
    throw BuildError{"params.spikes", "the spring, its spikes and the landing need 6 units; the stretch has " +
                                          Fmt(s.Length())};
  std::string name = b.Unique("Spring"), rope = name + "Rope";
  double hang = s.floor + 3.5, link = hang + 0.8, ay = std::min(link + p["drop"], s.ceiling - 0.5);
  if (ay - link < 1.5)
    throw BuildError{"params.drop", "no room for the spring's rope under the ceiling at y " + Fmt(s.ceiling)};
  b.Add(SpikeStrip(b.Unique("Spikes"), (s0 + s1) / 2, s.floor + 0.4, len));
  b.Add(Prop("pf_qombiSpring", name, sx, hang,
             json::array({{{"type", "qombi::SpringV2"},
                           {"m_PlayerMoveType", 1},
                           {"m_tPlayerPos1", name + "Pos1"},
                           {"m_tPlayerPos2", name + "Pos2"},
                           {"m_PlayerTotalTime", 1.2},
                           // Anything else walking into it flies the same way.
                           {"m_tEnemyLeftPos1", name + "Pos1"},
                           {"m_tEnemyLeftPos2", name + "Pos2"},
                           {"m_tEnemyRightPos1", name + "Pos1"},
                           {"m_tEnemyRightPos2", name + "Pos2"},
                           {"m_tAnimalPos1", name + "Pos1"},
                           {"m_tAnimalPos2", name + "Pos2"}}})));
  b.Add(Point(name + "Pos1", (s0 + s1) / 2, std::min(s.floor + 6, s.ceiling - 1)));
  b.Add(Point(name + "Pos2", land, s.floor + kWalkY));
  b.AddRope(rope, sx, ay, name + "/LinkPoint", sx, link);
  b.HazardCut({rope, kAnyNode, -1});
}

// Hazard "gate": a spiked gate across the way, a switch (a "special_shelve"
// board on "Default") on the floor before it and a trip board hanging over
// the switch. Dropped first, the board falls through the grounds onto the
// switch, whose event turns the gate harmless (InvalidSelf: onto
// "Damaged"); released first, he walks into the spikes.
void BuildGate(Builder& b, const Params& p, Place& at) {
  const Slot& s = *at.slot;
  int d = s.dir;
  double gx = s.from + s.dir * (3.0 + p["at"] * (s.Length() - 3.5));
  double sw = gx - d * 2.2;
  std::string gate = b.Unique("Gate"), sws = gate + "Switch", trip = gate + "Board", rope = trip + "Rope";
  double hang = s.floor + 3.6, link = hang + 0.5, ay = std::min(link + p["drop"], s.ceiling - 0.5);
  if (ay - link < 1.5)
    throw BuildError{"params.drop", "no room for the board's rope under the ceiling at y " + Fmt(s.ceiling)};
  json spikes = json::array({Mesh("Post", V3(0, 0, 0), V3(0.5, 3, 0.9), "cube", "#5D4037")});
  for (int i = 0; i < 5; ++i)
    for (int side : {-1, 1})
      spikes.push_back(Mesh("S" + std::to_string(i) + (side < 0 ? "L" : "R"), V3(side * 0.32, -1.2 + 0.6 * i, 0),
                            V3(0.3, 0.3, 0.3), "cube", "#B0BEC5", V3(0, 0, 45)));
  b.Add({{"name", gate},
         {"layer", layer::DeadZone},
         {"tag", "trip_2"},
         {"position", V3(gx, s.floor + 1.5)},
         {"components", json::array({BoxCollider(V3(0.6, 3, 1.2)), {{"type", "qombi::InvalidSelf"}}})},
         {"children", spikes}});
  b.Add({{"name", sws},
         {"layer", layer::Default},
         {"tag", "special_shelve"},
         {"position", V3(sw, s.floor + 0.3)},
         {"components", json::array({BoxCollider(V3(3, 0.6, 1.2)),
                                     {{"type", "qombi::SpecialShelve"},
                                      {"m_specialEvent", json::array({Listener(gate, "qombi::InvalidSelf", "Invalid")})}}})},
         {"children", json::array({Mesh("Plate", V3(0, 0, 0), V3(3, 0.6, 1.2), "cube", "#F9A825"),
                                   Mesh("Button", V3(0, 0.35, 0), V3(0.6, 0.15, 0.6), "cylinder", "#D32F2F")})}});
  b.Add(Prop("pf_qombiTrip1", trip, sw, hang));
  b.AddRope(rope, sw, ay, trip + "/LinkPoint", sw, link);
  b.HazardCut({rope, kAnyNode, 2.0});
}

const bool registered = [] {
  auto& r = Registry::Get();
  r.Add({"ropes", Role::Rig,
         {{"x", -8, 4, false, 0}, {"y", 20, 36, false, 25}, {"count", 1, 3, true, 1}, {"spread", 2, 6, false, 4},
          {"rise", 5, 9, false, 7}, {"hand", 0, 1, true, 0, false}, {"hand_dx", -3, 3, false, 2.5, false},
          {"hand_dy", -3, 0, false, -2, false}},
         0, false, BuildRopes, "the hero on 1-3 ropes (Rope, or RopeA/RopeB/RopeC), optionally the tutorial hand"});
  r.Add({"swing", Role::Rig,
         {{"x", -6, 3, false, 0}, {"y", 20, 34, false, 25}, {"spread", 3, 6, false, 4}, {"rise", 5, 8, false, 6},
          {"left", 0, 1, true, 0}, {"shelf_dx", 3.5, 6, false, 4.2}, {"shelf_dy", -5, -2, false, -3.1},
          {"shelf_w", 4, 7, false, 5.4}},
         1, false, BuildSwing, "two ropes beside a shelf with spikes: the shelf-side rope first"});
  r.Add({"shelf", Role::Tier,
         {{"drop", 4, 14, false, 5.2}, {"width", 6, 12, false, 8}, {"back", 1, 3.5, false, 3},
          {"reach", 2, 4, false, 3.5}, {"flip", 0, 1, true, 0}},
         0, false, BuildShelf, "a shelf whose DirPoint lies past its edge: he walks off and drops"});
  r.Add({"pipe", Role::Tier,
         {{"drop", 4, 14, false, 5.2}, {"width", 5, 12, false, 10}, {"back", 1, 6, false, 5.6},
          {"flip", 0, 1, true, 0}},
         0, false, BuildPipe, "a ledge leading into a pipe down to the floor below"});
  r.Add({"saw", Role::Hazard,
         {{"tier", 0, 2, true, 0}, {"at", 0, 1, false, 0.5}, {"drop", 2, 5, false, 3},
          {"lift", 4.5, 7, false, 5}},
         1, false, BuildSaw, "a saw hanging across his way: cut it loose (it runs up) before releasing him", false,
         3});
  MotifDef moving{"moving", Role::Rig,
                  {{"x", -5, 0, false, -2}, {"y", 22, 34, false, 27}, {"amp", 2, 4, false, 3},
                   {"speed", 2, 4, false, 3}, {"rise", 5, 8, false, 6}},
                  1, true, BuildMoving,
                  "the hero on a rope from a moving anchor over spikes: cut at the right moment (period/phase)"};
  moving.floorOnly = true;
  r.Add(moving);
  r.Add({"spring", Role::Hazard,
         {{"tier", 0, 2, true, 0}, {"at", 0, 1, false, 0.2}, {"spikes", 1.5, 4, false, 2.5},
          {"drop", 1.5, 4, false, 2.5}},
         1, false, BuildSpring, "spikes across his way and a spring to drop before them: it throws him over",
         false, 6});
  r.Add({"gate", Role::Hazard,
         {{"tier", 0, 2, true, 0}, {"at", 0, 1, false, 0.5}, {"drop", 1.5, 4, false, 2.5}},
         1, false, BuildGate,
         "a spiked gate across his way and a board to drop on its switch first (SpecialShelve, InvalidSelf)", false,
         4});
  return true;
}();

}  // namespace

}  // namespace qombi::levelkit
