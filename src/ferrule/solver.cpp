#include "ferrule/solver.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace ferrule {

namespace {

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

}  // namespace

SolveResult Solve(const Grid& start, size_t nodeLimit) {
  Search s{nodeLimit};
  SolveResult r;
  r.solved = s.Dfs(Playthrough(start));
  r.gaveUp = !r.solved && s.gaveUp;
  r.nodes = s.nodes;
  if (r.solved) r.moves = s.path;
  return r;
}

bool Replay(Grid g, const std::vector<Move>& moves) {
  Playthrough play(std::move(g));
  for (const Move& m : moves)
    if (play.won || play.Move(m.from, m.to) == 0) return false;
  return play.won;
}

}  // namespace ferrule
