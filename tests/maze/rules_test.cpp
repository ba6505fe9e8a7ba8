// The maze rule core, case by case: each row draws a small level, plays a
// few swipes and checks where the player ends up and what the move did.
#include <gtest/gtest.h>

#include <functional>

#include "maze/rules.h"
#include "maze/solver.h"
#include "maze_fixture.h"

namespace {

using namespace maze;
using namespace maze_test;
using D = MoveDir;

// The level-1 lesson: up, right, up wins with seven plates.
DrawnBlock LessonOne() { return {{"###.#", "###.#", "#...#", "#.###", "#.###"}, {4, 1}, {0, 3}, {}, {}}; }

// A straight corridor of `rows` rows: entry at the bottom, exit at the top,
// both in column 1 of a three-wide block.
DrawnBlock Corridor(int rows) {
  std::vector<std::string> g(rows, "#.#");
  return {g, {rows - 1, 1}, {0, 1}, {}, {}};
}

struct Step {
  D dir;
  bool moves;  // the swipe does anything
};

struct RuleCase {
  const char* name;
  std::vector<DrawnBlock> blocks;
  std::vector<int> curves;
  std::vector<Step> steps;
  std::function<void(const LevelShape&, const PlayState&, const MovePlan&)> check;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, Plays) {
  const RuleCase& rc = GetParam();
  LevelShape lv = Build(LevelOf(rc.blocks, rc.curves));
  PlayState st = NewPlay(lv);
  MovePlan plan;
  for (size_t i = 0; i < rc.steps.size(); ++i) {
    SwipeResult r = Swipe(lv, st, rc.steps[i].dir, false, plan);
    ASSERT_EQ(r.moved, rc.steps[i].moves) << rc.name << ": swipe " << i + 1;
  }
  rc.check(lv, st, plan);
}

const RuleCase kRuleCases[] = {
    {"first_cell_blocks_does_nothing", {LessonOne()}, {}, {{D::Left, false}, {D::Down, false}},
     [](const LevelShape&, const PlayState& st, const MovePlan& plan) {
       EXPECT_EQ(plan.result, PlanResult::Empty);
       EXPECT_EQ(st.count, 1);
       EXPECT_EQ(st.curDir, D::Unknow);  // no turn
       EXPECT_EQ(st.revive, (RevivePointInfo{4, 1, 0, 0}));
     }},
    {"lesson_one_wins_perfect", {LessonOne()}, {}, {{D::Up, true}, {D::Right, true}, {D::Up, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan& plan) {
       EXPECT_TRUE(plan.willWin);
       EXPECT_TRUE(st.won);
       EXPECT_EQ(st.exitCount, 7);
       EXPECT_TRUE(st.perfect);
       EXPECT_FLOAT_EQ(st.awardTimes, 1.0f);
       EXPECT_EQ(st.count, 2);  // five laid on the strip
     }},
    {"up_to_a_middle_exit_crosses_with_plates_to_spare",
     {Corridor(5), {{"#.#", "#.#", "...", "#.#"}, {3, 1}, {0, 1}, {}, {}}}, {3}, {{D::Up, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan& plan) {
       // 1 + 4 plates against 3 empty slots: over, and on up the next block.
       EXPECT_EQ(plan.crossings, 1);
       EXPECT_TRUE(plan.willWin);  // and its exit is the last block's
       EXPECT_EQ(st.blockIdx, 1);
       EXPECT_EQ(st.filled[0], 3);
       EXPECT_EQ(st.exitCount, 1 + 4 - 3 + 4);
     }},
    {"exactly_as_many_plates_as_slots_stops_on_the_bridge", {Corridor(5), Corridor(3)}, {5}, {{D::Up, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan& plan) {
       // Five plates, five empty slots: four walked, four laid, one kept.
       EXPECT_TRUE(plan.toCurve);
       EXPECT_TRUE(plan.marked);
       EXPECT_TRUE(st.inCurve);
       EXPECT_EQ(st.rowIdx, 3);
       EXPECT_EQ(st.filled[0], 4);
       EXPECT_EQ(st.count, 1);
       EXPECT_EQ(st.blockIdx, 0);
     }},
    {"one_plate_walks_back_onto_the_filled_slots",
     {Corridor(5), Corridor(3)}, {9}, {{D::Up, true}, {D::Down, true}, {D::Up, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan& plan) {
       // The first run fills four slots; back down and up again with one
       // plate and nothing gained walks the four filled ones.
       EXPECT_TRUE(st.inCurve);
       EXPECT_EQ(st.rowIdx, 3);
       EXPECT_EQ(st.count, 1);
       EXPECT_TRUE(plan.toCurve);
     }},
    {"one_plate_no_gain_empty_bridge_is_an_ordinary_stop",
     {{{"#B#", "#.#"}, {1, 1}, {0, 1}, {}, {}}, Corridor(3)}, {4}, {{D::Up, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan& plan) {
       // No slot to walk: the player stays on the exit, not on the bridge.
       EXPECT_FALSE(st.inCurve);
       EXPECT_FALSE(plan.marked);
       EXPECT_FALSE(plan.toCurve);
       EXPECT_EQ(st.rowIdx, 0);
       EXPECT_EQ(st.colIdx, 1);
       EXPECT_EQ(st.filled[0], 0);
       EXPECT_EQ(st.count, 1);
     }},
    {"on_a_bridge_only_down_moves_and_the_slots_stay_filled",
     {Corridor(5), Corridor(3)}, {8}, {{D::Up, true}, {D::Left, false}, {D::Right, false}, {D::Up, false}, {D::Down, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan& plan) {
       EXPECT_FALSE(st.inCurve);
       EXPECT_EQ(st.rowIdx, 4);  // back down to the entry
       EXPECT_EQ(st.filled[0], 4);
       EXPECT_TRUE(plan.marked);
       EXPECT_EQ(plan.path.front().kind, CellKind::Curve);
       EXPECT_EQ(plan.path.front().row, 2);  // from the slot below the one stood on
     }},
    {"up_on_an_exit_with_nothing_ahead_does_nothing",
     {{{"#..#", "#.##", "#.##"}, {2, 1}, {0, 2}, {}, {}}, Corridor(3)}, {3},
     {{D::Up, true}, {D::Right, true}, {D::Up, false}},
     [](const LevelShape&, const PlayState& st, const MovePlan&) {
       // A sideways slide onto the exit does not cross either.
       EXPECT_EQ(st.blockIdx, 0);
       EXPECT_EQ(st.rowIdx, 0);
       EXPECT_EQ(st.colIdx, 2);
       EXPECT_EQ(st.filled[0], 0);
     }},
    {"a_crossing_through_a_straight_block_crosses_its_bridge_too",
     {Corridor(4), Corridor(4), Corridor(3)}, {2, 2}, {{D::Up, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan& plan) {
       // 1 + 3 over two slots, + 4 in the corridor block over two more,
       // then up the last block to its exit: a win in one swipe.
       EXPECT_EQ(plan.crossings, 2);
       EXPECT_TRUE(st.won);
       EXPECT_EQ(st.exitCount, 1 + 3 - 2 + 4 - 2 + 3);
     }},
    {"a_continuation_that_runs_short_fills_the_next_bridge_part_way",
     {Corridor(4), Corridor(3), Corridor(3)}, {2, 9}, {{D::Up, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan&) {
       EXPECT_EQ(st.blockIdx, 1);
       EXPECT_TRUE(st.inCurve);
       EXPECT_EQ(st.filled[1], 4);  // 1 + 3 - 2 + 3 = 5 plates: four laid
       EXPECT_EQ(st.count, 1);
     }},
    {"down_from_an_entry_walks_back_over_the_bridge",
     {Corridor(5), {{"#.#", "#S#", "#.#", "#.#"}, {3, 1}, {0, 1}, {}, {}}}, {2}, {{D::Up, true}, {D::Down, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan& plan) {
       // Over the bridge and up to the Stop; down then runs back through the
       // entry, over the two slots and down the first block.
       EXPECT_EQ(plan.crossings, 1);
       EXPECT_TRUE(plan.marked);
       EXPECT_EQ(st.blockIdx, 0);
       EXPECT_EQ(st.rowIdx, 4);
       EXPECT_EQ(st.filled[0], 2);
       EXPECT_EQ(st.count, 1 + 4 - 2 + 2);  // the Stop has no plate
     }},
    {"a_triangle_entered_from_an_unlisted_side_holds_the_player",
     {{{"###.#", "#...#", "#.#3#", "#.#.#", "#.#.#"}, {4, 3}, {0, 3}, {}, {}}}, {}, {{D::Up, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan&) {
       // Moving up into a right-bottom corner: no new direction.
       EXPECT_EQ(st.rowIdx, 2);
       EXPECT_EQ(st.colIdx, 3);
       EXPECT_EQ(st.count, 3);  // the triangle carries a plate
     }},
    {"a_triangle_sends_the_move_on",
     {{{"#.###", "#..4#", "#.#.#", "#.#.#", "###.#"}, {4, 3}, {0, 1}, {}, {}}}, {}, {{D::Up, true}, {D::Up, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan&) {
       // Up into a right-top corner turns left, to (1,1); then up to the exit.
       EXPECT_TRUE(st.won);
       EXPECT_EQ(st.exitCount, 1 + 2 + 1 + 2 + 1);
     }},
    {"an_arrow_queues_its_move", {{{"#.##", "#..#", "#^.#", "#..#", "#.##"}, {4, 1}, {0, 1}, {}, {}}}, {}, {{D::Up, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan&) {
       // Up into the arrow stops there; the arrow sends it on up to the exit.
       EXPECT_TRUE(st.won);
       EXPECT_EQ(st.exitCount, 1 + 1 + 2);
     }},
    {"a_sideways_slide_to_the_last_column_falls", {{{"##.#", "#...", "#.##"}, {2, 1}, {0, 2}, {}, {}}}, {},
     {{D::Up, true}, {D::Right, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan&) {
       EXPECT_TRUE(st.fell);
       EXPECT_EQ(st.colIdx, 3);
       EXPECT_EQ(st.revive, (RevivePointInfo{1, 1, 0, 0}));
     }},
    {"up_and_down_slides_never_fall", {{{"..", "..", ".."}, {2, 0}, {0, 1}, {}, {}}}, {}, {{D::Up, true}, {D::Down, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan&) {
       EXPECT_FALSE(st.fell);
       EXPECT_EQ(st.rowIdx, 2);
       EXPECT_EQ(st.colIdx, 0);
     }},
    {"a_hole_moves_the_player_to_its_partner",
     {{{"##.##", "#H..#", "#.#.#", "#.#H#", "#.#.#"}, {4, 3}, {0, 2}, {}, {}}}, {}, {{D::Up, true}, {D::Down, true}},
     [](const LevelShape&, const PlayState& st, const MovePlan&) {
       // Up into the hole at (3,3) comes out at (1,1); the next slide starts there.
       EXPECT_EQ(st.rowIdx, 4);
       EXPECT_EQ(st.colIdx, 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, Rules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every pairing of a move and a corner, against the deflector table.
TEST(Rules, DeflectorTable) {
  const int corners[4] = {MazeId::LT_Triangle, MazeId::LB_Triangle, MazeId::RB_Triangle, MazeId::RT_Triangle};
  const D U = D::Unknow;
  const D want[4][4] = {
      {D::Down, D::Up, U, U},     // Left
      {U, U, D::Up, D::Down},     // Right
      {D::Right, U, U, D::Left},  // Up
      {U, D::Right, D::Left, U},  // Down
  };
  const D moving[4] = {D::Left, D::Right, D::Up, D::Down};
  for (int m = 0; m < 4; ++m)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Deflect(moving[m], corners[c]), want[m][c]) << m << "," << c;
  EXPECT_EQ(Deflect(D::Unknow, MazeId::LT_Triangle), D::Unknow);
}

// Climbing a ramp left lands on the deck four cells on; on the deck, a Hang
// is crossed without a cell unless the cell below is the ramp's top, which
// takes the player down.
TEST(Rules, RampsClimbAndDescend) {
  //            col 0123456
  DrawnBlock b{{"####.##",   // 0: exit (0,4)
                "#.lll..",   // 1: ramp climbed moving left, foot (1,4); landing (1,1) on the deck
                "#.....#",   // 2
                "####..#"},  // 3: entry (3,4)
               {3, 4}, {0, 4},
               {"#######",
                "#.~~~##",
                "#######",
                "#######"},
               {{{1, 4}, {1, 3}, {1, 2}}}};
  LevelShape lv = Build(LevelOf({b}, {}));
  PlayState st = NewPlay(lv);
  MovePlan plan;
  ASSERT_TRUE(Swipe(lv, st, D::Up, false, plan).moved);  // (1,4) is a slope: it blocks an up slide
  EXPECT_EQ(st.rowIdx, 2);
  ASSERT_TRUE(Swipe(lv, st, D::Right, false, plan).moved);
  EXPECT_EQ(st.colIdx, 5);
  ASSERT_TRUE(Swipe(lv, st, D::Up, false, plan).moved);
  EXPECT_EQ(st.rowIdx, 1);
  EXPECT_EQ(st.colIdx, 5);
  ASSERT_TRUE(Swipe(lv, st, D::Left, false, plan).moved);
  // Three ramp cells and the landing; (1,0) is a wall on the deck.
  ASSERT_EQ(plan.path.size(), 4u);
  EXPECT_EQ(plan.path[3].layer, 1);
  EXPECT_EQ(st.layerIdx, 1);
  EXPECT_EQ(st.colIdx, 1);
  EXPECT_EQ(st.count, 1 + 1 + 1 + 1 + 3 + 1);
  ASSERT_TRUE(Swipe(lv, st, D::Right, false, plan).moved);
  // Down the ramp: its three cells and the foot's neighbour, on layer 0.
  EXPECT_EQ(st.layerIdx, 0);
  EXPECT_EQ(st.colIdx, 6);
  EXPECT_TRUE(st.fell);  // and on to the open last column
}

// A climb that ends in the sea: the revive puts the player back where the
// move began, on the layer and block it began on.
TEST(Rules, ReviveRestoresBlockAndLayer) {
  DrawnBlock b{{"####.##", "#.lll..", "#.....#", "####..#"}, {3, 4}, {0, 4},
               {"#######", "#.~~~##", "#######", "#######"}, {{{1, 4}, {1, 3}, {1, 2}}}};
  b.deck[1] = "..~~~##";  // the deck runs out to column 0
  b.rows[1] = "..lll..";
  LevelShape lv = Build(LevelOf({b}, {}));
  PlayState st = NewPlay(lv);
  MovePlan plan;
  for (D d : {D::Up, D::Right, D::Up}) ASSERT_TRUE(Swipe(lv, st, d, false, plan).moved);
  ASSERT_TRUE(Swipe(lv, st, D::Left, false, plan).moved);
  ASSERT_TRUE(st.fell);
  EXPECT_EQ(st.layerIdx, 1);
  int count = st.count;
  Revive(lv, st);
  EXPECT_FALSE(st.fell);
  EXPECT_EQ(st.layerIdx, 0);
  EXPECT_EQ(st.blockIdx, 0);
  EXPECT_EQ(st.rowIdx, 1);
  EXPECT_EQ(st.colIdx, 5);
  EXPECT_EQ(st.count, count);  // the plates of the fall are kept
  EXPECT_FALSE(st.IsActive(lv, 0, 0, 1, 3));  // and its cells stay empty
}

// Passing a post raises it at once for five seconds; stopping on one
// raises it a tenth of a second after the next move starts.
TEST(Rules, PostsRiseBehindThePlayer) {
  DrawnBlock b{{"###.#", "#.P.#", "#...#", "#.#.#", "#.#.#"}, {4, 1}, {0, 3}, {}, {}};
  LevelShape lv = Build(LevelOf({b}, {}));
  PlayState st = NewPlay(lv);
  MovePlan plan;
  ASSERT_TRUE(Swipe(lv, st, D::Up, false, plan).moved);   // to (1,1)
  ASSERT_TRUE(Swipe(lv, st, D::Right, false, plan).moved);  // over the post to (1,3)
  EXPECT_EQ(st.colIdx, 3);
  EXPECT_TRUE(st.PostRaised(0));
  ASSERT_TRUE(Swipe(lv, st, D::Down, false, plan).moved);  // to (4,3)
  ASSERT_TRUE(Swipe(lv, st, D::Up, false, plan).moved);    // back up the column to the exit: a win
  EXPECT_TRUE(st.won);

  PlayState held = NewPlay(lv);
  ASSERT_TRUE(Swipe(lv, held, D::Up, false, plan).moved);
  ASSERT_TRUE(Swipe(lv, held, D::Right, false, plan).moved);
  // Straight back left while it is up: the post blocks (1,2), nothing moves.
  EXPECT_FALSE(Swipe(lv, held, D::Left, false, plan).moved);
  // Once it is down (settled), the slide passes it again.
  EXPECT_TRUE(Swipe(lv, held, D::Left, true, plan).moved);
  EXPECT_EQ(held.colIdx, 1);
}

TEST(Rules, StandingOnAPostRaisesItWhenTheNextMoveStarts) {
  DrawnBlock b{{"####.#", "##P#.#", "##.#.#", "#.S..#", "#.####"}, {4, 1}, {0, 4}, {}, {}};
  LevelShape lv = Build(LevelOf({b}, {}));
  PlayState st = NewPlay(lv);
  MovePlan plan;
  for (D d : {D::Up, D::Right, D::Up}) ASSERT_TRUE(Swipe(lv, st, d, false, plan).moved);
  ASSERT_EQ(st.rowIdx, 1);  // on the post, which stays down
  EXPECT_FALSE(st.PostRaised(0));
  EXPECT_EQ(st.delayPost, 0);
  double start = st.clock;
  ASSERT_TRUE(Swipe(lv, st, D::Down, false, plan).moved);  // back to the Stop
  EXPECT_EQ(st.delayPost, -1);
  st.clock = start + MazeTiming::kDelayRaise - 0.01;
  EXPECT_FALSE(st.PostRaised(0));
  st.clock = start + MazeTiming::kDelayRaise + 0.01;
  EXPECT_TRUE(st.PostRaised(0));
  ASSERT_TRUE(Swipe(lv, st, D::Up, false, plan).moved);
  EXPECT_EQ(st.rowIdx, 2);  // stopped below the raised post
  st.clock = start + MazeTiming::kDelayRaise + MazeTiming::kPostTime + 0.01;
  EXPECT_FALSE(st.PostRaised(0));
}

// Arrows that send the player back and forth for ever: the chain stops
// after 64 forced moves with a log naming the block and cell.
TEST(Rules, EndlessForcedChainIsCut) {
  DrawnBlock b{{"##.##", "#>.<#", "#.###"}, {2, 1}, {0, 2}, {}, {}};
  LevelShape lv = Build(LevelOf({b}, {}));
  PlayState st = NewPlay(lv);
  MovePlan plan;
  SwipeResult r = Swipe(lv, st, D::Up, false, plan);
  EXPECT_TRUE(r.chainCut);
  EXPECT_EQ(r.forced, MazeTiming::kMaxForcedMoves);
  EXPECT_NE(r.log.find("block 0 cell <1,"), std::string::npos) << r.log;
  // Input reopens: the next swipe is played.
  EXPECT_FALSE(st.fell);
  EXPECT_FALSE(st.won);
}

// A slide over emptied cells yields nothing and says so.
TEST(Rules, NoPlateSlide) {
  LevelShape lv = Build(LevelOf({LessonOne()}, {}));
  PlayState st = NewPlay(lv);
  MovePlan plan;
  ASSERT_TRUE(PlanMove(lv, st, D::Up, plan));
  EXPECT_FALSE(ApplyMove(lv, st, plan).noPlate);
  ASSERT_TRUE(PlanMove(lv, st, D::Down, plan));
  MoveOutcome o = ApplyMove(lv, st, plan);
  EXPECT_TRUE(o.noPlate);
  EXPECT_EQ(o.gained, 0);
}

// n plates on s slots: the multiplier, the perfect flag and the strip run.
TEST(Rules, AwardTable) {
  struct Row {
    int n, slots;
    float times;
    bool perfect;
    int path, coins;
  } rows[] = {
      {1, 5, 1.0f, false, 1, 20},   {5, 5, 1.0f, false, 5, 20},  {6, 5, 1.0f, true, 5, 20},
      {7, 5, 1.0f, true, 5, 20},    {11, 10, 1.1f, true, 10, 22}, {10, 10, 1.1f, false, 10, 22},
      {16, 15, 1.2f, true, 15, 24}, {16, 20, 1.3f, false, 16, 26}, {51, 50, 1.9f, true, 50, 38},
      {101, 50, 2.9f, true, 50, 58},
  };
  for (const Row& r : rows) {
    Award a = CalAward(r.n, r.slots);
    EXPECT_NEAR(a.awardTimes, r.times, 1e-5) << r.n << "/" << r.slots;
    EXPECT_EQ(a.perfect, r.perfect) << r.n << "/" << r.slots;
    EXPECT_EQ(a.pathLen, r.path) << r.n << "/" << r.slots;
    // Rounded, not cut: a perfect 1.2 pays 24.
    EXPECT_EQ(AwardCoins(a.awardTimes), r.coins) << r.n << "/" << r.slots;
  }
  struct Items {
    int best, items;
  } items[] = {{6, 1}, {7, 1}, {10, 1}, {11, 2}, {15, 2}, {16, 3}, {51, 10}, {200, 10}};
  for (const Items& i : items) EXPECT_EQ(AwardItemsFor(i.best), i.items) << i.best;
  // Each count at its own strip is perfect.
  for (int n = 6; n <= 51; ++n) EXPECT_TRUE(CalAward(n, AwardItemsFor(n) * kAwardItemSlots).perfect) << n;
}

TEST(Rules, RealLevels) {
  const std::pair<int, int> rows[] = {{1, 1}, {100, 100}, {101, 1}, {200, 100}, {250, 50}};
  for (auto [v, r] : rows) EXPECT_EQ(CalculateRealLevel(v), r) << v;
}

TEST(Rules, SolutionText) {
  std::vector<SolutionMove> m;
  ASSERT_TRUE(SolutionFromText("URlD", m));
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[2], (SolutionMove{D::Left, true}));
  EXPECT_FALSE(m[1].quick);
  EXPECT_EQ(SolutionToText(m), "URlD");
  EXPECT_FALSE(SolutionFromText("UX", m));
}

// The solver on the lesson: three swipes, seven plates.
TEST(Rules, SolverFindsTheBestLine) {
  LevelShape lv = Build(LevelOf({LessonOne()}, {}));
  SolveResult r = Solve(lv);
  ASSERT_TRUE(r.solved);
  EXPECT_EQ(SolutionToText(r.moves), "URU");
  EXPECT_EQ(r.bestCount, 7);
  DrawnBlock loop{{"##.##", "#>.<#", "#.###"}, {2, 1}, {0, 2}, {}, {}};
  SolveResult l = Solve(Build(LevelOf({loop}, {})));
  EXPECT_FALSE(l.solved);
  EXPECT_TRUE(l.forcedLoop);
}

}  // namespace
