// The run levels' expander on malformed descriptions: each is refused with
// the file, the JSON path of the fault and the reason, and writes no plans.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int rc = -1;
  std::string err;
};

// Writes the description and runs the expander on it, keeping its errors.
Outcome Expand(const fs::path& dir, const std::string& description) {
  fs::create_directories(dir);
  fs::path desc = dir / "run_levels.json", errFile = dir / "err.txt";
  std::ofstream(desc) << description;
  std::string cmd = std::string("'") + PASTIME_QOMBIRUN_TOOL + "' '" + desc.string() + "' --out '" +
                    (dir / "out").string() + "' --plans '" + (dir / "plans.json").string() + "' 2>'" +
                    errFile.string() + "'";
  Outcome r;
  int status = std::system(cmd.c_str());
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  return r;
}

// A level of the given middle segment between plain runs.
std::string LevelWith(const std::string& segment) {
  return R"({"levels": [{"level": 1, "segments": [{"kind": "run", "length": 20}, )" + segment +
         R"(, {"kind": "run", "length": 20}, {"kind": "run", "length": 20}]}]})";
}

}  // namespace

TEST(QombiRunExpand, MalformedDescriptionsNameTheFilePathAndReason) {
  struct Case {
    std::string description;
    std::string path, reason;
  } cases[] = {
      {"{not json", "$", "not JSON"},
      {R"({"levels": 3})", "$.levels", "expected a list of levels"},
      {R"({"levels": [{"level": 41, "segments": []}]})", "$.levels[0].level", "outside 1…40"},
      {LevelWith(R"({"kind": "lava", "length": 20})"), "$.levels[0].segments[1].kind", "\"lava\" is not a segment kind"},
      {LevelWith(R"({"kind": "gap", "length": 40})"), "$.levels[0].segments[1].length", "outside"},
      {LevelWith(R"({"kind": "gap", "length": 24, "width": "wide"})"), "$.levels[0].segments[1].width",
       "expected a number"},
      // The parameters of the later kinds.
      {LevelWith(R"({"kind": "cannon", "length": 22, "mode": "sideways"})"), "$.levels[0].segments[1].mode",
       "\"sideways\" is not a cannon mode (break, block)"},
      {LevelWith(R"({"kind": "bomb", "length": 22, "animal": "cat"})"), "$.levels[0].segments[1].animal",
       "\"cat\" is not an animal"},
      {LevelWith(R"({"kind": "gunman", "length": 24, "reach": 12})"), "$.levels[0].segments[1].reach", "outside"},
      {LevelWith(R"({"kind": "grenadier", "length": 20})"), "$.levels[0].segments[1].at",
       "must stand 12 units before its end"},
      {LevelWith(R"({"kind": "spike", "length": 24, "ledge": 3})"), "$.levels[0].segments[1].ledge", "outside"},
      {LevelWith(R"({"kind": "plunger", "length": 24, "before": 12})"), "$.levels[0].segments[1].before", "outside"},
      {LevelWith(R"({"kind": "plunger", "length": 24, "at": 6, "before": 8})"), "$.levels[0].segments[1].before",
       "the plunger is outside the segment"},
      {LevelWith(R"({"kind": "wall", "length": 22, "height": 12})"), "$.levels[0].segments[1].height", "outside"},
      {LevelWith(R"({"kind": "pipe", "length": 24, "width": 6})"), "$.levels[0].segments[1].width", "outside"},
      {LevelWith(R"({"kind": "pipe", "length": 24, "at": 18})"), "$.levels[0].segments[1].at",
       "the pipe's way out is past the segment"},
      // A knife at the level's start: its rope is in sight too late.
      {R"({"levels": [{"level": 1, "segments": [{"kind": "knife", "length": 20, "at": 5}, {"kind": "run", "length": 20},
          {"kind": "run", "length": 20}, {"kind": "run", "length": 20}]}]})",
       "$.levels[0].segments[0]", "the cut's window is shorter than 3 units"},
      {R"({"levels": [{"level": 1, "segments": [{"kind": "run", "length": 20}, {"kind": "run", "length": 20}]}]})",
       "$.levels[0].segments", "units long (80…250)"},
  };
  const fs::path root = fs::temp_directory_path() / "pastime_qombirun_expand_test";
  int i = 0;
  for (const auto& c : cases) {
    fs::path dir = root / std::to_string(i++);
    fs::remove_all(dir);
    Outcome r = Expand(dir, c.description);
    EXPECT_EQ(r.rc, 1) << c.description;
    EXPECT_NE(r.err.find((dir / "run_levels.json").string() + ": " + c.path + ": "), std::string::npos)
        << c.description << "\n" << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.description << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir / "plans.json")) << c.description;
  }
  fs::remove_all(root);
}

TEST(QombiRunExpand, EveryKindExpandsWithOneCutOfThreeUnitsOrMore) {
  const char* segments[] = {
      R"({"kind": "gap", "length": 24})",          R"({"kind": "dog", "length": 24})",
      R"({"kind": "bear", "length": 24})",         R"({"kind": "tiger", "length": 24})",
      R"({"kind": "croc", "length": 26})",         R"({"kind": "fire", "length": 24})",
      R"({"kind": "bigspring", "length": 22})",    R"({"kind": "bomb", "length": 22, "animal": "tiger"})",
      R"({"kind": "wall", "length": 22})",         R"({"kind": "plunger", "length": 24})",
      R"({"kind": "gunman", "length": 24, "reach": 9})", R"({"kind": "grenadier", "length": 24})",
      R"({"kind": "spike", "length": 24})",        R"({"kind": "cannon", "length": 22, "mode": "break"})",
      R"({"kind": "cannon", "length": 22, "mode": "block"})", R"({"kind": "knife", "length": 22})",
      R"({"kind": "pipe", "length": 24})",
  };
  const fs::path root = fs::temp_directory_path() / "pastime_qombirun_kinds_test";
  int i = 0;
  for (const char* s : segments) {
    fs::path dir = root / std::to_string(i++);
    fs::remove_all(dir);
    Outcome r = Expand(dir, LevelWith(s));
    ASSERT_EQ(r.rc, 0) << s << "\n" << r.err;
    std::ifstream in(dir / "plans.json");
    std::string plans((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(plans.find("\"rope\": \"Seg1/Rope\""), std::string::npos) << s << "\n" << plans;
    EXPECT_EQ(plans.find("Seg2/Rope"), std::string::npos) << s;
    EXPECT_TRUE(fs::exists(dir / "out" / "rungame_levels" / "run_level_1.prefab")) << s;
  }
  fs::remove_all(root);
}
