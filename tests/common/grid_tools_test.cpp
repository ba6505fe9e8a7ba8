// The grid games' shared tools: the strict level-file integer, the manifest
// reader and the breadth-first search.
#include "common/grid_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using common::LevelIntForm;
using nlohmann::json;

TEST(LevelInt, ReadsExactly32BitValuesAndNamesWhyOthersFail) {
  struct Case {
    const char* value;  // JSON text
    LevelIntForm form;
    bool ok;
    int want;            // when ok
    const char* why;     // a part of the reason, when not
  } cases[] = {
      {"7", LevelIntForm::JsonInteger, true, 7, ""},
      {"-2147483648", LevelIntForm::JsonInteger, true, -2147483648, ""},
      {"2147483647", LevelIntForm::JsonInteger, true, 2147483647, ""},
      {"2147483648", LevelIntForm::JsonInteger, false, 0, "2147483648 is outside the 32-bit range"},
      {"-2147483649", LevelIntForm::JsonInteger, false, 0, "-2147483649 is outside the 32-bit range"},
      // Wrapped to 3 by a 32-bit cast and to -1 by a 64-bit one.
      {"4294967299", LevelIntForm::JsonInteger, false, 0, "outside the 32-bit range"},
      {"18446744073709551615", LevelIntForm::IntegerOrDigitText, false, 0, "outside the 32-bit range"},
      {"1.0", LevelIntForm::JsonInteger, false, 0, "1.0 is not an integer"},
      {"\"3\"", LevelIntForm::JsonInteger, false, 0, "\"3\" is not an integer"},
      {"\"3\"", LevelIntForm::IntegerOrDigitText, true, 3, ""},
      {"\"-12\"", LevelIntForm::IntegerOrDigitText, true, -12, ""},
      {"\"2147483648\"", LevelIntForm::IntegerOrDigitText, false, 0, "outside the 32-bit range"},
      {"\"99999999999999999999\"", LevelIntForm::IntegerOrDigitText, false, 0, "outside the 32-bit range"},
      {"\"1x\"", LevelIntForm::IntegerOrDigitText, false, 0, "\"1x\" is not an integer"},
      {"\" 1\"", LevelIntForm::IntegerOrDigitText, false, 0, "is not an integer"},
      {"\"\"", LevelIntForm::IntegerOrDigitText, false, 0, "is not an integer"},
      {"null", LevelIntForm::IntegerOrDigitText, false, 0, "missing"},
      {"true", LevelIntForm::JsonInteger, false, 0, "true is not an integer"},
  };
  for (const Case& c : cases) {
    int out = 12345;
    std::string why;
    bool ok = common::ReadLevelInt(json::parse(c.value), c.form, out, why);
    EXPECT_EQ(ok, c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(out, c.want) << c.value;
    } else {
      EXPECT_EQ(out, 12345) << c.value << ": a failed read leaves the value alone";
      EXPECT_NE(why.find(c.why), std::string::npos) << c.value << " -> " << why;
    }
  }
}

TEST(Manifest, SlotsEachLevelAndSkipsWhatItCannotPlace) {
  std::vector<json> m;
  std::string err;
  ASSERT_TRUE(common::ParseManifest(R"([{"level": 2, "solution": "LR"}, {"level": 1, "solution": "U"},
      {"level": 0, "solution": "X"}, {"level": 4, "solution": "X"}, {"level": 4294967297, "solution": "X"},
      {"level": "3", "solution": "X"}, {"solution": "X"}, 7, {"level": 3, "solution": 5}])",
                                    3, m, err))
      << err;
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(common::ManifestTexts(m, "solution"), (std::vector<std::string>{"", "U", "LR", ""}));
  EXPECT_TRUE(m[3].is_object()) << "level 3 is there, with a solution that is not a text";
  for (const char* bad : {"", "{", R"({"level": 1})"}) {
    EXPECT_FALSE(common::ParseManifest(bad, 3, m, err)) << bad;
    EXPECT_FALSE(err.empty());
  }
}

namespace {

// A 1-D walk: from x, +1 or *2 (the second only below 50); states past 100 are dropped.
struct Walk {
  void operator()(const int& x, auto&& emit) const {
    if (x + 1 <= 100) emit('+', x + 1);
    if (x < 50) emit('*', x * 2);
  }
};

}  // namespace

TEST(BreadthFirst, FindsTheShortestPathFromTheStartOrReportsWhyNot) {
  auto r = common::BreadthFirstSearch<char, int>(1, Walk{}, [](int x) { return x == 20; }, 1000);
  ASSERT_TRUE(r.solved);
  // 1 +1 2 *2 4 +1 5 *2 10 *2 20: five moves, and no path is shorter.
  EXPECT_EQ(std::string(r.moves.begin(), r.moves.end()), "+*+**");
  // The start itself may be the goal: no moves.
  auto here = common::BreadthFirstSearch<char, int>(7, Walk{}, [](int x) { return x == 7; }, 1000);
  EXPECT_TRUE(here.solved);
  EXPECT_TRUE(here.moves.empty());
  // Every state visited once: the whole space of 1..100 is exhausted without an answer.
  auto none = common::BreadthFirstSearch<char, int>(1, Walk{}, [](int x) { return x > 100; }, 1000);
  EXPECT_FALSE(none.solved);
  EXPECT_FALSE(none.gaveUp);
  EXPECT_EQ(none.states, 100u);
  // A tight state limit gives up rather than claiming there is no answer.
  auto capped = common::BreadthFirstSearch<char, int>(1, Walk{}, [](int x) { return x == 99; }, 10);
  EXPECT_FALSE(capped.solved);
  EXPECT_TRUE(capped.gaveUp);
}

TEST(BreadthFirst, StatesEqualUnderTheGivenEqualityAreOne) {
  // A state with a tag that the equality ignores: the first one reached is kept.
  struct S {
    int x;
    char tag;
  };
  struct Hash {
    size_t operator()(const S& s) const { return std::hash<int>()(s.x); }
  };
  struct Eq {
    bool operator()(const S& a, const S& b) const { return a.x == b.x; }
  };
  std::array<char, 101> tagAt{};
  auto expand = [&](const S& s, auto&& emit) {
    tagAt[s.x] = s.tag;
    if (s.x < 10) {
      emit('a', S{s.x + 1, 'a'});
      emit('b', S{s.x + 1, 'b'});
    }
  };
  auto r = common::BreadthFirstSearch<char, S, Hash, Eq>(S{0, '-'}, expand, [](const S&) { return false; }, 1000);
  EXPECT_EQ(r.states, 11u);
  for (int x = 1; x < 10; ++x) EXPECT_EQ(tagAt[x], 'a') << x;
}

TEST(GeneratorArgs, OnlyHelpAndOutRunAndEverythingElseIsABadCommandLine) {
  struct Case {
    std::vector<const char*> args;  // after the program name
    int code;                       // -1: run
    const char* out;
  } cases[] = {
      {{"--out", "res/levels"}, -1, "res/levels"},
      {{"--help"}, 0, ""},
      {{"--out", "d", "--help"}, 0, ""},
      {{}, 2, ""},
      {{"res/levels"}, 2, ""},  // a bare directory is not taken as the output any more
      {{"--out"}, 2, ""},
      {{"--out", ""}, 2, ""},
      {{"--out", "a", "--out", "b"}, 2, ""},
      {{"--verbose", "--out", "d"}, 2, ""},
      {{"--out", "d", "-x"}, 2, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"gen"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string out;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = common::ParseGeneratorArgs(static_cast<int>(argv.size()), argv.data(), "usage: gen --out DIR\n", out);
    std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(code, c.code) << shown;
    EXPECT_EQ(out, c.out) << shown;
    if (code >= 0) {
      EXPECT_NE(said.find("usage: gen --out DIR"), std::string::npos) << shown;
    }
  }
}

TEST(ExploreStates, CountsEveryStateAndFindsThoseThatCanStillReachTheGoal) {
  // 0 -> 1 -> 2 (goal), 0 -> 3 <-> 4 (a loop with no way out), 1 -> 1 (a move that changes nothing).
  const std::vector<std::vector<int>> moves{{1, 3}, {2, 1}, {0}, {4}, {3}};
  auto expand = [&](const int& s, auto&& emit) {
    for (int t : moves[s]) emit(0, t);
  };
  auto isGoal = [](int s) { return s == 2; };
  common::StateGraph g = common::ExploreStates<int>(0, expand, isGoal, 100);
  ASSERT_TRUE(g.complete);
  ASSERT_EQ(g.size(), 5u);
  // States are numbered as reached: 0, 1, 3, 2, 4.
  EXPECT_EQ(std::count(g.goal.begin(), g.goal.end(), 1), 1);
  EXPECT_TRUE(g.goal[3]);
  EXPECT_TRUE(g.Next(3).empty()) << "a goal is not expanded";
  EXPECT_EQ(g.Next(1), (std::vector<int>{3, 1})) << "every move is an edge, a loop included";
  EXPECT_EQ(common::CanReachGoal(g), (std::vector<char>{1, 1, 0, 1, 0})) << "the loop 3 <-> 4 is dead";
  EXPECT_FALSE(common::ExploreStates<int>(0, expand, isGoal, 3).complete);
}
