#pragma once
// Expanding the rescue levels' description (content/packs/qombi/
// rescue_levels.json) into level templates and their manifest entries,
// without simulating anything. The same description gives the same bytes.
#include <string>
#include <vector>

#include "motif.h"

namespace qombi::levelkit {

// A fault of the description: where (a JSON path such as
// "$.levels[3].motifs[1].params.top") and why.
struct ExpandError {
  std::string path;
  std::string reason;
  std::string Text(const std::string& file) const { return file + ": " + path + ": " + reason; }
};

struct Expanded {
  int level = 0;
  std::string key;     // "new_lv_N"
  json templ;          // the level template, root "Level_N"
  json manifest;       // the manifest entry
  std::string hash;    // the layout hash (hex)
  std::vector<PlanStep> plan;
};

// The composition's numbers (the room's frame is in kit.h).
constexpr int kMaxLevel = 260;
constexpr int kMaxTiers = 2;         // floors between the hero and the room floor
constexpr int kMaxHazards = 4;
constexpr double kHeroAboveTier = 4;  // the hero's tie point at least this above the first floor
constexpr double kTierGap = 5;        // between two floors' tops (he walks upright under a tier)
constexpr double kLandClear = 2.5;    // no hazard this close to where the hero lands
constexpr double kLeaveClear = 1.0;   // nor this close to where he leaves

// One level object of the description; `at` is its JSON path. Throws
// ExpandError.
Expanded ExpandLevel(const json& level, const std::string& at = "$");
// The whole description: every level, no level twice. Throws ExpandError.
std::vector<Expanded> ExpandDescription(const json& doc);
// The manifest document of expanded levels.
json Manifest(const std::vector<Expanded>& levels);
// FNV-1a 64 of the template's layout (its dump without root name and comment), hex.
std::string LayoutHash(const json& templ);
uint64_t Fnv1a(const std::string& text, uint64_t h = 14695981039346656037ull);
// The difficulty measure of a level from its cuts, hazards, the share of
// losing orders and the narrowest timing window (0: none measured).
double Difficulty(int cuts, int hazards, double losingShare, double window);

}  // namespace qombi::levelkit
