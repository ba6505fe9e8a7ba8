#pragma once
// Ferrule's rules, free of the engine: posts of four slots (slot 0 the top,
// slot 3 the bottom; 0 empty, 1..13 a ring colour), the level text, the top
// run, the room on a target, a drop, completion and the win. The board
// component, the generator, the solver and the autoplayer use these.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ferrule {

constexpr int kSlots = 4;
constexpr int kMaxPosts = 15;
constexpr int kColorCount = 13;
constexpr int kMaxLevel = 1000;

using Post = std::array<int, kSlots>;
using Grid = std::vector<Post>;

// Level `level` (1-based) of the level text: levels split by ";", posts by
// "/", slots by "," (the first four pieces of a post are read). A missing
// level, a short post, a value that is not an int in 0..13, a ring above an
// empty slot or a colour whose rings do not fill whole posts fail with the
// reason in err.
bool GetLevelData(std::string_view text, int level, Grid& out, std::string& err);
// Number of levels in the text.
int LevelCount(std::string_view text);
std::string WriteLevel(const Grid& g);

// Distinct values in the grid, the empty value included, minus one: the
// number of colours when the level has an empty slot.
int CalculateTypeCount(const Grid& g);

// The run on top of a post: its colour (0 for an empty post), the number of
// rings of that colour that follow without a gap, and the slot of the top.
struct Run {
  int color = 0;
  int count = 0;
  int topSlot = kSlots;  // kSlots when empty
};
Run TopRun(const Post& p);

int RingCount(const Post& p);
int TopColor(const Post& p);
// Room on a target post for a run of colour `color`: its free slots, or 0
// when its top ring is another colour.
int CanGo(const Post& target, int color);
// Four equal rings.
bool IsComplete(const Post& p);
int CompleteCount(const Grid& g);

// Moves as many rings of a's top run onto b as fit (the lowest free slot
// first). Returns the rings moved (0: nothing happened, the run goes back).
// A complete post is never lifted. `completed` tells whether b became
// complete by this move.
int Drop(Grid& g, int a, int b, bool* completed = nullptr);
// The same rule on two posts (from != to).
int DropOnto(Post& from, Post& to, bool* completed = nullptr);

// The one win rule of the game, the solver and the generator, checked after
// a move that completes a post: the level is won when the posts completed by
// moves since it started (the game's m_CompleteNum) number at least its
// colours. A post that is complete at the start was completed by no move, so
// a level that starts with one cannot be won without undo, and no level is
// won before its first move.
bool WinsAfterCompleting(int completedByMoves, int colours);

// A level played from its start by the real rules alone (no undo, no extra
// post), with the win rule above. Complete posts are never lifted nor
// added to, so the posts completed by moves are the complete posts less
// those complete at the start.
struct Playthrough {
  Grid grid;
  int colours = 0;
  int completedByMoves = 0;
  bool won = false;

  explicit Playthrough(Grid start);
  // One move (see Drop): the rings moved, 0 when nothing happened.
  int Move(int from, int to);
};

int CalculateRealLevel(int vLevel);

}  // namespace ferrule
