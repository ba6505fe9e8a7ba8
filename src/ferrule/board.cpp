#include "ferrule/board.h"

#include <charconv>
#include <set>

namespace ferrule {

namespace {

// Gives at least one piece, even for empty text, and "a;" gives "a" and an empty one. The pieces
// are views into s, so its text must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  for (;;) {
    size_t n = s.find(sep, pos);
    out.push_back(s.substr(pos, n == std::string_view::npos ? std::string_view::npos : n - pos));
    if (n == std::string_view::npos) break;
    pos = n + 1;
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

int LevelCount(std::string_view text) {
  // An empty piece in the middle still counts, which keeps the numbers of the levels after it.
  auto levels = Split(text, ';');
  // A trailing separator leaves an empty last piece.
  while (!levels.empty() && Trim(levels.back()).empty()) levels.pop_back();
  return static_cast<int>(levels.size());
}

// Builds the level in a local grid and moves it to out after the last check, so a failure leaves
// out untouched.
bool GetLevelData(std::string_view text, int level, Grid& out, std::string& err) {
  auto levels = Split(text, ';');
  if (level < 1 || level > static_cast<int>(levels.size()) || Trim(levels[level - 1]).empty()) {
    err = "level " + std::to_string(level) + " is not in the level text";
    return false;
  }
  auto posts = Split(Trim(levels[level - 1]), '/');
  if (posts.size() > kMaxPosts) {
    err = "level " + std::to_string(level) + " has " + std::to_string(posts.size()) + " posts (15 at most)";
    return false;
  }
  Grid g(posts.size());
  int counts[kColorCount + 1] = {};
  for (size_t p = 0; p < posts.size(); ++p) {
    auto slots = Split(posts[p], ',');
    if (slots.size() < kSlots) {
      err = "level " + std::to_string(level) + ", post " + std::to_string(p) + " has fewer than four slots";
      return false;
    }
    for (int k = 0; k < kSlots; ++k) {
      std::string_view t = Trim(slots[k]);
      int v = -1;
      auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      // The whole piece must be a number: for "3x" the parse stops before the x and the level is
      // refused.
      if (t.empty() || ec != std::errc() || ptr != t.data() + t.size() || v < 0 || v > kColorCount) {
        err = "level " + std::to_string(level) + ", post " + std::to_string(p) + ", slot " + std::to_string(k) +
              ": \"" + std::string(t) + "\" is not a colour 0..13";
        return false;
      }
      g[p][k] = v;
      counts[v]++;
    }
    // Slots run downwards, so an empty slot right below a ring is a gap: "0,5,0,5" fails at k = 2.
    for (int k = 1; k < kSlots; ++k)
      if (g[p][k] == 0 && g[p][k - 1] != 0) {
        err = "level " + std::to_string(level) + ", post " + std::to_string(p) + ": a ring floats above an empty slot";
        return false;
      }
  }
  // Eight rings of a colour fill two posts and pass, as does a colour with none; six leave two
  // over and fail.
  for (int c = 1; c <= kColorCount; ++c)
    if (counts[c] % kSlots != 0) {
      err = "level " + std::to_string(level) + ": colour " + std::to_string(c) + " has " + std::to_string(counts[c]) +
            " rings, not whole posts";
      return false;
    }
  out = std::move(g);
  return true;
}

std::string WriteLevel(const Grid& g) {
  std::string s;
  for (size_t p = 0; p < g.size(); ++p) {
    if (p) s += '/';
    for (int k = 0; k < kSlots; ++k) {
      if (k) s += ',';
      s += std::to_string(g[p][k]);
    }
  }
  return s;
}

int CalculateTypeCount(const Grid& g) {
  std::set<int> values;
  for (const Post& p : g)
    for (int v : p) values.insert(v);
  return static_cast<int>(values.size()) - 1;
}

// {0, 4, 4, 7} gives colour 4, count 2 and top slot 1.
Run TopRun(const Post& p) {
  Run r;
  int k = 0;
  while (k < kSlots && p[k] == 0) ++k;
  if (k == kSlots) return r;
  r.topSlot = k;
  r.color = p[k];
  while (k < kSlots && p[k] == r.color) {
    ++r.count;
    ++k;
  }
  return r;
}

int RingCount(const Post& p) {
  int n = 0;
  for (int v : p) n += v != 0;
  return n;
}

int TopColor(const Post& p) { return TopRun(p).color; }

// For colour 5, {0, 0, 0, 5} has room for 3 and an empty post for 4; for colour 2 the first gives
// 0.
int CanGo(const Post& target, int color) {
  int top = TopColor(target);
  if (top != 0 && top != color) return 0;
  return kSlots - RingCount(target);
}

bool IsComplete(const Post& p) { return p[0] != 0 && p[0] == p[1] && p[1] == p[2] && p[2] == p[3]; }

int CompleteCount(const Grid& g) {
  int n = 0;
  for (const Post& p : g) n += IsComplete(p);
  return n;
}

int Drop(Grid& g, int a, int b, bool* completed) {
  if (completed) *completed = false;
  if (a == b || a < 0 || b < 0 || a >= static_cast<int>(g.size()) || b >= static_cast<int>(g.size())) return 0;
  return DropOnto(g[a], g[b], completed);
}

int DropOnto(Post& from, Post& to, bool* completed) {
  if (completed) *completed = false;
  Run run = TopRun(from);
  if (run.count == 0 || run.count == kSlots) return 0;
  int vacancy = CanGo(to, run.color);
  if (vacancy <= 0) return 0;
  int n = std::min(vacancy, run.count);
  int onB = RingCount(to);
  for (int j = 0; j < n; ++j) {
    to[kSlots - 1 - onB - j] = run.color;
    from[run.topSlot + j] = 0;
  }
  if (completed) *completed = IsComplete(to);
  return n;
}

bool WinsAfterCompleting(int completedByMoves, int colours) { return completedByMoves >= colours; }

Playthrough::Playthrough(Grid start) : grid(std::move(start)), colours(CalculateTypeCount(grid)) {}

int Playthrough::Move(int from, int to) {
  bool completed = false;
  int n = Drop(grid, from, to, &completed);
  if (completed) {
    ++completedByMoves;
    won = won || WinsAfterCompleting(completedByMoves, colours);
  }
  return n;
}

// 1000 stays 1000, 1001 gives 1, and 2000 has remainder 0 and gives 1000. Zero and negative
// numbers come back unchanged, and GetLevelData refuses them.
int CalculateRealLevel(int vLevel) {
  if (vLevel <= kMaxLevel) return vLevel;
  int r = vLevel % kMaxLevel;
  return r == 0 ? kMaxLevel : r;
}

}  // namespace ferrule
