#pragma once
// The engine-free half of the grid games' tools, shared by the rule cores,
// the level generators, the solvers and the tests (docs/grid-tools.md):
//
//   ReadLevelInt        a level-file value as a strict 32-bit int
//   ParseManifest       a level manifest: one JSON object per level
//   BreadthFirstSearch  the shortest list of moves from a start to a goal
//   ExploreStates       every state reachable from a start, and which can still reach a goal
//   SymmetryKey         one key for a board in any of its eight orientations
//   ParseGeneratorArgs  the command line of a level generator
//
// The half that drives the running game (the autoplay driver and reading a
// manifest from the resources) is in common/autoplay_driver.h.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/grid_types.h"

namespace common {

// Which value forms a level file may use for a number.
enum class LevelIntForm {
  JsonInteger,         // only a JSON integer
  IntegerOrDigitText,  // a JSON integer or a text of decimal digits (an optional leading '-')
};

// Reads one value of a level file as a 32-bit int. A value of another form,
// or a number outside the 32-bit range, is never turned into some other int:
// it fails with the reason in `why` ("4294967296 is outside the 32-bit
// range", "\"1.5\" is not an integer"), and `out` is left as it was.
bool ReadLevelInt(const nlohmann::json& value, LevelIntForm form, int& out, std::string& why);

// A level manifest: a JSON list of objects, each with an integer "level".
// `out` gets one slot per level 1..maxLevel (index = level; index 0 unused),
// holding that level's object or null where the manifest has none. Entries
// without a usable "level", or outside 1..maxLevel, are skipped. False with
// the reason in err when the text is not a JSON list.
bool ParseManifest(std::string_view text, int maxLevel, std::vector<nlohmann::json>& out, std::string& err);

// The text field `key` of every slot of a parsed manifest ("" where absent).
std::vector<std::string> ManifestTexts(const std::vector<nlohmann::json>& manifest, const char* key);

template <class Move>
struct SearchResult {
  bool solved = false;
  bool gaveUp = false;       // the state limit ran out before an answer
  std::vector<Move> moves;   // the shortest, when solved
  size_t states = 0;         // states stored
};

// Breadth-first search over a game's state type with the path rebuilt from
// parent links. `expand(state, emit)` calls `emit(move, nextState)` for
// every move from `state`, in a fixed order (the order decides which of
// several shortest answers is found). `isGoal(state)` tests a state as it
// is reached; the start counts too. States equal under `Eq` (hashed by
// `Hash`) are visited once: the first one reached is kept. The search gives
// up once more than `stateLimit` states are stored.
template <class Move, class State, class Hash = std::hash<State>, class Eq = std::equal_to<State>, class Expand,
          class IsGoal>
SearchResult<Move> BreadthFirstSearch(const State& start, Expand&& expand, IsGoal&& isGoal, size_t stateLimit) {
  struct Node {
    State state;
    int parent;
    Move move;
  };
  SearchResult<Move> res;
  std::vector<Node> nodes;
  std::unordered_map<State, int, Hash, Eq> seen;
  nodes.push_back({start, -1, Move{}});
  seen.emplace(start, 0);
  int found = isGoal(start) ? 0 : -1;
  for (size_t head = 0; found < 0 && head < nodes.size(); ++head) {
    if (nodes.size() > stateLimit) {
      res.gaveUp = true;
      break;
    }
    const State cur = nodes[head].state;
    expand(cur, [&](const Move& m, const State& next) {
      if (found >= 0 || seen.count(next)) return;
      int id = static_cast<int>(nodes.size());
      seen.emplace(next, id);
      nodes.push_back({next, static_cast<int>(head), m});
      if (isGoal(next)) found = id;
    });
  }
  res.states = nodes.size();
  if (found < 0) return res;
  res.solved = true;
  for (int i = found; nodes[i].parent >= 0; i = nodes[i].parent) res.moves.push_back(nodes[i].move);
  std::reverse(res.moves.begin(), res.moves.end());
  return res;
}

// Every state reachable from a start (state 0), each move an edge. Goal
// states are not expanded (the game ends there). `complete` is false when
// the state limit cut the exploration short.
struct StateGraph {
  std::vector<int> edges;   // the states the moves lead to, state by state
  std::vector<int> offset;  // state s's moves are edges[offset[s] .. offset[s + 1])
  std::vector<char> goal;   // per state: a goal
  bool complete = true;
  size_t size() const { return goal.size(); }
  std::vector<int> Next(size_t s) const { return {edges.begin() + offset[s], edges.begin() + offset[s + 1]}; }
};

// Explores with the same `expand` and `isGoal` as BreadthFirstSearch; more
// than `stateLimit` states stop it (complete = false).
template <class State, class Hash = std::hash<State>, class Eq = std::equal_to<State>, class Expand, class IsGoal>
StateGraph ExploreStates(const State& start, Expand&& expand, IsGoal&& isGoal, size_t stateLimit) {
  StateGraph g;
  std::vector<State> states{start};
  std::unordered_map<State, int, Hash, Eq> seen{{start, 0}};
  g.goal.push_back(isGoal(start));
  for (size_t head = 0; head < states.size(); ++head) {
    g.offset.push_back(static_cast<int>(g.edges.size()));
    if (g.goal[head]) continue;
    const State cur = states[head];
    expand(cur, [&](const auto& /*move*/, const State& nx) {
      auto [it, fresh] = seen.emplace(nx, static_cast<int>(states.size()));
      if (fresh) {
        if (states.size() >= stateLimit) {
          g.complete = false;
          seen.erase(it);
          return;
        }
        states.push_back(nx);
        g.goal.push_back(isGoal(nx));
      }
      g.edges.push_back(it->second);
    });
  }
  g.offset.push_back(static_cast<int>(g.edges.size()));
  return g;
}

// Per state of a graph: whether some path leads from it to a goal.
std::vector<char> CanReachGoal(const StateGraph& g);

// A key that is the same for a set of grid cells in each of its eight
// orientations (turned by quarter turns, mirrored, and placed anywhere) and
// differs for sets that are not such images of each other. `marked`, when
// given, is one cell that must map with the set (a start cell), so the same
// board with its start on cells that no symmetry exchanges gets two keys.
// Generators reject a board whose key an earlier level has.
std::string SymmetryKey(const std::vector<IndexPair>& cells, const IndexPair* marked = nullptr);

// The command line of a level generator: `--out DIR` (required) and
// `--help`. Returns -1 with `outDir` set when the generator should run;
// otherwise the exit code: 0 after --help (the usage on stdout), 2 for a bad
// command line (an unknown flag, a stray argument, a missing or repeated
// --out; the reason and the usage on stderr). `usage` is the full help text.
int ParseGeneratorArgs(int argc, const char* const* argv, std::string_view usage, std::string& outDir);

}  // namespace common
