// `qombi_levelgen search` and `prove`: the candidates, their packs, the game
// processes on the three clocks and the decisions, in level order.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "qombi/levelgen.h"

namespace fs = std::filesystem;

namespace qombi::levelgen {

namespace {

const std::string kLevelKeyPrefix = "Assets/GameMain/QOMBI/RescueGame/levels_v2/";

std::string LevelKey(int level) { return kLevelKeyPrefix + "new_lv_" + std::to_string(level) + ".prefab"; }
std::string LevelFile(int level) { return "levels_v2/new_lv_" + std::to_string(level) + ".prefab"; }

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string Elapsed(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%d min %02d s", static_cast<int>(s) / 60, static_cast<int>(s) % 60);
  return b;
}

bool WriteText(const fs::path& p, const std::string& text) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

std::string MakeWorkDir(const std::string& given) {
  if (!given.empty()) {
    fs::create_directories(given);
    return fs::absolute(given).string();
  }
  std::string t = (fs::temp_directory_path() / "qombi_levelgen.XXXXXX").string();
  if (!mkdtemp(t.data())) throw std::runtime_error("cannot make a scratch directory under " + t);
  return t;
}

std::vector<std::string> GameArgs(const Options& o, const std::string& dataDir, const std::string& range,
                                  const std::string& dt) {
  return {o.pastime, "--headless", "--data-dir", dataDir, "--autoplay", "qombiproof:" + range, "--fixed-dt", dt};
}

// To `per` parts of one (100: hundredths), as the shortest decimal.
double Round(double v, double per) { return std::round(v * per) / per; }

// ---- search state ----------------------------------------------------------

struct Candidate {
  int level = 0, attempt = 0;
  uint64_t seed = 0;
  ordered_json entry;  // level, seed, motifs, plan
  std::vector<std::string> kinds;
  std::string hash;
  int hazards = 0, cuts = 0;
  Expanded x;          // the template and manifest entry proved
  int order = 0;       // 0: the motifs' intended plan; k: the k-th other order of its cuts
  fs::path dir;
  std::vector<std::string> toStart;  // clocks not started yet (the first gates the others)
  int running = 0;
  std::map<std::string, std::vector<std::string>> lines;
  std::map<std::string, int> status;
  bool failedEarly = false;
  bool resolved = false;
  Verdict verdict;
  std::string Tag() const { return "L" + std::to_string(level) + "a" + std::to_string(attempt) + "@"; }
};

// Draws tried for one attempt before it counts as failed.
constexpr int kDrawsPerAttempt = 2000;
// Other orders of a lost plan tried (each an attempt).
constexpr int kMaxOrders = 5;

struct LevelState {
  int attempts = 0;  // attempts drawn (candidates that expanded and were proved or are being)
  int draws = 0;     // draws tried (their seeds)
  std::deque<std::shared_ptr<Candidate>> cands;
  // Other orders of a candidate whose intended plan lost, waiting to be proved.
  std::deque<std::shared_ptr<Candidate>> orders;
  bool decided = false;
  bool gaveUp = false;
  bool triedOld = false;  // the description's own entry went first
  std::string lastWhy;
};

// What the decisions need of a level already in the description.
struct Known {
  std::string hash;
  std::vector<std::string> kinds;
  double difficulty = 0;
};

class Searcher {
 public:
  Searcher(const Options& o, const Kit& kit) : o_(o), kit_(kit), pool_(o.jobs) {}

  int Run() {
    start_ = Clock::now();
    desc_ = ReadDescription(o_.description);
    work_ = MakeWorkDir(o_.work);
    Note("scratch " + work_.string());
    PrepareBase();
    LoadKnown();
    cur_ = o_.from;
    pool_.Run([this](Job& j) { return Next(j); }, [this](const JobResult& r) { Done(r); });
    Decide();
    int written = 0, failed = 0;
    std::string failedList;
    for (int lv = o_.from; lv <= o_.to; ++lv) {
      if (!o_.Has(lv)) continue;
      if (levels_[lv].decided) ++written;
      else {
        ++failed;
        failedList += " " + std::to_string(lv);
      }
    }
    std::fprintf(stderr, "levelgen: %d levels written, %d failed%s%s in %s (%.0f s)\n", written, failed,
                 failed ? ":" : "", failedList.c_str(), Elapsed(Since(start_)).c_str(), Since(start_));
    if (!o_.keepWork) {
      std::error_code ec;
      fs::remove_all(work_, ec);
    }
    return failed ? 1 : 0;
  }

 private:
  void Note(const std::string& s) {
    if (!o_.quiet) std::fprintf(stderr, "levelgen: %s\n", s.c_str());
  }

  // The qombi group's files other than the rescue levels (room skins, run
  // levels, kit templates), linked once into work/gen/packs/qombi with their
  // list, so each candidate's pack is that plus its one level.
  void PrepareBase() {
    std::ifstream in(o_.packs);
    if (!in) throw std::runtime_error("cannot read " + o_.packs);
    json packs = json::parse(in);
    const fs::path packsDir = fs::absolute(o_.packs).parent_path();
    const fs::path gen = fs::absolute(o_.generated);
    const json* grp = nullptr;
    for (const auto& g : packs.at("groups"))
      if (g.value("name", "") == "qombi") grp = &g;
    if (!grp) throw std::runtime_error(o_.packs + ": no qombi group");
    const fs::path base = work_ / "gen/packs/qombi";
    fs::create_directories(base);
    json list = {{"assets", json::array()}};
    auto take = [&](const json& a, const fs::path& dir) {
      const std::string key = a.at("key");
      if (key.rfind(kLevelKeyPrefix, 0) == 0) return;
      const std::string file = a.at("file");
      fs::path link = base / file;
      if (fs::exists(link) || fs::is_symlink(link)) return;  // a path both lists name: the pack tool says so
      fs::create_directories(link.parent_path());
      fs::create_symlink(fs::absolute(dir / file), link);
      list["assets"].push_back(a);
    };
    auto dirOf = [&](const std::string& d) {
      static const std::string g = "@generated/";
      return d.rfind(g, 0) == 0 ? gen / d.substr(g.size()) : packsDir / d;
    };
    const fs::path own = dirOf(grp->value("dir", std::string(".")));
    for (const auto& a : grp->value("assets", json::array())) take(a, own);
    if (grp->contains("assetList")) {
      std::ifstream l(own / grp->at("assetList").get<std::string>());
      const json listed = json::parse(l);
      for (const auto& a : listed.at("assets")) take(a, own);
    }
    if (grp->contains("extraDir")) {
      const fs::path extra = dirOf(grp->at("extraDir").get<std::string>());
      json names = grp->value("extraList", json());
      if (names.is_string()) names = json::array({names});
      for (const auto& n : names) {
        std::ifstream l(extra / n.get<std::string>());
        if (!l) throw std::runtime_error("cannot read " + (extra / n.get<std::string>()).string() +
                                         " (build content_packs first)");
        const json listed = json::parse(l);
        for (const auto& a : listed.at("assets")) take(a, extra);
      }
    }
    WriteText(base / "levelgen_base.json", list.dump(1));
    Note(std::to_string(list["assets"].size()) + " pack files besides the levels");
  }

  static std::vector<std::string> KindsOf(const json& level) {
    std::vector<std::string> k;
    for (const auto& m : level.value("motifs", json::array())) k.push_back(m.value("kind", ""));
    return k;
  }

  double DifficultyOf(int cuts, int hazards, const json& measured) const {
    auto num = [&](const char* k) {
      return measured.is_object() && measured.value(k, json()).is_number() ? measured[k].get<double>() : 0.0;
    };
    return kit_.difficulty(cuts, hazards, num("losing_share"), num("window"));
  }

  static int CutsOf(const Expanded& x) {
    return x.manifest.value("cuts", static_cast<int>(x.manifest.value("steps", json::array()).size()));
  }

  // The levels outside the searched range: their hashes, kinds and
  // difficulties take part in the decisions.
  void LoadKnown() {
    for (const auto& e : desc_["levels"]) {
      const int lv = e.value("level", 0);
      try {
        json level = json::parse(e.dump());
        Expanded x = kit_.expand(level);
        Known k;
        k.hash = x.hash;
        k.kinds = KindsOf(level);
        k.difficulty = DifficultyOf(CutsOf(x), x.manifest.value("hazards", 0), level.value("measured", json()));
        (o_.Has(lv) ? oldInRange_ : known_)[lv] = k;
        if (o_.Has(lv) && level.contains("motifs") && !level["motifs"].empty()) oldEntry_[lv] = e;
      } catch (const std::exception& ex) {
        Note("level " + std::to_string(lv) + " of the description does not expand: " + ex.what());
      }
    }
  }

  // Draws the level's next valid candidate; false when its attempts ran out.
  // Draws until one expands and fits the band's cut rules (cheap: nothing
  // simulated), then builds its pack; that is the level's next attempt.
  // Null when the attempts ran out.
  std::shared_ptr<Candidate> Draw(int lv) {
    LevelState& s = levels_[lv];
    const Band band = BandOf(lv);
    // The level as the description has it goes first: after a kit change
    // it is kept when it still proves and fits (not when other draws are
    // asked for).
    if (!s.triedOld && oldEntry_.count(lv) && o_.firstDraw == 0) {
      s.triedOld = true;
      if (auto c = FromOld(lv, s, band)) return c;
    }
    while (s.attempts < o_.attempts) {
      if (!s.orders.empty()) {
        auto c = s.orders.front();
        s.orders.pop_front();
        c->attempt = s.attempts++;
        if (Stage(*c, s)) return c;
        continue;
      }
      for (int k = 0; k < kDrawsPerAttempt; ++k) {
        if (auto c = DrawOne(lv, s, band)) return c;
      }
      s.attempts++;
      s.lastWhy = "no draw of " + std::to_string(kDrawsPerAttempt) + " fitted (last: " + s.lastWhy + ")";
      Note("level " + std::to_string(lv) + ": " + s.lastWhy);
    }
    return nullptr;
  }

  std::shared_ptr<Candidate> FromOld(int lv, LevelState& s, const Band& band) {
    ordered_json entry = oldEntry_[lv];
    entry.erase("measured");
    auto c = std::make_shared<Candidate>();
    c->level = lv;
    c->seed = entry.value("seed", uint64_t{0});
    c->kinds = KindsOf(json::parse(entry.dump()));
    try {
      c->x = kit_.expand(json::parse(entry.dump()));
    } catch (const std::exception& ex) {
      s.lastWhy = std::string("the described level: ") + ex.what();
      Note("level " + std::to_string(lv) + ": " + s.lastWhy);
      return nullptr;
    }
    c->cuts = CutsOf(c->x);
    c->hazards = c->x.manifest.value("hazards", 0);
    if ((band.maxCuts && c->cuts > band.maxCuts) || c->cuts < 2) return nullptr;
    c->entry = entry;
    c->hash = c->x.hash;
    c->attempt = s.attempts++;
    if (!Stage(*c, s)) return nullptr;
    return c;
  }

  std::shared_ptr<Candidate> DrawOne(int lv, LevelState& s, const Band& band) {
    {
      auto c = std::make_shared<Candidate>();
      c->level = lv;
      c->attempt = s.attempts;
      c->seed = SeedOf(lv, o_.firstDraw + s.draws++);
      auto d = kit_.rng(c->seed);
      c->kinds = DrawKinds(kit_, lv, c->attempt, *d);
      if (c->kinds.empty()) {
        s.lastWhy = "no motif kinds for the band";
        return nullptr;
      }
      ordered_json motifs = ordered_json::array();
      for (const auto& k : c->kinds)
        motifs.push_back({{"kind", k}, {"params", ordered_json::parse(kit_.drawParams(k, *d).dump())}});
      ordered_json entry;
      entry["level"] = lv;
      entry["seed"] = c->seed;
      entry["motifs"] = motifs;
      Expanded x;
      try {
        x = kit_.expand(json::parse(entry.dump()));
      } catch (const std::exception& ex) {
        s.lastWhy = std::string("expansion: ") + ex.what();
        return nullptr;
      }
      ordered_json plan;
      plan["idle"] = x.manifest.value("idle", 1.0);
      plan["timeout"] = x.manifest.value("timeout", 12);
      plan["steps"] = ordered_json::array();
      for (const auto& st : x.manifest.value("steps", json::array())) {
        // The fields in the order people read a cut: which rope, where, then when.
        ordered_json step;
        for (const char* k : {"rope", "node", "wait", "period", "phase"})
          if (st.contains(k)) step[k] = ordered_json::parse(st[k].dump());
        plan["steps"].push_back(step);
      }
      c->cuts = CutsOf(x);
      c->hazards = x.manifest.value("hazards", 0);
      if (band.maxCuts && c->cuts > band.maxCuts) {
        s.lastWhy = std::to_string(c->cuts) + " cuts, the band allows " + std::to_string(band.maxCuts);
        return nullptr;
      }
      if (lv >= kFirstSearched && c->cuts < 2) {
        s.lastWhy = "one cut: no other order can lose";
        return nullptr;
      }
      s.attempts++;
      entry["plan"] = plan;
      c->entry = entry;
      c->hash = x.hash;
      c->x = std::move(x);
      if (!Stage(*c, s)) return nullptr;
      return c;
    }
  }

  // The candidate's pack and manifest in its scratch directory.
  bool Stage(Candidate& c, LevelState& s) {
    const int lv = c.level;
    c.dir = work_ / ("c/" + c.Tag().substr(0, c.Tag().size() - 1));
    std::error_code ec;
    fs::remove_all(c.dir, ec);
    WriteText(c.dir / "src" / LevelFile(lv), c.x.templ.dump());
    json grp = {{"name", "qombi"},
                {"remote", true},
                {"dir", (c.dir / "src").string()},
                {"assets", json::array({{{"key", LevelKey(lv)}, {"file", LevelFile(lv)}, {"type", "template"}}})},
                {"extraDir", "@generated/packs/qombi"},
                {"extraList", json::array({"levelgen_base.json"})}};
    WriteText(c.dir / "packs.json", json({{"groups", json::array({grp})}}).dump(1));
    json man = c.x.manifest;
    man["level"] = lv;
    WriteText(c.dir / "res/qombi/manifest.json", json({{"levels", json::array({man})}}).dump(1));
    std::vector<std::string> out;
    int st = RunOnce({o_.packsTool, (c.dir / "packs.json").string(), (c.dir / "res/packs").string(), "--generated",
                      (work_ / "gen").string()},
                     out);
    if (st != 0) {
      s.lastWhy = "pack: " + (out.empty() ? std::string("exit ") + std::to_string(st) : out.back());
      Note("level " + std::to_string(lv) + " attempt " + std::to_string(c.attempt) + ": " + s.lastWhy);
      return false;
    }
    c.toStart = Clocks();
    return true;
  }


  // The intended plan lost: the other orders of the same cuts (each cut's
  // own wait kept, timed cuts at their phases), in lexicographic order of
  // the cuts, at most kMaxOrders, become the level's next attempts.
  void QueueOrders(const Candidate& c) {
    const ordered_json& steps = c.entry["plan"]["steps"];
    std::vector<size_t> idx(steps.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    int made = 0;
    while (made < kMaxOrders && std::next_permutation(idx.begin(), idx.end())) {
      auto v = std::make_shared<Candidate>(c);
      v->order = ++made;
      v->lines.clear();
      v->status.clear();
      v->running = 0;
      v->failedEarly = v->resolved = false;
      v->verdict = {};
      ordered_json planSteps = ordered_json::array();
      json manSteps = json::array();
      const json& orig = c.x.manifest.at("steps");
      for (size_t i : idx) {
        planSteps.push_back(steps[i]);
        manSteps.push_back(orig.at(i));
      }
      v->entry["plan"]["steps"] = planSteps;
      v->x.manifest["steps"] = manSteps;
      levels_[c.level].orders.push_back(v);
    }
  }

  Job JobFor(Candidate& c) {
    const std::string dt = c.toStart.front();
    c.toStart.erase(c.toStart.begin());
    ++c.running;
    Job j;
    const fs::path data = c.dir / ("data" + dt);
    std::error_code ec;
    fs::remove_all(data, ec);
    const std::string res = (c.dir / "res").string();
    j.argv = GameArgs(o_, data.string(), std::to_string(c.level) + "-" + std::to_string(c.level), dt);
    j.argv.insert(j.argv.begin() + 2, {"--resource-dir", res, "--content-url", "file://" + res + "/packs/"});
    j.tag = c.Tag() + dt;
    j.timeout = o_.timeout;
    j.keep = "qombiproof";
    return j;
  }

  bool Next(Job& j) {
    Decide();
    // A started candidate's further clocks first (once the first clock passed).
    for (int lv = cur_; lv <= o_.to; ++lv)
      for (auto& c : levels_[lv].cands)  // (only levels taken have candidates)
        if (!c->resolved && !c->failedEarly && !c->toStart.empty() && c->lines.count(Clocks().front())) {
          j = JobFor(*c);
          return true;
        }
    // A new candidate for the first levels without one in flight; more for a
    // level (up to the jobs) only when no level is free, as at the end.
    const int window = std::max(4, 3 * o_.jobs);
    for (int pass = 0; pass < std::max(2, o_.jobs); ++pass)
      for (int lv = cur_; lv <= o_.to && lv < cur_ + window; ++lv) {
        if (!o_.Has(lv)) continue;
        LevelState& s = levels_[lv];
        if (s.decided || s.gaveUp || s.attempts >= o_.attempts) continue;
        int inFlight = 0;
        for (auto& c : s.cands) inFlight += !c->resolved;
        if (inFlight > pass) continue;
        auto c = Draw(lv);
        if (!c) continue;
        s.cands.push_back(c);
        Note("level " + std::to_string(lv) + " attempt " + std::to_string(c->attempt) + " (seed " +
             std::to_string(c->seed) + (c->order ? ", order " + std::to_string(c->order) : "") +
             "): " + Join(c->kinds) + ", " + std::to_string(c->cuts) + " cuts");
        j = JobFor(*c);
        return true;
      }
    return false;
  }

  static std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : "+") + x;
    return s;
  }

  void Done(const JobResult& r) {
    // Find the candidate by its tag: L<level>a<attempt>@<dt>.
    int lv = 0, at = 0;
    char dtBuf[32] = {0};
    if (std::sscanf(r.tag.c_str(), "L%da%d@%31s", &lv, &at, dtBuf) != 3 || !levels_.count(lv)) return;
    std::shared_ptr<Candidate> c;
    for (auto& x : levels_[lv].cands)
      if (x->attempt == at) c = x;
    if (!c) return;
    const std::string dt = dtBuf;
    --c->running;
    c->lines[dt] = r.lines;
    c->status[dt] = r.status;
    auto p = [&]() -> std::optional<ProofLine> {
      std::optional<ProofLine> got;
      for (const auto& l : r.lines)
        if (auto q = ParseProofLine(l); q && q->level == lv) got = q;
      return got;
    }();
    const bool ok = p && p->ok && r.status == 0;
    if (!ok && dt == Clocks().front() && c->order == 0 && p && p->reason.rfind("plan:", 0) == 0 &&
        !levels_[lv].decided)
      QueueOrders(*c);
    if (!ok) {
      c->failedEarly = true;
      pool_.Cancel(c->Tag());
      // Runs ended because their level was decided meanwhile say nothing.
      if (!levels_[lv].decided)
        Note("level " + std::to_string(lv) + " attempt " + std::to_string(at) + " dt " + dt + ": " +
           (p ? (p->ok ? "exit " + std::to_string(r.status) : p->reason)
              : (r.timedOut ? "timed out" : "no proof line, exit " + std::to_string(r.status))));
    }
    if (c->running == 0 && (c->failedEarly || c->toStart.empty())) {
      c->resolved = true;
      c->verdict = Judge(lv, c->lines, c->status);
      if (!c->verdict.ok) levels_[lv].lastWhy = c->verdict.failures.front();
      if (!o_.keepWork) {
        std::error_code ec;
        fs::remove_all(c->dir, ec);
      }
    }
    Decide();
  }

  // The decided levels' values before `lv`, for the median and the hashes.
  std::vector<double> DifficultiesBefore(int lv) const {
    std::vector<double> v;
    for (int i = kFirstLevel; i < lv; ++i) {
      if (auto a = accepted_.find(i); a != accepted_.end()) v.push_back(a->second.difficulty);
      else if (auto k = known_.find(i); k != known_.end()) v.push_back(k->second.difficulty);
    }
    return v;
  }

  // Why a proved candidate does not fit where it stands (empty: it fits).
  std::string Misfit(const Candidate& c, double difficulty) const {
    for (const auto* m : {&known_, &accepted_})
      for (const auto& [lv, k] : *m)
        if (lv != c.level && !c.hash.empty() && k.hash == c.hash) return "layout hash " + c.hash + " of level " + std::to_string(lv);
    const double median = Median(DifficultiesBefore(c.level));
    if (difficulty + 1e-9 < median) {
      char b[96];
      std::snprintf(b, sizeof b, "difficulty %.3f below the running median %.3f", difficulty, median);
      return b;
    }
    return "";
  }

  void Decide() {
    while (cur_ <= o_.to) {
      if (!o_.Has(cur_)) {
        ++cur_;
        continue;
      }
      LevelState& s = levels_[cur_];
      bool waiting = false;
      while (!s.cands.empty()) {
        auto c = s.cands.front();
        if (!c->resolved) {
          waiting = true;
          break;
        }
        s.cands.pop_front();
        if (!c->verdict.ok) continue;
        ordered_json measured;
        measured["losing_share"] = c->verdict.losingShare ? ordered_json(Round(*c->verdict.losingShare, 1000))
                                                          : ordered_json(nullptr);
        // A level without timed cuts measures no window: 0.
        measured["window"] = c->verdict.window ? Round(*c->verdict.window, 100) : 0.0;
        const double d = DifficultyOf(c->cuts, c->hazards, json::parse(measured.dump()));
        const std::string why = Misfit(*c, d);
        if (!why.empty()) {
          s.lastWhy = why;
          Note("level " + std::to_string(cur_) + " attempt " + std::to_string(c->attempt) + " proved but " + why);
          continue;
        }
        c->entry["measured"] = measured;
        PutLevel(desc_, c->entry);
        std::string err;
        if (!WriteDescription(o_.description, desc_, err)) Note(err);
        accepted_[cur_] = Known{c->hash, c->kinds, d};
        s.decided = true;
        ++kept_;
        char b[160];
        std::snprintf(b, sizeof b, "level %d kept: seed %llu, difficulty %.3f [%d/%d, %s]", cur_,
                      static_cast<unsigned long long>(c->seed), d, kept_, o_.Count(),
                      Elapsed(Since(start_)).c_str());
        Note(b);
        pool_.Cancel("L" + std::to_string(cur_) + "a");
        break;
      }
      if (s.decided) {
        ++cur_;
        continue;
      }
      if (waiting) return;
      if (s.attempts >= o_.attempts) {
        s.gaveUp = true;
        if (auto old = oldInRange_.find(cur_); old != oldInRange_.end()) known_[cur_] = old->second;
        std::fprintf(stderr, "levelgen: level %d FAILED: no candidate in %d attempts (last: %s)\n", cur_,
                     o_.attempts, s.lastWhy.c_str());
        ++cur_;
        continue;
      }
      return;  // needs another candidate
    }
  }

  const Options& o_;
  const Kit& kit_;
  Pool pool_;
  Clock::time_point start_;
  ordered_json desc_;
  fs::path work_;
  std::map<int, LevelState> levels_;
  std::map<int, Known> known_, accepted_, oldInRange_;
  std::map<int, ordered_json> oldEntry_;  // the levels taken, as the description had them
  int cur_ = 0;
  int kept_ = 0;
};

}  // namespace

// The game runs headless; it still wants its drivers named.
void HeadlessEnv() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

int Search(const Options& o, const Kit& kit) {
  HeadlessEnv();
  try {
    Searcher s(o, kit);
    return s.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qombi_levelgen: %s\n", e.what());
    return 2;
  }
}

int Check(const Options& o, const Kit& kit) {
  int bad = 0, good = 0;
  try {
    const ordered_json desc = ReadDescription(o.description);
    for (const auto& e : desc.at("levels")) {
      const int lv = e.value("level", 0);
      if (!o.Has(lv) && !(o.from == kFirstSearched && o.levels.empty() && lv < kFirstSearched)) continue;
      try {
        Expanded x = kit.expand(json::parse(e.dump()));
        std::printf("check: level %d hash %s\n", lv, x.hash.c_str());
        ++good;
      } catch (const std::exception& ex) {
        std::printf("check: level %d FAIL %s\n", lv, ex.what());
        ++bad;
      }
    }
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "qombi_levelgen: %s\n", ex.what());
    return 2;
  }
  std::printf("check: %d expand, %d do not\n", good, bad);
  return bad ? 1 : 0;
}

// ---- prove ---------------------------------------------------------------------

int Prove(const Options& o) {
  HeadlessEnv();
  const auto start = Clock::now();
  const int count = o.Count();
  // Chunks small enough that the last ones do not leave the jobs idle.
  const int chunk = std::clamp(static_cast<int>(std::ceil(count * 3.0 / (o.jobs * 4.0))), 1, 10);
  struct Task {
    int from, to;
    std::string dt;
  };
  std::vector<Task> tasks;
  // Runs of consecutive levels taken, cut into chunks.
  for (int a = o.from; a <= o.to;) {
    if (!o.Has(a)) {
      ++a;
      continue;
    }
    int z = a;
    while (z + 1 <= o.to && o.Has(z + 1) && z + 1 - a < chunk) ++z;
    for (const auto& dt : Clocks()) tasks.push_back({a, z, dt});
    a = z + 1;
  }
  std::string work;
  try {
    work = MakeWorkDir("");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qombi_levelgen: %s\n", e.what());
    return 2;
  }
  std::map<int, std::map<std::string, std::vector<std::string>>> lines;  // level -> clock -> lines
  std::map<int, std::map<std::string, int>> status;
  size_t nextTask = 0, finished = 0;
  Pool pool(o.jobs);
  pool.Run(
      [&](Job& j) {
        if (nextTask >= tasks.size()) return false;
        const Task& t = tasks[nextTask];
        const std::string range = std::to_string(t.from) + "-" + std::to_string(t.to);
        j.argv = GameArgs(o, work + "/data" + std::to_string(nextTask), range, t.dt);
        j.tag = std::to_string(nextTask);
        j.timeout = o.timeout;
        j.keep = "qombiproof";
        ++nextTask;
        return true;
      },
      [&](const JobResult& r) {
        const Task& t = tasks[static_cast<size_t>(std::stoi(r.tag))];
        int ok = 0;
        for (int lv = t.from; lv <= t.to; ++lv) {
          lines[lv][t.dt] = r.lines;
          status[lv][t.dt] = r.status;
        }
        for (const auto& l : r.lines)
          if (auto p = ParseProofLine(l); p && p->ok) ++ok;
        ++finished;
        if (!o.quiet)
          std::fprintf(stderr, "prove: levels %d-%d at dt %s: %d of %d ok, exit %d%s [%zu/%zu, %s]\n", t.from, t.to,
                       t.dt.c_str(), ok, t.to - t.from + 1, r.status, r.timedOut ? " (timed out)" : "", finished,
                       tasks.size(), Elapsed(Since(start)).c_str());
      });
  int proved = 0, failed = 0;
  for (int lv = o.from; lv <= o.to; ++lv) {
    if (!o.Has(lv)) continue;
    // A chunk's status is the chunk's: a level that printed ok with the
    // chunk failing on another level is still proved on that clock.
    std::map<std::string, int> st;
    for (const auto& dt : Clocks()) {
      bool ok = false;
      for (const auto& l : lines[lv][dt])
        if (auto p = ParseProofLine(l); p && p->level == lv && p->ok) ok = true;
      st[dt] = ok ? 0 : status[lv][dt];
    }
    Verdict v = Judge(lv, lines[lv], st);
    if (v.ok) {
      ++proved;
      continue;
    }
    ++failed;
    for (const auto& f : v.failures) std::printf("prove: level %d FAIL %s\n", lv, f.c_str());
  }
  std::printf("prove: %d proved, %d failed (levels %d-%d, three clocks, %d jobs, %.0f s)\n", proved, failed, o.from,
              o.to, o.jobs, Since(start));
  std::error_code ec;
  fs::remove_all(work, ec);
  return failed ? 1 : 0;
}

}  // namespace qombi::levelgen
