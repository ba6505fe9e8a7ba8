// The level search driver: its command line, the game's proof lines, the
// bands and kind draws, the description's file form, the process pool, and
// the whole search loop on a fake kit with a fake game and pack tool.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qombi/levelgen.h"

namespace fs = std::filesystem;
using namespace qombi::levelgen;

namespace {

Options Defaults() {
  Options d;
  d.pastime = "/bin/pastime";
  d.packsTool = "/bin/packs";
  d.description = "desc.json";
  d.packs = "packs.json";
  d.generated = "gen";
  return d;
}

TEST(LevelgenArgs, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string errPart;  // for failures
  };
  const std::vector<Case> cases = {
      {{"search", "--levels", "6-30", "--jobs", "8"}, true, ""},
      {{"prove", "--jobs", "8"}, true, ""},
      {{"prove", "--levels", "12"}, true, ""},
      {{"--help"}, true, ""},
      {{"search", "--help"}, true, ""},
      {{}, false, "expected a command"},
      {{"solve"}, false, "unknown command solve"},
      {{"search", "--level", "6-30"}, false, "unknown option --level"},
      {{"search", "--levels", "1-30"}, false, "tutorial"},
      {{"search", "--levels", "30-6"}, false, "--levels 30-6"},
      {{"search", "--levels", "6-261"}, false, "--levels 6-261"},
      {{"search", "--levels", "6-"}, false, "--levels 6-"},
      {{"search", "--levels"}, false, "--levels: expected a value"},
      {{"search", "--jobs", "0"}, false, "--jobs 0"},
      {{"search", "--jobs", "4x"}, false, "--jobs 4x"},
      {{"search", "--jobs", "--levels", "6-9"}, false, "--jobs: expected a value"},
      {{"prove", "--description", "x.json"}, false, "option of search"},
      {{"prove", "--attempts", "3"}, false, "option of search"},
      {{"prove", "--first-draw", "3"}, false, "option of search"},
      {{"prove", "--quiet"}, true, ""},
      {{"search", "--first-draw", "50000"}, true, ""},
      {{"search", "--first-draw", "100000"}, false, "--first-draw 100000"},
      {{"check", "--levels", "6-9"}, true, ""},
      {{"check", "--jobs", "x"}, false, "--jobs x"},
  };
  for (const auto& c : cases) {
    Options o;
    std::string err;
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    bool ok = ParseArgs(c.args, Defaults(), o, err);
    EXPECT_EQ(ok, c.ok) << line << "-> " << err;
    if (!c.ok) {
      EXPECT_NE(err.find(c.errPart), std::string::npos) << line << "-> " << err;
    }
  }
}

TEST(LevelgenArgs, DefaultsAndValues) {
  Options o;
  std::string err;
  ASSERT_TRUE(ParseArgs({"search"}, Defaults(), o, err)) << err;
  EXPECT_EQ(o.command, Options::Command::Search);
  EXPECT_EQ(o.from, 6);
  EXPECT_EQ(o.to, 260);
  EXPECT_EQ(o.jobs, 1);
  ASSERT_TRUE(ParseArgs({"prove", "--levels", "40-41", "--jobs", "12", "--pastime", "/x/pastime"}, Defaults(), o, err));
  EXPECT_EQ(o.command, Options::Command::Prove);
  EXPECT_EQ(o.from, 40);
  EXPECT_EQ(o.to, 41);
  EXPECT_EQ(o.jobs, 12);
  EXPECT_EQ(o.pastime, "/x/pastime");
  ASSERT_TRUE(ParseArgs({"prove"}, Defaults(), o, err));
  EXPECT_EQ(o.from, 1);
  EXPECT_EQ(o.Count(), 260);
  // Several ranges: the levels taken, and only those.
  ASSERT_TRUE(ParseArgs({"search", "--levels", "12,40-42,7"}, Defaults(), o, err)) << err;
  EXPECT_EQ(o.from, 7);
  EXPECT_EQ(o.to, 42);
  EXPECT_EQ(o.Count(), 5);
  EXPECT_TRUE(o.Has(41));
  EXPECT_FALSE(o.Has(13));
  EXPECT_FALSE(ParseArgs({"search", "--levels", "12,,40"}, Defaults(), o, err));
  EXPECT_FALSE(ParseArgs({"search", "--levels", "12,300"}, Defaults(), o, err));
  EXPECT_FALSE(ParseArgs({"search", "--levels", "4,12"}, Defaults(), o, err));  // a tutorial level
  // No game binary known at all: said, not guessed.
  Options bare;
  EXPECT_FALSE(ParseArgs({"prove"}, bare, o, err));
  EXPECT_NE(err.find("--pastime"), std::string::npos);
  EXPECT_NE(std::string(UsageText()).find("qombi_levelgen search"), std::string::npos);
}

TEST(LevelgenProofLines, Parsed) {
  auto ok = ParseProofLine("[info] qombiproof: level 17 ok losing_share=0.75 window=0.6");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->level, 17);
  EXPECT_TRUE(ok->ok);
  EXPECT_DOUBLE_EQ(*ok->losingShare, 0.75);
  EXPECT_DOUBLE_EQ(*ok->window, 0.6);

  auto fail = ParseProofLine("qombiproof: level 203 FAIL idle 2.3, cut RopeB +3 frames: lost losing_share=0.5 window=none");
  ASSERT_TRUE(fail);
  EXPECT_FALSE(fail->ok);
  EXPECT_EQ(fail->reason, "idle 2.3, cut RopeB +3 frames: lost");
  EXPECT_DOUBLE_EQ(*fail->losingShare, 0.5);
  EXPECT_FALSE(fail->window);

  auto bare = ParseProofLine("qombiproof: level 9 FAIL");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->reason, "failed");

  for (const char* other : {"qombiproof: 3 won, 0 failed", "qombi: level 4 won in 3.2 s of play",
                            "qombiproof: level x ok", "qombiproof: level 4 okay", "qombiproof: level 0 ok"})
    EXPECT_FALSE(ParseProofLine(other)) << other;

  int won = 0, failed = 0;
  EXPECT_TRUE(ParseProofTotal("[info] qombiproof: 3 won, 1 failed", won, failed));
  EXPECT_EQ(won, 3);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(ParseProofTotal("qombiproof: level 3 ok", won, failed));
}

TEST(LevelgenVerdict, EveryClockMustPass) {
  const std::string a = "qombiproof: level 7 ok losing_share=0.5 window=1.25";
  std::map<std::string, std::vector<std::string>> lines = {
      {"0.0166667", {"x", a}}, {"0.0333333", {a}}, {"0.0083333", {a}}};
  std::map<std::string, int> st = {{"0.0166667", 0}, {"0.0333333", 0}, {"0.0083333", 0}};
  Verdict v = Judge(7, lines, st);
  EXPECT_TRUE(v.ok);
  EXPECT_DOUBLE_EQ(*v.window, 1.25);
  // A line for another level does not count; a failed clock is named.
  lines["0.0333333"] = {"qombiproof: level 8 ok", "crash"};
  st["0.0333333"] = -1;
  lines["0.0083333"] = {"qombiproof: level 7 FAIL other order wins"};
  v = Judge(7, lines, st);
  EXPECT_FALSE(v.ok);
  ASSERT_EQ(v.failures.size(), 2u);
  EXPECT_EQ(v.failures[0], "dt 0.0333333: no proof line (exit -1): crash");
  EXPECT_EQ(v.failures[1], "dt 0.0083333: other order wins");
  // An ok line from a process that then failed is not a proof.
  lines = {{"0.0166667", {a}}, {"0.0333333", {a}}, {"0.0083333", {a}}};
  st = {{"0.0166667", 0}, {"0.0333333", 0}, {"0.0083333", 3}};
  EXPECT_FALSE(Judge(7, lines, st).ok);
}

TEST(LevelgenMedian, OfSortedMiddles) {
  EXPECT_EQ(Median({}), 0);
  EXPECT_EQ(Median({3}), 3);
  EXPECT_EQ(Median({4, 1, 3}), 3);
  EXPECT_EQ(Median({4, 1, 3, 2}), 2.5);
}

// ---- a fake kit -------------------------------------------------------------

class CountDraws : public Draws {
 public:
  explicit CountDraws(uint64_t s) : s_(s * 6364136223846793005ull + 1442695040888963407ull) {}
  int Int(int lo, int hi) override {
    s_ = s_ * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<int>((s_ >> 33) % static_cast<uint64_t>(hi - lo + 1));
  }

 private:
  uint64_t s_;
};

Kit FakeKit() {
  Kit k;
  k.kinds = {{"ropes", Role::Rig, 0, false},   {"swing", Role::Rig, 1, false},    {"shelf", Role::Tier, 0, false},
             {"pipe", Role::Tier, 0, false},   {"brick", Role::Hazard, 1, false}, {"gunman", Role::Hazard, 1, false},
             {"dog", Role::Hazard, 1, false},  {"bomb", Role::Hazard, 2, false},  {"anchor", Role::Hazard, 1, true}};
  k.rng = [](uint64_t seed) { return std::make_unique<CountDraws>(seed); };
  k.drawParams = [](const std::string&, Draws& d) { return json{{"x", d.Int(-5, 5)}}; };
  k.expand = [](const json& level) {
    if (level.at("seed") == 1100000) throw std::runtime_error("no room");
    Expanded x;
    x.templ = {{"name", "Level_" + std::to_string(level.at("level").get<int>())}};
    x.manifest = {{"idle", 1.0},
                  {"timeout", 12},
                  {"seed", level.at("seed")},
                  {"cuts", 2},
                  {"hazards", level.at("level").get<int>() <= 30 ? 1 : 2},
                  {"steps", json::array({{{"rope", "RopeA"}, {"node", 4}, {"wait", 1.0}},
                                         {{"rope", "RopeB"}, {"node", 4}, {"wait", "still"}}})}};
    x.hash = std::to_string(std::hash<std::string>()(level.at("motifs").dump()));
    return x;
  };
  k.difficulty = [](int cuts, int hazards, double ls, double) { return cuts * 0.5 + hazards + ls; };
  return k;
}

int HazardsOf(const Kit& kit, const std::vector<std::string>& kinds, bool& timed) {
  int h = 0;
  timed = false;
  for (const auto& n : kinds)
    for (const auto& k : kit.kinds)
      if (k.kind == n) {
        h += k.hazards;
        timed = timed || k.timed;
      }
  return h;
}

TEST(LevelgenBands, KindsFitTheirBand) {
  const Kit kit = FakeKit();
  int timedLevels = 0;
  for (int lv = 6; lv <= 260; ++lv) {
    CountDraws d(SeedOf(lv, 0));
    auto kinds = DrawKinds(kit, lv, 0, d);
    ASSERT_FALSE(kinds.empty()) << lv;
    const Band b = BandOf(lv);
    bool timed = false;
    const int h = HazardsOf(kit, kinds, timed);
    EXPECT_GE(h, b.minHazards) << lv;
    EXPECT_LE(h, b.maxHazards) << lv;
    // One rig first, then at most the band's tiers, then hazards.
    int rigs = 0, tiers = 0;
    for (size_t i = 0; i < kinds.size(); ++i)
      for (const auto& k : kit.kinds)
        if (k.kind == kinds[i]) {
          rigs += k.role == Role::Rig;
          tiers += k.role == Role::Tier;
          if (i == 0) {
            EXPECT_EQ(k.role, Role::Rig) << lv;
          }
        }
    EXPECT_EQ(rigs, 1) << lv;
    EXPECT_LE(tiers, b.maxTiers) << lv;
    if (lv <= 120) {
      EXPECT_FALSE(timed) << lv;
    }
    timedLevels += timed;
  }
  EXPECT_GT(timedLevels, 30);  // timed motifs come with the last band
  EXPECT_EQ(BandOf(6).maxCuts, 2);
  // Levels 30 and 223 lead with the motif their scene events need, when the kit has it.
  Kit withDrop = kit;
  withDrop.kinds.push_back({"drop", Role::Hazard, 1, false});
  CountDraws d30(SeedOf(30, 0)), d31(SeedOf(30, 0));
  auto k30 = DrawKinds(withDrop, 30, 0, d30);
  EXPECT_NE(std::find(k30.begin(), k30.end(), "drop"), k30.end());
  EXPECT_FALSE(DrawKinds(kit, 30, 0, d31).empty());
  EXPECT_EQ(BandOf(11).maxCuts, 0);
}

TEST(LevelgenBands, LeadKindsTurnWithinABlock) {
  const Kit kit = FakeKit();
  // Levels 11-20 at their first attempt: neighbours lead with different kinds
  // (the lead: the swing rig, or the first hazard), and a level's next
  // attempt leads with the next level's kind.
  auto leadOf = [&](int lv, int attempt) {
    CountDraws d(SeedOf(lv, attempt));
    auto kinds = DrawKinds(kit, lv, attempt, d);
    return kinds.at(0) == "swing" ? kinds[0] : kinds.back();
  };
  std::vector<std::string> leads;
  for (int lv = 11; lv <= 20; ++lv) leads.push_back(leadOf(lv, 0));
  for (size_t i = 1; i < leads.size(); ++i) EXPECT_NE(leads[i], leads[i - 1]) << i;
  EXPECT_EQ(leadOf(11, 1), leads[1]);
  // Same seed, same kinds.
  CountDraws d1(SeedOf(150, 3)), d2(SeedOf(150, 3));
  EXPECT_EQ(DrawKinds(kit, 150, 3, d1), DrawKinds(kit, 150, 3, d2));
}

TEST(LevelgenDescription, OneLevelALineInOrder) {
  ordered_json d;
  d["comment"] = "c";
  d["levels"] = ordered_json::array();
  PutLevel(d, {{"level", 7}, {"seed", 7000}});
  PutLevel(d, {{"level", 2}, {"seed", 2}});
  PutLevel(d, {{"level", 7}, {"seed", 7001}});
  const std::string text = FormatDescription(d);
  EXPECT_EQ(text,
            "{\n  \"comment\": \"c\",\n  \"levels\": [\n"
            "    {\"level\":2,\"seed\":2},\n"
            "    {\"level\":7,\"seed\":7001}\n  ]\n}\n");
  EXPECT_EQ(ordered_json::parse(text), d);
  ordered_json empty;
  empty["levels"] = ordered_json::array();
  EXPECT_EQ(FormatDescription(empty), "{\n  \"levels\": []\n}\n");
}

// ---- processes ------------------------------------------------------------------

TEST(LevelgenPool, RunsKeepsLinesAndKills) {
  Pool pool(3);
  std::vector<Job> jobs;
  auto sh = [](const std::string& tag, const std::string& script, double timeout = 30) {
    Job j;
    j.argv = {"/bin/sh", "-c", script};
    j.tag = tag;
    j.timeout = timeout;
    j.keep = "qombiproof";
    return j;
  };
  jobs.push_back(sh("cancelled", "exec sleep 30"));
  jobs.push_back(sh("a", "echo noise; echo 'qombiproof: level 1 ok' ; echo tail >&2"));
  jobs.push_back(sh("slow", "echo qombiproof: started; exec sleep 30", 0.3));
  jobs.push_back(sh("b", "echo qombiproof: level 2 FAIL x; exit 1"));
  jobs.push_back({{"/nonexistent/game"}, "missing", 5, ""});
  size_t i = 0;
  std::map<std::string, JobResult> got;
  pool.Run(
      [&](Job& j) {
        if (i >= jobs.size()) return false;
        j = jobs[i++];
        return true;
      },
      [&](const JobResult& r) {
        got[r.tag] = r;
        if (r.tag == "a") pool.Cancel("cancel");
      });
  ASSERT_EQ(got.size(), jobs.size());
  EXPECT_EQ(got["a"].status, 0);
  EXPECT_EQ(got["a"].lines.at(0), "qombiproof: level 1 ok");  // kept lines first, then the tail
  EXPECT_NE(std::find(got["a"].lines.begin(), got["a"].lines.end(), "tail"), got["a"].lines.end());
  EXPECT_EQ(got["b"].status, 1);
  EXPECT_TRUE(got["slow"].timedOut);
  EXPECT_EQ(got["slow"].status, -1);
  EXPECT_EQ(got["slow"].lines.at(0), "qombiproof: started");
  EXPECT_EQ(got["cancelled"].status, -1);
  EXPECT_EQ(got["missing"].status, 127);
  std::vector<std::string> lines;
  EXPECT_EQ(RunOnce({"/bin/sh", "-c", "echo one; exit 4"}, lines), 4);
  EXPECT_EQ(lines, std::vector<std::string>{"one"});
}

// ---- the search loop on fakes -----------------------------------------------------

void WriteFile(const fs::path& p, const std::string& text, bool exec = false) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
  if (exec) chmod(p.c_str(), 0755);
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The fake game proves what it is given, except: seed 800000 loses on the
// 1/30 clock, seed 1000000 measures no losing order (below the median),
// seed 900000 loses with its intended order, and it
// records each run's seed and clock.
const char* kFakeGame = R"(#!/bin/sh
res=""; lv=""; dt=""
while [ $# -gt 0 ]; do
  case "$1" in
    --resource-dir) res="$2"; shift ;;
    --autoplay) lv="${2#qombiproof:}"; lv="${lv%%-*}"; shift ;;
    --fixed-dt) dt="$2"; shift ;;
  esac
  shift
done
seed=$(grep -o '"seed": *[0-9]*' "$res/qombi/manifest.json" | grep -o '[0-9]*$')
test -f "$res/packs/catalog.json" || { echo "no pack"; exit 3; }
echo "$seed $dt" >> "$(dirname "$0")/runs.txt"
echo "[info] loading level $lv"
if [ "$seed" = 800000 ] && [ "$dt" = 0.0333333 ]; then
  echo "[warn] qombiproof: level $lv FAIL idle 2.3: lost losing_share=0.5 window=none"
  echo "qombiproof: 0 won, 1 failed"; exit 1
fi
# Level 9's first draw wins only with its cuts the other way round.
if [ "$seed" = 900000 ] && tr -d ' \n' < "$res/qombi/manifest.json" | grep -q '"steps":\[{"node":4,"rope":"RopeA"'; then
  echo "qombiproof: level $lv FAIL plan: lost after 3.00 s"; exit 1
fi
ls=0.5; [ "$seed" = 1000000 ] && ls=0
echo "[info] qombiproof: level $lv ok losing_share=$ls window=none"
echo "qombiproof: 1 won, 0 failed"
)";

const char* kFakePacks = R"(#!/bin/sh
test -f "$1" || exit 2
grep -q levelgen_base.json "$1" || exit 2
# The group's other files (its own and a generator's list) ride along.
grep -q skin.txt "$4/packs/qombi/levelgen_base.json" || exit 2
grep -q run_1.prefab "$4/packs/qombi/levelgen_base.json" || exit 2
test -f "$4/packs/qombi/skin.txt" || exit 2
mkdir -p "$2" && echo '{}' > "$2/catalog.json"
)";

class LevelgenSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("levelgen_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    WriteFile(dir_ / "bin/pastime", kFakeGame, true);
    WriteFile(dir_ / "bin/packs", kFakePacks, true);
    WriteFile(dir_ / "content/q/skin.txt", "skin");
    WriteFile(dir_ / "content/packs.json", R"({"groups": [{"name": "qombi", "remote": true, "dir": "q",
      "assets": [{"key": "Assets/GameMain/QOMBI/RescueGame/levels_v2/new_lv_1.prefab", "file": "levels_v2/new_lv_1.prefab", "type": "template"},
                 {"key": "Assets/Skin/skin.txt", "file": "skin.txt", "type": "text"}],
      "extraDir": "@generated/packs/qombi", "extraList": ["run.json"]}]})");
    WriteFile(dir_ / "gen/packs/qombi/run.json",
              R"({"assets": [{"key": "Assets/Run/run_1.prefab", "file": "run_1.prefab", "type": "template"}]})");
    WriteFile(dir_ / "gen/packs/qombi/run_1.prefab", "{}");
  }
  void TearDown() override { fs::remove_all(dir_); }

  Options Opts(const std::string& desc, int jobs) {
    Options o;
    o.command = Options::Command::Search;
    o.from = 6;
    o.to = 12;
    o.jobs = jobs;
    o.attempts = 4;
    o.pastime = (dir_ / "bin/pastime").string();
    o.packsTool = (dir_ / "bin/packs").string();
    o.description = (dir_ / desc).string();
    o.packs = (dir_ / "content/packs.json").string();
    o.generated = (dir_ / "gen").string();
    o.quiet = true;
    return o;
  }
  fs::path dir_;
};

TEST_F(LevelgenSearch, KeepsTheFirstFittingCandidateWhateverTheJobs) {
  const Kit kit = FakeKit();
  // An old level outside the range stays; one inside is replaced.
  WriteFile(dir_ / "one.json", R"({"comment": "c", "levels": [
    {"level": 3, "seed": 3, "motifs": [{"kind": "brick", "params": {"x": 1}}], "measured": {"losing_share": 0.5}},
    {"level": 9, "seed": 1, "motifs": []}]})");
  fs::copy_file(dir_ / "one.json", dir_ / "four.json");
  EXPECT_EQ(Search(Opts("one.json", 1), kit), 0);
  EXPECT_EQ(Search(Opts("four.json", 4), kit), 0);
  const std::string text = ReadFile(dir_ / "one.json");
  EXPECT_EQ(text, ReadFile(dir_ / "four.json"));
  ordered_json d = ordered_json::parse(text);
  ASSERT_EQ(d["levels"].size(), 8u);
  EXPECT_EQ(d["levels"][0]["level"], 3);
  std::map<int, ordered_json> byLevel;
  for (const auto& e : d["levels"]) byLevel[e["level"].get<int>()] = e;
  for (int lv = 6; lv <= 12; ++lv) {
    ASSERT_TRUE(byLevel.count(lv)) << lv;
    const auto& e = byLevel[lv];
    EXPECT_EQ(e["plan"]["steps"].size(), 2u);
    EXPECT_EQ(e["measured"]["losing_share"], 0.5) << lv;
    EXPECT_EQ(e["measured"]["window"], 0);
    EXPECT_EQ(e.begin().key(), "level");  // the file's own order of fields
  }
  // Level 8's first candidate lost on one clock, level 10's first measured
  // below the running median, level 11's first draw did not expand.
  EXPECT_EQ(byLevel[8]["seed"], 800001);
  EXPECT_EQ(byLevel[10]["seed"], 1000001);
  EXPECT_EQ(byLevel[11]["seed"], 1100001);
  EXPECT_EQ(byLevel[7]["seed"], 700000);
  // Level 9's intended plan lost: its other order won.
  EXPECT_EQ(byLevel[9]["seed"], 900000);
  EXPECT_EQ(byLevel[9]["plan"]["steps"][0]["rope"], "RopeB");
  EXPECT_EQ(byLevel[9]["plan"]["steps"][1]["rope"], "RopeA");
  // The clocks after the first run only once it passed.
  const std::string runs = ReadFile(dir_ / "bin/runs.txt");
  EXPECT_NE(runs.find("800000 0.0333333"), std::string::npos);
  EXPECT_LT(runs.find("700000 0.0166667"), runs.find("700000 0.0333333"));
}

TEST_F(LevelgenSearch, ALevelWithoutCandidatesIsReportedAndKept) {
  Kit kit = FakeKit();
  kit.expand = [inner = kit.expand](const json& level) {
    if (level.at("level") == 7) throw std::runtime_error("never fits");
    return inner(level);
  };
  WriteFile(dir_ / "d.json", R"({"levels": [{"level": 7, "seed": 5, "motifs": [{"kind": "old"}]}]})");
  Options o = Opts("d.json", 2);
  o.from = 7;
  o.to = 8;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Search(o, kit), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("level 7 FAILED: no candidate in 4 attempts (last: no draw of 2000 fitted (last: expansion: never fits))"), std::string::npos)
      << err;
  EXPECT_NE(err.find("1 levels written, 1 failed: 7"), std::string::npos) << err;
  ordered_json d = ordered_json::parse(ReadFile(dir_ / "d.json"));
  ASSERT_EQ(d["levels"].size(), 2u);
  EXPECT_EQ(d["levels"][0]["seed"], 5);  // the old level 7 stays
  EXPECT_EQ(d["levels"][1]["level"], 8);
}

// After a kit change the described level goes first and stays when it
// still proves; `check` names the levels that no longer expand.
TEST_F(LevelgenSearch, TheDescribedLevelIsTriedFirst) {
  Kit kit = FakeKit();
  kit.expand = [inner = kit.expand](const json& level) {
    if (level.at("level") == 7 && level.at("seed") == 5) throw std::runtime_error("the room is smaller now");
    return inner(level);
  };
  WriteFile(dir_ / "d.json", R"({"levels": [
    {"level": 6, "seed": 5, "motifs": [{"kind": "ropes", "params": {"x": 1}}, {"kind": "brick", "params": {"x": 2}}],
     "plan": {"idle": 1.0, "timeout": 12, "steps": [{"rope": "RopeB", "node": 4, "wait": "still"}, {"rope": "RopeA", "node": 4, "wait": "still"}]}},
    {"level": 7, "seed": 5, "motifs": [{"kind": "ropes", "params": {"x": 1}}]}]})");
  Options o = Opts("d.json", 2);
  o.to = 7;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Check(o, kit), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("check: level 7 FAIL the room is smaller now"), std::string::npos) << out;
  EXPECT_NE(out.find("check: 1 expand, 1 do not"), std::string::npos) << out;
  EXPECT_EQ(Search(o, kit), 0);
  ordered_json d = ordered_json::parse(ReadFile(dir_ / "d.json"));
  ASSERT_EQ(d["levels"].size(), 2u);
  EXPECT_EQ(d["levels"][0]["seed"], 5);  // kept, with its own plan
  EXPECT_EQ(d["levels"][0]["plan"]["steps"][0]["rope"], "RopeB");
  EXPECT_EQ(d["levels"][0]["measured"]["losing_share"], 0.5);
  EXPECT_EQ(d["levels"][1]["seed"], 700000);  // drawn afresh
  EXPECT_EQ(Check(o, kit), 0);
}

TEST_F(LevelgenSearch, OnlyTheLevelsListedAreSearched) {
  WriteFile(dir_ / "d.json", R"({"levels": [{"level": 7, "seed": 5, "motifs": [{"kind": "old"}]}]})");
  Options o = Opts("d.json", 2);
  o.to = 8;
  o.levels = {6, 8};
  EXPECT_EQ(Search(o, FakeKit()), 0);
  ordered_json d = ordered_json::parse(ReadFile(dir_ / "d.json"));
  ASSERT_EQ(d["levels"].size(), 3u);
  EXPECT_EQ(d["levels"][0]["level"], 6);
  EXPECT_EQ(d["levels"][1]["seed"], 5);  // 7 untouched
  EXPECT_EQ(d["levels"][2]["level"], 8);
}

}  // namespace
