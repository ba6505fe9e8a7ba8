#include "common/autoplay_driver.h"

#include <utility>

#include "engine/assets/resources.h"
#include "engine/log.h"

namespace common {

bool ReadManifest(const std::string& path, int maxLevel, std::vector<nlohmann::json>& out, std::string& err) {
  auto text = engine::Resources::ReadText(path);
  if (!text) {
    err = path + " is missing";
    return false;
  }
  if (!ParseManifest(*text, maxLevel, out, err)) {
    err = path + ": " + err;
    return false;
  }
  return true;
}

AutoplayDriver::AutoplayDriver(engine::Runtime& rt, engine::ScenarioRunner& runner, std::string game)
    : rt_(rt), runner_(runner), game_(std::move(game)) {}

double AutoplayDriver::Now() const { return rt_.time.time; }

bool AutoplayDriver::WaitFor(double seconds, const std::function<bool()>& done) {
  const double end = Now() + seconds;
  // A stopped clock (time scale 0) must not hang the run: no clock steps
  // finer than 1/2000 s, so this many frames always cover the limit.
  const long maxFrames = static_cast<long>(seconds * 2000) + 10;
  for (long i = 0; i < maxFrames && Now() < end; ++i) {
    if (done()) return true;
    runner_.Step(1);
  }
  return done();
}

void AutoplayDriver::Wait(double seconds) {
  const double end = Now() + seconds;
  const long maxFrames = static_cast<long>(seconds * 2000) + 10;
  long i = 0;
  do runner_.Step(1);
  while (++i < maxFrames && Now() < end);
}

void AutoplayDriver::Swipe(MoveDir screenDir, float length, double seconds) {
  engine::Vec2 d{0, 0};
  switch (screenDir) {
    case MoveDir::Left: d = {-1, 0}; break;
    case MoveDir::Right: d = {1, 0}; break;
    case MoveDir::Up: d = {0, 1}; break;  // window y grows upwards
    case MoveDir::Down: d = {0, -1}; break;
    default: return;
  }
  const float scale = runner_.DesignScale();
  const engine::Vec2 centre = rt_.input.screenSize * 0.5f;
  // Starts a little behind the middle so long drags stay on the screen.
  engine::Vec2 from = centre - d * (0.4f * length * scale), to = centre + d * (0.6f * length * scale);
  const double dt = rt_.time.deltaTime > 0 ? rt_.time.deltaTime : 1.0 / 60;
  runner_.Gesture(from, to, static_cast<int>(seconds / dt + 0.5));
}

void AutoplayDriver::TapAt(engine::Vec2 point) { runner_.Gesture(point, point, 2); }

bool AutoplayDriver::Tap(const std::string& target, std::string& err) { return runner_.RunLine("tap " + target, err); }

void AutoplayDriver::PlayLevels(int from, int to, const LevelLoop& loop) {
  for (int v = from; v <= to; ++v) {
    std::string why = loop.play(v);
    const bool next = why.empty() && loop.next(v);
    if (next && !WaitFor(10, [&] { return loop.started(v + 1); }))
      why = "level " + std::to_string(v + 1) + " did not start after the win layer";
    else if (why.empty() && !next)
      why = "the win layer did not go on";
    if (why.empty())
      Won();
    else
      Failed(v, "(real " + std::to_string(loop.real(v)) + ") " + why);
    if (v == to) break;
    // A failed level has no way on: go on as its skip would.
    if (why.empty()) continue;
    ILevelGame* g = loop.game ? loop.game() : nullptr;
    if (!g) break;
    g->SetRecordVirtualLevel(v + 1);
    g->SaveRecord();
    g->StartLevel(v + 1, -1);
  }
}

void AutoplayDriver::Failed(int level, const std::string& why) {
  ++result_.failed;
  engine::Log::Error(game_ + ": level " + std::to_string(level) + ": " + why);
}

}  // namespace common
