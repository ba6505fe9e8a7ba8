#pragma once
// The motif registry. A motif is a parametrised piece of a level with an
// intended solution: the rig (the hero and the ropes he hangs on), a tier
// (a floor between the hero and the room floor) or a hazard (something on
// the hero's way that a cut before his release has to deal with). Motif
// families register themselves from their own files (motifs_scene.cpp,
// motifs_cast.cpp, …) through QOMBI_MOTIF; programs link the library whole
// (tools/qombi/CMakeLists.txt) so every family's registrations run.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit.h"

namespace qombi::levelkit {

struct ParamDef {
  std::string name;
  double min = 0, max = 1;
  bool integer = false;
  double def = 0;  // used when a description leaves the parameter out
  bool drawn = true;  // false: Draw gives the default (set by hand only, as the tutorial hand)
};

// Parameter values by name, every one of the motif's present.
class Params {
 public:
  double operator[](const std::string& name) const;
  int Int(const std::string& name) const { return static_cast<int>((*this)[name]); }
  bool Flag(const std::string& name) const { return (*this)[name] != 0; }
  void Set(const std::string& name, double v) { values_[name] = v; }
  const std::map<std::string, double>& values() const { return values_; }

 private:
  std::map<std::string, double> values_;
};

enum class Role { Rig, Tier, Hazard };

// What a motif's build gets besides the builder and its parameters.
struct Place {
  // Tiers: the tier to fill (top, left, right, dir, land are set by the
  // composer from the motif's "drop" below the hero or the tier above; the build sets
  // left/right/leave and the ground's name), and the top of the next
  // ground below.
  Tier* tier = nullptr;
  double belowTop = kFloorTop;
  bool lastTier = false;  // the room floor comes next
  // Hazards: the stretch of walk given to it.
  const Slot* slot = nullptr;
};

using BuildFn = std::function<void(Builder&, const Params&, Place&)>;

struct MotifDef {
  std::string kind;
  Role role = Role::Hazard;
  std::vector<ParamDef> params;
  int hazards = 0;     // hazards it counts in the manifest
  bool timed = false;  // its cuts wait for a moment (period/phase steps)
  BuildFn build;
  std::string about;   // one line for --motifs and the docs
  // Rigs that drop the hero straight onto the room floor take no tiers.
  bool floorOnly = false;
  // Hazards: the length of walk they need.
  double room = 2.5;
};

class Registry {
 public:
  static Registry& Get();
  // False (and nothing registered) when the kind is taken.
  bool Add(MotifDef def);
  const MotifDef* Find(const std::string& kind) const;
  std::vector<std::string> Kinds() const;

 private:
  std::map<std::string, MotifDef> defs_;
};

// Draws a parameter set for `kind` in its ranges (integers whole, others
// to a hundredth), in the order of the definition. Empty for an unknown kind.
std::map<std::string, double> Draw(const std::string& kind, Rng& rng);
json DrawJson(const std::string& kind, Rng& rng);

}  // namespace qombi::levelkit

#define QOMBI_MOTIF_CAT2(a, b) a##b
#define QOMBI_MOTIF_CAT(a, b) QOMBI_MOTIF_CAT2(a, b)
// QOMBI_MOTIF(def-expression): registers a MotifDef when the program starts.
#define QOMBI_MOTIF(...)                                                                        \
  static const bool QOMBI_MOTIF_CAT(motif_registered_, __LINE__) =                               \
      ::qombi::levelkit::Registry::Get().Add(__VA_ARGS__)
