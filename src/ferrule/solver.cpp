#include "ferrule/solver.h"

#include <algorithm>
#include <charconv>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "common/grid_tools.h"

namespace ferrule {

namespace {

// Packs each post into 16 bits, four per slot, so slot values must stay within 0..15: slots 1, 2,
// 0, 0 give 0x1200.
std::string Key(const Grid& g) {
  std::vector<uint16_t> posts;
  posts.reserve(g.size());
  for (const Post& p : g) posts.push_back(static_cast<uint16_t>(p[0] << 12 | p[1] << 8 | p[2] << 4 | p[3]));
  std::sort(posts.begin(), posts.end());
  return std::string(reinterpret_cast<const char*>(posts.data()), posts.size() * sizeof(uint16_t));
}

struct Search {
  size_t limit;
  size_t nodes = 0;
  bool gaveUp = false;
  std::unordered_set<std::string> seen;
  std::vector<Move> path;

  // Moves worth trying, best first: those that complete a post, then onto
  // the same colour, then into an empty post (never a whole one-colour post
  // into an empty post, which only swaps posts).
  std::vector<Move> Candidates(const Grid& g) const {
    struct Scored {
      Move m;
      int score;
    };
    std::vector<Scored> out;
    int n = static_cast<int>(g.size());
    for (int a = 0; a < n; ++a) {
      Run run = TopRun(g[a]);
      if (run.count == 0 || run.count == kSlots) continue;
      bool uniform = RingCount(g[a]) == run.count;
      bool triedEmpty = false;
      for (int b = 0; b < n; ++b) {
        if (a == b) continue;
        int vac = CanGo(g[b], run.color);
        if (vac <= 0) continue;
        int onB = RingCount(g[b]);
        if (onB == 0) {
          if (uniform || triedEmpty) continue;  // all empty posts are alike
          triedEmpty = true;
        }
        // With four slots, one ring going onto three of its colour scores 100 + 13 + 5 = 118.
        int score = 0;
        if (onB > 0 && onB + std::min(vac, run.count) == kSlots && RingCount(g[b]) == TopRun(g[b]).count) score += 100;
        if (onB > 0) score += 10 + onB;
        if (run.count <= vac) score += 5;  // the whole run moves
        out.push_back({{a, b}, score});
      }
    }
    std::stable_sort(out.begin(), out.end(), [](const Scored& x, const Scored& y) { return x.score > y.score; });
    std::vector<Move> moves;
    for (auto& s : out) moves.push_back(s.m);
    return moves;
  }

  bool Dfs(const Playthrough& play) {
    if (play.won) return true;
    const Grid& g = play.grid;
    if (++nodes > limit) {
      gaveUp = true;
      return false;
    }
    if (!seen.insert(Key(g)).second) return false;
    for (const Move& m : Candidates(g)) {
      Playthrough next = play;
      if (next.Move(m.from, m.to) == 0) continue;
      path.push_back(m);
      if (Dfs(next)) return true;
      path.pop_back();
      if (gaveUp) return false;
    }
    return false;
  }
};

// A position packed for the exhaustive count: each post as 16 bits (four
// slots of four bits), sorted, since posts are interchangeable.
struct Packed {
  std::array<uint16_t, kMaxPosts> posts{};
  uint8_t count = 0;
  bool operator==(const Packed& o) const { return posts == o.posts; }
};
struct PackedHash {
  size_t operator()(const Packed& p) const noexcept {
    uint64_t h = 1469598103934665603ull;
    for (uint16_t v : p.posts) h = (h ^ v) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 31));
  }
};
uint16_t PackPost(const Post& p) { return static_cast<uint16_t>(p[0] << 12 | p[1] << 8 | p[2] << 4 | p[3]); }
Post UnpackPost(uint16_t v) { return {v >> 12 & 15, v >> 8 & 15, v >> 4 & 15, v & 15}; }
void Sort(Packed& p) { std::sort(p.posts.begin(), p.posts.begin() + p.count); }

}  // namespace

Trap MeasureTrap(const Grid& start, size_t stateLimit) {
  Trap t;
  if (start.empty() || start.size() > static_cast<size_t>(kMaxPosts)) return t;
  const int colours = CalculateTypeCount(start);
  const int before = CompleteCount(start);
  Packed s0;
  s0.count = static_cast<uint8_t>(start.size());
  for (size_t i = 0; i < start.size(); ++i) s0.posts[i] = PackPost(start[i]);
  Sort(s0);
  // The win rule of Playthrough: posts completed by moves (complete posts
  // stay complete without undo) reach the colours; never before a move.
  auto won = [&](const Packed& p) {
    int complete = 0;
    for (int i = 0; i < p.count; ++i) complete += IsComplete(UnpackPost(p.posts[i]));
    return complete > before && WinsAfterCompleting(complete - before, colours);
  };
  auto expand = [](const Packed& p, auto&& emit) {
    std::array<Post, kMaxPosts> posts;
    std::array<Run, kMaxPosts> runs;
    std::array<int, kMaxPosts> rings;
    for (int i = 0; i < p.count; ++i) {
      posts[i] = UnpackPost(p.posts[i]);
      runs[i] = TopRun(posts[i]);
      rings[i] = RingCount(posts[i]);
    }
    for (int a = 0; a < p.count; ++a) {
      // Equal posts lie side by side (sorted): moving from either gives the same position.
      if (runs[a].count == 0 || runs[a].count == kSlots || (a > 0 && p.posts[a] == p.posts[a - 1])) continue;
      for (int b = 0; b < p.count; ++b) {
        if (a == b || (b > 0 && b - 1 != a && p.posts[b] == p.posts[b - 1])) continue;
        // A quick look for room before the real drop (CanGo without the recount).
        if (rings[b] == kSlots || (rings[b] > 0 && runs[b].color != runs[a].color)) continue;
        Post from = posts[a], to = posts[b];
        if (DropOnto(from, to) == 0) continue;
        Packed next = p;
        next.posts[a] = PackPost(from);
        next.posts[b] = PackPost(to);
        Sort(next);
        emit(Move{a, b}, next);
      }
    }
  };
  common::StateGraph g = common::ExploreStates<Packed, PackedHash>(s0, expand, won, stateLimit);
  std::vector<char> live = common::CanReachGoal(g);
  t.states = g.size();
  t.complete = g.complete;
  for (char l : live) t.deadStates += !l;
  // Moves to two empty posts (or any two equal posts) are one choice.
  std::vector<int> first = g.Next(0);
  std::sort(first.begin(), first.end());
  first.erase(std::unique(first.begin(), first.end()), first.end());
  t.firstMoves = static_cast<int>(first.size());
  for (int s : first) t.losingFirstMoves += !live[s];
  return t;
}

SolveResult Solve(const Grid& start, size_t nodeLimit) { return SolveFrom(Playthrough(start), nodeLimit); }

SolveResult SolveFrom(const Playthrough& from, size_t nodeLimit) {
  Search s{nodeLimit};
  SolveResult r;
  if (from.won) return r;  // nothing left to play
  r.solved = s.Dfs(from);
  r.gaveUp = !r.solved && s.gaveUp;
  r.nodes = s.nodes;
  if (r.solved) r.moves = s.path;
  return r;
}

bool ParseMoves(std::string_view text, std::vector<Move>& out) {
  out.clear();
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view m = text.substr(0, comma);
    size_t gt = m.find('>');
    if (gt == std::string_view::npos) return false;
    Move mv;
    auto a = std::from_chars(m.data(), m.data() + gt, mv.from);
    auto b = std::from_chars(m.data() + gt + 1, m.data() + m.size(), mv.to);
    if (a.ec != std::errc() || a.ptr != m.data() + gt || b.ec != std::errc() || b.ptr != m.data() + m.size())
      return false;
    out.push_back(mv);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return !out.empty();
}

bool Replay(Grid g, const std::vector<Move>& moves) {
  Playthrough play(std::move(g));
  for (const Move& m : moves)
    if (play.won || play.Move(m.from, m.to) == 0) return false;
  return play.won;
}

}  // namespace ferrule
