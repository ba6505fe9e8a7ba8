// The rescue simulator's plan reader (the level manifest's shape), the wait
// of a timed cut, and the orders the proof plays.
#include <gtest/gtest.h>

#include <set>

#include "qombi/sim/sim.h"

using qombi::sim::ParsePlans;
using qombi::sim::PhaseWait;
using qombi::sim::Plan;
using qombi::sim::ProofOrders;

TEST(QombiSimPlans, ReadsTheManifestShape) {
  // Manifest entries carry more than the plan; the reader takes the plan.
  const char* text = R"({"levels": [
    {"level": 7, "key": "new_lv_7", "motifs": ["ropes_to_floor"], "hazards": 1, "cuts": 2, "actors": ["EnemyV2"],
     "difficulty": 0.4, "window": null, "hash": "ab12", "idle": 0.5, "timeout": 9,
     "steps": [{"rope": "RopeA", "node": 6, "wait": "still"},
               {"rope": "RopeB", "node": 3, "wait": 1.5, "period": 4, "phase": 1.2}]},
    {"level": 8, "steps": [{"rope": "Rope", "node": 0}]}]})";
  std::vector<Plan> plans;
  std::string err;
  ASSERT_TRUE(ParsePlans(text, plans, err)) << err;
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans[0].level, 7);
  EXPECT_FLOAT_EQ(plans[0].idle, 0.5f);
  EXPECT_FLOAT_EQ(plans[0].timeout, 9);
  ASSERT_EQ(plans[0].steps.size(), 2u);
  EXPECT_EQ(plans[0].steps[0].rope, "RopeA");
  EXPECT_LT(plans[0].steps[0].wait, 0);
  EXPECT_FALSE(plans[0].steps[0].Timed());
  EXPECT_FLOAT_EQ(plans[0].steps[1].wait, 1.5f);
  EXPECT_TRUE(plans[0].steps[1].Timed());
  EXPECT_FLOAT_EQ(plans[0].steps[1].period, 4);
  EXPECT_FLOAT_EQ(plans[0].steps[1].phase, 1.2f);
  // Defaults: idle 1, timeout 12, wait until still.
  EXPECT_FLOAT_EQ(plans[1].idle, 1);
  EXPECT_FLOAT_EQ(plans[1].timeout, 12);
  EXPECT_LT(plans[1].steps[0].wait, 0);
}

TEST(QombiSimPlans, RefusesBadPlansByPath) {
  struct Case {
    const char* text;
    const char* err;
  } cases[] = {
      {"not json", "$: expected"},
      {R"({"levels": {}})", "$: expected"},
      {R"({"levels": [{"steps": [{"rope": "R", "node": 1}]}]})", "$.levels[0].level:"},
      {R"({"levels": [{"level": 0, "steps": [{"rope": "R", "node": 1}]}]})", "$.levels[0].level:"},
      {R"({"levels": [{"level": 1, "steps": []}]})", "$.levels[0].steps:"},
      {R"({"levels": [{"level": 1, "steps": [{"node": 1}]}]})", "$.levels[0].steps[0].rope:"},
      {R"({"levels": [{"level": 1, "steps": [{"rope": "R", "node": -1}]}]})", "$.levels[0].steps[0].node:"},
      {R"({"levels": [{"level": 1, "steps": [{"rope": "R", "node": 1, "wait": "soon"}]}]})",
       "$.levels[0].steps[0].wait:"},
      {R"({"levels": [{"level": 1, "steps": [{"rope": "R", "node": 1, "wait": -2}]}]})",
       "$.levels[0].steps[0].wait:"},
      {R"({"levels": [{"level": 1, "steps": [{"rope": "R", "node": 1, "phase": 1}]}]})",
       "$.levels[0].steps[0].phase: a phase needs a period"},
      {R"({"levels": [{"level": 1, "steps": [{"rope": "R", "node": 1, "period": 2, "phase": 2}]}]})",
       "$.levels[0].steps[0].phase: expected a phase below the period"},
      {R"({"levels": [{"level": 1, "idle": -1, "steps": [{"rope": "R", "node": 1}]}]})", "$.levels[0].idle:"},
      {R"({"levels": [{"level": 2, "steps": [{"rope": "R", "node": 1}]},
                      {"level": 2, "steps": [{"rope": "R", "node": 1}]}]})",
       "$.levels[1].level: level 2 is already at $.levels[0]"},
  };
  for (const auto& c : cases) {
    std::vector<Plan> plans;
    std::string err;
    EXPECT_FALSE(ParsePlans(c.text, plans, err)) << c.text;
    EXPECT_NE(err.find(c.err), std::string::npos) << c.text << " gave " << err;
  }
}

TEST(QombiSimPlans, PhaseWaitReachesThePhaseWithinOnePeriod) {
  struct Case {
    double now, period, phase, wait;
  } cases[] = {
      {0, 4, 1, 1},       {0.5, 4, 1, 0.5},   {1, 4, 1, 0},      {1.5, 4, 1, 3.5},
      {9.25, 4, 1, 3.75}, {9.0000001, 4, 1, 0},  // float noise just past the phase
      {3, 0, 1, 0},                                 // untimed
  };
  for (const auto& c : cases) EXPECT_NEAR(PhaseWait(c.now, c.period, c.phase), c.wait, 1e-6) << c.now;
}

TEST(QombiSimProof, OrdersAreAllOrASeededSample) {
  // Few cuts: every order once, the plan's own first.
  auto all = ProofOrders(3, 12, 24);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0], (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(std::set<std::vector<int>>(all.begin(), all.end()).size(), 6u);
  EXPECT_EQ(ProofOrders(1, 3, 24).size(), 1u);
  // Many: a sample of permutations, the same for the same level every run.
  auto a = ProofOrders(6, 200, 24), b = ProofOrders(6, 200, 24), c = ProofOrders(6, 201, 24);
  ASSERT_EQ(a.size(), 24u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (const auto& o : a) EXPECT_EQ(std::set<int>(o.begin(), o.end()).size(), 6u);
}
