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
//   HintDesk       the paid part: asks the host for the "video_hint" video
//                  and, when it was watched to the end, starts the search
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
  std::optional<T> Poll() {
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

// The paid hint: the rewarded video first, then the search in the
// background. A video closed early gives nothing (the host sends nothing).
template <class Move>
class HintDesk {
 public:
  using Search = std::function<Hint<Move>()>;

  // Asks the host for the "video_hint" video on behalf of `host`: the
  // component that owns this desk (the reward is dropped once it is gone). `makeSearch` is
  // called when the video was watched, on the main thread, to copy the
  // position of that moment into the search it returns.
  void Ask(engine::Component* host, std::function<Search()> makeSearch);
  // The hint, once, when its search is done; call from Update.
  std::optional<Hint<Move>> Poll() { return job_.Poll(); }
  bool Busy() const { return job_.Busy(); }
  // A new level or a reset: a hint on its way is dropped.
  void Drop() {
    job_.Drop();
    ++asked_;
  }
  // Runs a search now (the video already paid for, or tests).
  void Run(Search search) { job_.Start(std::move(search)); }
  std::optional<Hint<Move>> Wait() { return job_.Wait(); }

 private:
  BackgroundJob<Hint<Move>> job_;
  unsigned asked_ = 0;  // a reward that arrives after Drop is for a position no longer there
};

// Requests the video; calls `watched` when the host says it was watched,
// while `host` is alive. (The non-template half of HintDesk::Ask.)
void RequestHintVideo(engine::Component* host, std::function<void()> watched);

template <class Move>
void HintDesk<Move>::Ask(engine::Component* host, std::function<Search()> makeSearch) {
  unsigned ticket = asked_;
  RequestHintVideo(host, [this, ticket, makeSearch = std::move(makeSearch)] {
    if (ticket != asked_) return;
    job_.Start(makeSearch());
  });
}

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
  // Call from Update: true once per level, the first time a position is proved dead.
  bool Poll() {
    auto r = job_.Poll();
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

// ---- drawing, shared by the games

// Pulses a transform's scale between its own and `peak` times it, for
// `seconds` (a negative time: until StopPulse), ending where it began.
void Pulse(engine::Transform& t, float seconds, float peak = 1.15f);
// Stops a pulse at once, back at the scale it began from.
void StopPulse(engine::Transform& t);
// A pulsing arrow on a canvas pointing the way of a swipe, at `pos`
// (anchored to the parent's middle, design pixels), gone after
// kHintSeconds. Returns it (named "HintArrow"), or null without a parent.
engine::GameObject* ShowHintArrow(engine::Transform* canvas, engine::Vec2 pos, MoveDir d);

}  // namespace common
