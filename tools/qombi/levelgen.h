#pragma once
// The rescue levels' search and proof driver (`qombi_levelgen`), as a
// library so its pieces can be tested without the game: the command line,
// the level bands, the proof lines the game prints, the process pool that
// runs the game on the three clocks, and the description's file form.
//
// The level kit (motif registry, parameter draws, expansion, difficulty) is
// reached through `Kit`, which the tool binds to the kit library; tests bind
// it to small fakes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qombi::levelgen {

using nlohmann::json;
using ordered_json = nlohmann::ordered_json;

constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 260;
constexpr int kFirstSearched = 6;  // 1-5 are the tutorial levels, kept as they are

// The three frame clocks every level is proved on.
inline const std::vector<std::string>& Clocks() {
  static const std::vector<std::string> k = {"0.0166667", "0.0333333", "0.0083333"};
  return k;
}

// ---- command line ---------------------------------------------------------

struct Options {
  enum class Command { None, Help, Search, Prove, Check } command = Command::None;
  int from = 0, to = -1;  // --levels: the first and last level
  std::set<int> levels;   // --levels A-B,C,...: the levels in from..to taken (empty: all)
  int jobs = 1;
  int attempts = 40;       // search: candidates tried per level before giving up
  int firstDraw = 0;       // search: the draw number (seed) each level starts from
  std::string pastime;     // game binary
  std::string packsTool;   // pastime_packs
  std::string description; // search: the description written
  std::string generated;   // search: the build's generated directory (room skins, run levels)
  std::string packs;       // search: the pack description (content/packs.json)
  std::string work;        // search: scratch directory (default: a fresh one under /tmp)
  double timeout = 900;    // seconds one game process may run
  bool keepWork = false;
  bool quiet = false;
  bool Has(int level) const { return level >= from && level <= to && (levels.empty() || levels.count(level)); }
  int Count() const;
};

const char* UsageText();
// Parses argv[1..]; false with err on a bad line (unknown flags are errors).
// Defaults for the paths come from `defaults` (compiled into the tool).
bool ParseArgs(const std::vector<std::string>& args, const Options& defaults, Options& out, std::string& err);
// "A-B" or "N" with 1 <= A <= B <= 260.
bool ParseRange(const std::string& text, int& from, int& to, std::string& err);
// Ranges joined by commas ("6-30,41,50-52"): the first and last level and,
// for more than one range, the levels taken.
bool ParseLevels(const std::string& text, int& from, int& to, std::set<int>& levels, std::string& err);

// ---- the game's proof lines ----------------------------------------------

struct ProofLine {
  int level = 0;
  bool ok = false;
  std::string reason;                  // why it failed (empty when ok)
  std::optional<double> losingShare;   // share of other cut orders that lose
  std::optional<double> window;        // narrowest timed window, seconds (none: no timed cut)
};
// "qombiproof: level N ok|FAIL reason ... losing_share=X window=W" anywhere in
// the line (the log may prefix it); nullopt for any other line.
std::optional<ProofLine> ParseProofLine(const std::string& line);
// "qombiproof: N won, M failed": the totals line.
bool ParseProofTotal(const std::string& line, int& won, int& failed);

// ---- bands ----------------------------------------------------------------

struct Band {
  int minHazards = 0, maxHazards = 0;  // hazards summed over the level's motifs
  int maxTiers = 0;                    // floors between the hero and the room floor
  bool timed = false;                  // timed motifs belong to this band
  int maxCuts = 0;                     // 0: no limit
};
Band BandOf(int level);

// ---- the kit, as the driver sees it ---------------------------------------

enum class Role { Rig, Tier, Hazard };

struct MotifKind {
  std::string kind;
  Role role = Role::Hazard;
  int hazards = 0;
  bool timed = false;
};

// A source of draws: the kit's generator behind it.
class Draws {
 public:
  virtual ~Draws() = default;
  virtual int Int(int lo, int hi) = 0;  // both ends included
};

struct Expanded {
  json templ;         // the level template
  json manifest;      // its manifest entry (plan, cuts, hazards, hash ...)
  std::string hash;   // the layout hash
};

struct Kit {
  std::vector<MotifKind> kinds;
  std::function<std::unique_ptr<Draws>(uint64_t seed)> rng;
  // The parameters of one motif of `kind`, drawn in their ranges.
  std::function<json(const std::string& kind, Draws&)> drawParams;
  // Expands a description level ({level, seed, motifs, plan?}); with no plan
  // the motifs' intended plan. The manifest entry carries "cuts", "hazards"
  // and the plan's "idle", "timeout", "steps". Throws std::exception with a
  // reason.
  std::function<Expanded(const json& level)> expand;
  // The difficulty measure (one formula, the kit's).
  std::function<double(int cuts, int hazards, double losingShare, double window)> difficulty;  // window 0: none
};

// The motif kinds of level `level`, attempt `attempt`, drawn for its band:
// one rig, its tiers, then its hazards. The lead hazard's kind turns through
// a block of ten so neighbours differ; the other draws come from `d`. Empty
// when the registry has nothing for the band.
std::vector<std::string> DrawKinds(const Kit& kit, int level, int attempt, Draws& d);
// The motif kind a level must have (its scene events are bound by it), or
// null: "drop" on 30 (CB_Lv30), "shove" on 223 (CB_223).
const char* RequiredKind(int level);
// The seed of a level's draw (readable: level * 100000 + draw).
uint64_t SeedOf(int level, int draw);

// ---- the description ------------------------------------------------------

// Reads the description (missing file: an empty one). Throws on bad text.
ordered_json ReadDescription(const std::string& path);
// Sets level entries (replacing one of the same number), keeps level order.
void PutLevel(ordered_json& desc, const ordered_json& level);
// The file text: the comment and one level per line, in level order.
std::string FormatDescription(const ordered_json& desc);
// Writes through a temporary file and a rename.
bool WriteDescription(const std::string& path, const ordered_json& desc, std::string& err);

// ---- running the game ----------------------------------------------------

struct Job {
  std::vector<std::string> argv;
  std::string tag;       // for progress and results
  double timeout = 900;  // seconds
  // Lines containing this are all kept (empty: every line); the last
  // kTailLines lines are kept besides, for the reason of a failure.
  std::string keep;
};
constexpr size_t kTailLines = 12;
struct JobResult {
  std::string tag;
  int status = -1;       // exit status; -1: killed or not started
  bool timedOut = false;
  std::vector<std::string> lines;  // stdout and stderr, merged
  double seconds = 0;
};

// Runs jobs, at most `parallel` at once. `next` hands out the next job (false:
// none now); `done` takes each result. Runs until `next` has nothing and no
// job runs. `cancel(tag)` may be called from `done` to end running jobs whose
// tag starts with a prefix (their results still come, with status -1).
// Runs argv to its end; its exit status (-1: did not start or was killed).
int RunOnce(const std::vector<std::string>& argv, std::vector<std::string>& lines);

class Pool {
 public:
  explicit Pool(int parallel);
  ~Pool();
  void Run(const std::function<bool(Job&)>& next, const std::function<void(const JobResult&)>& done);
  void Cancel(const std::string& tagPrefix);

 private:
  struct Running;
  int parallel_;
  std::vector<std::unique_ptr<Running>> running_;
};

// ---- proof verdicts --------------------------------------------------------

// One level's verdict from the lines of its three clocks: ok when every
// clock printed an ok line for it; measured from the first clock; reasons
// named by clock otherwise.
struct Verdict {
  bool ok = false;
  std::vector<std::string> failures;  // "dt 0.0333333: reason"
  std::optional<double> losingShare, window;
};
Verdict Judge(int level, const std::map<std::string, std::vector<std::string>>& linesByClock,
              const std::map<std::string, int>& statusByClock);

// The running median of the difficulties so far (0 for none).
double Median(std::vector<double> v);

// ---- the commands ----------------------------------------------------------

int Search(const Options& o, const Kit& kit);
int Prove(const Options& o);
// Expands every level of the description taken; prints each one's layout
// hash, or why it no longer expands (exit status 1).
int Check(const Options& o, const Kit& kit);

}  // namespace qombi::levelgen
