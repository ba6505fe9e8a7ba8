#pragma once
// Hints and the "stuck" notice of the grid games, one piece for all of them
// (docs/help.md):
//
//   JudgeHint      what a budgeted search from the player's position tells:
//                  the next move of a winning line, "no winning line", or,
//                  when the budget ran out, the recorded line's next move if
//                  the player is still on it
//   BackgroundJob  runs a search on a worker thread; the game polls it in
//                  Update, so no frame waits for a search
//   HintTracker    the paid part: asks the host for the "video_hint" video,
//                  and when it was watched to the end searches from the
//                  position on the board; knows the moves played
//   StuckWatch     after each move, proves in the background whether the
//                  position can still be won; says so once per level
//
// The game supplies the rule-core search (a copy of its position in, a
// HintSearch out) and the drawing (an arrow, lit posts, a pulsing button).
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/grid_types.h"
#include "engine/math.h"

namespace engine {
class Component;
class GameObject;
class Transform;
}  // namespace engine

namespace common {

inline constexpr const char* kHintVideo = "video_hint";  // the rewarded video's key at the host
inline constexpr float kHintSeconds = 2.0f;              // how long a hint stays on the board

// What the search from the player's position found.
template <class Move>
struct HintSearch {
  bool solved = false;      // `line` wins from the position
  bool gaveUp = false;      // the budget ran out: neither a line nor a proof
  std::vector<Move> line;   // when solved: the moves from the position to a win
};

// A solver's answer (solved, gaveUp, moves) as a hint search.
template <class Result>
auto AsHintSearch(Result&& r) {
  using Move = typename std::decay_t<decltype(r.moves)>::value_type;
  return HintSearch<Move>{r.solved, r.gaveUp, std::move(r.moves)};
}

enum class HintVerdict {
  Move,     // `move` is the next move of a winning line
  NoWin,    // no winning line from here: point at undo or reset
  Unknown,  // nothing new to show (the budget ran out off the recorded line)
};

template <class Move>
struct Hint {
  HintVerdict verdict = HintVerdict::Unknown;
  Move move{};
  bool fromManifest = false;  // the move is the recorded line's, not the search's
};

// Whether the game waits for its background searches at each poll: runs on
// the fixed clock (scripts, autoplay, headless) do, so they repeat exactly
// whatever the machine's load; a player's game never does.
bool WaitsForJobs(const engine::Component* game);

// Writes the line the log gets when a hint has nothing new to show.
void LogHintUnknown(const char* game, size_t played, size_t recorded);

// `played`: the moves since the level started (undone ones taken back);
// `recorded`: the manifest's line from the level start (empty when none).
template <class Move>
Hint<Move> JudgeHint(const HintSearch<Move>& s, const std::vector<Move>& played, const std::vector<Move>& recorded,
                     const char* game) {
  Hint<Move> h;
  if (s.solved && !s.line.empty()) {
    h.verdict = HintVerdict::Move;
    h.move = s.line.front();
    return h;
  }
  if (!s.solved && !s.gaveUp) {
    h.verdict = HintVerdict::NoWin;
    return h;
  }
  bool onLine = played.size() < recorded.size();
  for (size_t i = 0; onLine && i < played.size(); ++i) onLine = played[i] == recorded[i];
  if (s.gaveUp && onLine) {
    h.verdict = HintVerdict::Move;
    h.move = recorded[played.size()];
    h.fromManifest = true;
    return h;
  }
  LogHintUnknown(game, played.size(), recorded.size());
  return h;
}

// One search at a time on a worker thread. Start replaces the job whose
// answer is awaited (a job still running finishes unseen); Poll gives the
// awaited answer once, on the thread that polls. Jobs must own copies of
// what they read. The destructor waits for running jobs: keep them within
// a budget.
template <class T>
class BackgroundJob {
 public:
  BackgroundJob() = default;
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  void Start(std::function<T()> job) {
    Reap();
    ++generation_;
    running_.push_back({generation_, std::async(std::launch::async, std::move(job))});
  }
  // Forgets the awaited answer (the position changed under it).
  void Drop() { ++generation_; }
  bool Busy() const {
    for (const auto& r : running_)
      if (r.generation == generation_) return true;
    return false;
  }
  // `wait`: first wait until the awaited answer is ready.
  std::optional<T> Poll(bool wait = false) {
    if (wait) Join();
    std::optional<T> out;
    for (auto it = running_.begin(); it != running_.end();) {
      if (it->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ++it;
        continue;
      }
      if (it->generation == generation_) out = it->result.get();
      it = running_.erase(it);
    }
    return out;
  }
  // Waits until the awaited answer is ready, without taking it.
  void Join() {
    for (auto& r : running_)
      if (r.generation == generation_) r.result.wait();
  }
  // Waits for the awaited answer and takes it (tests and tools).
  std::optional<T> Wait() {
    Join();
    return Poll();
  }

 private:
  struct Running {
    unsigned generation;
    std::future<T> result;
  };
  void Reap() {
    for (auto it = running_.begin(); it != running_.end();)
      it = it->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? running_.erase(it) : ++it;
  }
  unsigned generation_ = 0;
  std::vector<Running> running_;
};

// Requests the "video_hint" video; calls `watched` when the host says it
// was watched to the end, while `host` is alive. A video closed early gives
// nothing (the host sends nothing).
void RequestHintVideo(engine::Component* host, std::function<void()> watched);

// The paid hint of one game, from the video to the hint to show. The game
// tells it each move (and undo) so it knows the moves played since the
// level started and whether a search is still for the position on the
// board; a hint searched for a position the player has since left is
// searched again for the new one.
template <class Move>
class HintTracker {
 public:
  using Search = std::function<HintSearch<Move>()>;
  // Called on the main thread: copies the position now into a search that
  // runs on a worker.
  using Snapshot = std::function<Search()>;

  explicit HintTracker(const char* game) : game_(game) {}

  // A level starts (or restarts): a hint on its way is dropped. `recorded`
  // is the manifest's line from the level start (empty when none).
  void NewLevel(std::vector<Move> recorded) {
    job_.Drop();
    paid_ = false;
    ++ticket_;
    ++position_;
    played_.clear();
    recorded_ = std::move(recorded);
  }
  void Played(const Move& m) {
    played_.push_back(m);
    ++position_;
  }
  void Undone() {
    if (!played_.empty()) played_.pop_back();
    ++position_;
  }
  // The position changed without a move (an added post).
  void Changed() { ++position_; }

  // Asks the host for the video on behalf of `host`, the component that
  // owns this tracker (the reward is dropped once it is gone); once it was
  // watched, the search starts at the first Poll with the board settled.
  void Ask(engine::Component* host, Snapshot snapshot) {
    host_ = host;
    snapshot_ = std::move(snapshot);
    unsigned ticket = ticket_;
    RequestHintVideo(host, [this, ticket] {
      if (ticket == ticket_) paid_ = true;
    });
  }
  // Runs the search now (the video already watched; tests).
  void Run() {
    paid_ = false;
    if (!snapshot_) return;
    searchedAt_ = position_;
    job_.Start([search = snapshot_(), played = played_, recorded = recorded_, game = game_] {
      return JudgeHint(search(), played, recorded, game);
    });
  }
  // Call from Update: the hint to show, once, for the position on the
  // board. `settled`: no move is under way (a position copied mid-move
  // would mix the old and the new).
  std::optional<Hint<Move>> Poll(bool settled = true) {
    if (paid_ && settled) Run();
    auto h = job_.Poll(WaitsForJobs(host_));
    if (h && searchedAt_ != position_) {
      paid_ = true;  // searched again for the position now
      return std::nullopt;
    }
    return h;
  }
  // Waits for the running search (tests and tools).
  std::optional<Hint<Move>> Wait() {
    for (;;) {
      job_.Join();
      if (auto h = Poll()) return h;
      if (!job_.Busy()) return std::nullopt;
    }
  }
  bool Busy() const { return paid_ || job_.Busy(); }
  const std::vector<Move>& played() const { return played_; }

 private:
  const char* game_;
  engine::Component* host_ = nullptr;  // the owner, set by Ask
  BackgroundJob<Hint<Move>> job_;
  Snapshot snapshot_;
  std::vector<Move> played_, recorded_;
  unsigned ticket_ = 0;   // a reward that arrives after NewLevel is for a level no longer there
  unsigned position_ = 0;
  unsigned searchedAt_ = 0;
  bool paid_ = false;  // the video was watched; the search waits for a settled board
};

// Whether a position can still be won, proved in the background after each
// move. `Dead` only on a proof (the search exhausted every line within its
// budget); a search that ran out says `Unknown` and shows nothing.
enum class Liveness { Live, Dead, Unknown };

class StuckWatch {
 public:
  // After a move (or an undo): forgets the last answer and proves the new position.
  void Check(std::function<Liveness()> prove) { job_.Start(std::move(prove)); }
  // A new level: the notice may come again.
  void NewLevel() {
    job_.Drop();
    shown_ = false;
    dead_ = false;
  }
  // Call from Update: true once per level, the first time a position is
  // proved dead. `wait`: WaitsForJobs of the game.
  bool Poll(bool wait = false) {
    auto r = job_.Poll(wait);
    if (!r) return false;
    dead_ = *r == Liveness::Dead;
    if (!dead_ || shown_) return false;
    shown_ = true;
    return true;
  }
  bool Busy() const { return job_.Busy(); }
  bool Dead() const { return dead_; }      // the last position proved was dead
  bool Shown() const { return shown_; }    // the notice came this level
  // Waits for the running proof, then polls (tests and tools).
  bool WaitPoll() {
    job_.Join();
    return Poll();
  }

 private:
  BackgroundJob<Liveness> job_;
  bool shown_ = false;
  bool dead_ = false;
};

// The manifest's recorded solutions ("solution" of each level, index =
// level, "" where absent), read through the resources once per manifest.
const std::vector<std::string>& RecordedSolutions(const std::string& manifestPath, int maxLevel);

// ---- drawing, shared by the games

// The hint's answer when no line wins: a toast pointing at the way back
// (logged as every toast is).
inline constexpr const char* kNoWinUndo = "这里已经赢不了了,试试撤销或重来";
inline constexpr const char* kNoWinReset = "这里已经赢不了了,试试重来";
void ToastHint(const char* text);

// Pulses a transform's scale between its own and `peak` times it, for
// `seconds` (a negative time: until StopPulse), ending where it began.
void Pulse(engine::Transform& t, float seconds, float peak = 1.15f);
// Stops a pulse at once, back at the scale it began from.
void StopPulse(engine::Transform& t);
// A pulsing arrow under `parent` (an object on a canvas) pointing the way
// of a swipe, a little way from `screen` (a window point, e.g. the player's
// piece) in that direction, gone after kHintSeconds. Returns it (named
// "HintArrow"), or null when the parent is on no canvas.
// A new arrow replaces one still shown under the same parent.
engine::GameObject* ShowHintArrow(engine::Transform* parent, engine::Vec2 screen, MoveDir d);
// Removes the arrows still shown under `parent` (the piece moved away from them).
void HideHintArrow(engine::Transform* parent);
// A swipe game's recorded line of a real level ("LRUD" letters of the
// manifest's "solution"; empty when none).
std::vector<MoveDir> RecordedSwipes(const std::string& manifestPath, int maxLevel, int realLevel);

// In a swipe game's Update: polls the tracker (`settled`: no move under way)
// and shows what came from the piece's place (ShowSwipeHint); `shown` gets
// what scripts read, `count` counts the hints shown.
void PollSwipeHint(HintTracker<MoveDir>& tracker, bool settled, engine::Transform* parent,
                   const engine::Transform* piece, std::string& shown, int& count);

// A swipe game's hint on screen: the arrow from the piece (a window point)
// for a move, the toast pointing at reset when no line wins, nothing
// otherwise. Returns what scripts read of it: the move's name ("Up",
// "Left", ...), "nowin", or "".
std::string ShowSwipeHint(const Hint<MoveDir>& h, engine::Transform* parent, std::optional<engine::Vec2> piece);
// The window point of a world point, through the main camera (none without one).
std::optional<engine::Vec2> WorldToWindow(engine::Vec3 world);

}  // namespace common
