// The shared hint machinery: what a search answer becomes, the background
// job that carries it, and the once-per-level stuck notice.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/color_marks.h"
#include "common/hint_service.h"

namespace {

using common::Hint;
using common::HintSearch;
using common::HintVerdict;
using common::JudgeHint;
using common::Liveness;

TEST(JudgeHint, EachSearchAnswerGivesItsHint) {
  struct Case {
    const char* what;
    HintSearch<int> search;
    std::vector<int> played, recorded;
    HintVerdict verdict;
    int move;
    bool fromManifest;
  } cases[] = {
      {"a line found: its first move", {true, false, {7, 8}}, {1}, {1, 2, 3}, HintVerdict::Move, 7, false},
      {"a proof of no line", {false, false, {}}, {1, 2}, {1, 2, 3}, HintVerdict::NoWin, 0, false},
      {"out of budget, on the recorded line", {false, true, {}}, {1, 2}, {1, 2, 3}, HintVerdict::Move, 3, true},
      {"out of budget, at the start", {false, true, {}}, {}, {4, 5}, HintVerdict::Move, 4, true},
      {"out of budget, off the line", {false, true, {}}, {1, 9}, {1, 2, 3}, HintVerdict::Unknown, 0, false},
      {"out of budget, past the line's end", {false, true, {}}, {1, 2, 3}, {1, 2, 3}, HintVerdict::Unknown, 0, false},
      {"out of budget, no recorded line", {false, true, {}}, {}, {}, HintVerdict::Unknown, 0, false},
      {"solved with nothing left to play", {true, false, {}}, {1}, {1}, HintVerdict::Unknown, 0, false},
  };
  for (const Case& c : cases) {
    Hint<int> h = JudgeHint(c.search, c.played, c.recorded, "test");
    EXPECT_EQ(h.verdict, c.verdict) << c.what;
    if (c.verdict == HintVerdict::Move) {
      EXPECT_EQ(h.move, c.move) << c.what;
    }
    EXPECT_EQ(h.fromManifest, c.fromManifest) << c.what;
  }
}

TEST(BackgroundJob, OnlyTheNewestJobsAnswerIsGivenAndOnlyOnce) {
  common::BackgroundJob<int> job;
  std::atomic<bool> release{false};
  job.Start([&] {
    while (!release) std::this_thread::yield();
    return 1;
  });
  EXPECT_TRUE(job.Busy());
  EXPECT_FALSE(job.Poll().has_value());  // still running: the caller's frame goes on
  job.Start([] { return 2; });           // the position changed: the first answer is stale
  release = true;
  EXPECT_EQ(job.Wait(), 2);
  EXPECT_FALSE(job.Poll().has_value());
  EXPECT_FALSE(job.Busy());
  job.Start([] { return 3; });
  job.Drop();  // a new level
  EXPECT_FALSE(job.Wait().has_value());
}

TEST(StuckWatch, TheNoticeComesOncePerLevelAndOnlyOnAProof) {
  common::StuckWatch w;
  auto check = [&](Liveness l) {
    w.Check([l] { return l; });
    return w.WaitPoll();
  };
  EXPECT_FALSE(check(Liveness::Live));
  EXPECT_FALSE(check(Liveness::Unknown));  // the budget ran out: no proof, no notice
  EXPECT_FALSE(w.Dead());
  EXPECT_TRUE(check(Liveness::Dead));
  EXPECT_TRUE(w.Dead());
  EXPECT_FALSE(check(Liveness::Dead));  // once per level
  EXPECT_FALSE(check(Liveness::Live));
  EXPECT_FALSE(check(Liveness::Dead));
  w.NewLevel();
  EXPECT_FALSE(w.Shown());
  EXPECT_TRUE(check(Liveness::Dead));
}

// The thirteen marks differ pairwise in a good share of their cells, also
// drawn as small as the smallest ring shows them (16 pixels).
TEST(ColorMarks, TheThirteenFiguresArePairwiseDistinctAtSmallSizes) {
  for (int size : {16, 64}) {
    std::vector<std::vector<uint8_t>> masks;
    for (int i = 0; i < common::kColorMarkCount; ++i) {
      masks.push_back(common::ColorMarkMask(i, size));
      int on = 0;
      for (uint8_t v : masks.back()) on += v;
      EXPECT_GT(on, size * size / 10) << "mark " << i << " at " << size << " px is too thin";
    }
    for (int i = 0; i < common::kColorMarkCount; ++i)
      for (int j = i + 1; j < common::kColorMarkCount; ++j) {
        int differ = 0;
        for (size_t k = 0; k < masks[i].size(); ++k) differ += masks[i][k] != masks[j][k];
        EXPECT_GT(differ, size * size / 10) << "marks " << i << " and " << j << " at " << size << " px";
      }
  }
}

}  // namespace
