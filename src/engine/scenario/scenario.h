#pragma once
// Scenario scripts: plain text, one command a line, '#' comments. They drive
// the app through its real input on the fixed clock and check what it shows.
//
//   scene NAME                      start or switch scene
//   wait SECONDS | frames N         advance the fixed clock
//   clock YYYY-MM-DD HH:MM:SS       set the wall clock (UTC)
//   tap TARGET                      press and release on a UI object's centre,
//                                   or on the screen point of a 3D object
//   swipe left|right|up|down [PX]   a drag over several frames (200 design px)
//   drag X1 Y1 X2 Y2 [SECONDS]      design pixels, origin bottom-left
//   drag-across TARGET [PX] [SECONDS]  a horizontal drag of PX design pixels
//                                   (200) centred on the object's screen point
//   key NAME                        a key press: escape, enter, space, left,
//                                   right, up, down, a-z, 0-9, f11, ctrl+z
//   window WxH                      resize the window (play area and canvas follow)
//   pause | resume                  the app goes to the background / returns
//   expect TARGET active|inactive|exists|missing
//   expect TARGET text "..."        the text shown by that object
//   expect buttons inside           every live button, toggle and tile lies in the play area
//   expect FIELD VALUE              a reflected field, e.g. Type.field true
//   expect scene NAME | expect store KEY VALUE | expect log "substring"
//   expect log "substring" N        exactly N log lines kept contain it
//   print FIELD | print store KEY | screenshot FILE.png | dump FILE.json
//   kill                            the process ends at once, as a killed app:
//                                   no pause, no shutdown, no store flush
//
// A TARGET is an object path from a scene root, a component field that
// refers to an object (Type.field), or a handler (Type.Btn_X: the button or
// toggle whose event is bound to that handler of a live Type). A FIELD is
// Type.field of the first live component of that type, statics included.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "engine/runtime.h"

namespace engine {

struct ScenarioCommand {
  int line = 0;
  std::string raw;
  std::string verb;
  std::vector<std::string> args;
};

// What the runner needs from subsystems it does not own.
struct ScenarioHooks {
  // The screen rectangle (window pixels, bottom-left origin) of a UI object.
  std::function<std::optional<Rect>(GameObject*)> screenRectOf;
  // A world point seen by the main camera, in window pixels.
  std::function<std::optional<Vec2>(const Vec3&)> worldToScreen;
  // Renders the current frame to a PNG; false with err when it cannot.
  std::function<bool(const std::string& path, std::string& err)> screenshot;
  // A stored setting as JSON (int, float or text), if set.
  std::function<std::optional<nlohmann::json>(const std::string& key)> storeGet;
  // Blocks until work finishing on other threads (downloads) is done, so a
  // run never races it. Called before every frame.
  std::function<void()> settleWorkers;
  // Ends the process at once with that exit code (the `kill` command).
  std::function<void(int exitCode)> kill;
  // Gives the window a new size in window units.
  std::function<void(int w, int h)> resizeWindow;
};

// Splits a script into commands. Bad lines (unknown verbs, wrong argument
// counts, an unclosed quote) are reported as "line N: ..." errors.
bool ParseScenario(std::string_view text, std::vector<ScenarioCommand>& out, std::vector<std::string>& errors);

class ScenarioRunner {
 public:
  ScenarioRunner(Runtime& rt, ScenarioHooks hooks, float dt, std::ostream& out);

  // Runs every command; returns the number of failures (expectations that
  // did not hold and commands that could not be carried out).
  int Run(const std::vector<ScenarioCommand>& commands);
  int passed() const { return passed_; }
  int failed() const { return failed_; }

  // Resolution, exposed for tests.
  GameObject* ResolveTarget(const std::string& target, std::string& err) const;
  std::optional<nlohmann::json> ReadField(const std::string& field, std::string& err) const;
  nlohmann::json DumpTree() const;

  void Step(int frames = 1);
  // Around every frame the runner steps (the app's window events and present).
  std::function<void()> beforeFrame, afterFrame;
  // Real input, for autoplayers too: a drag from one window point to another
  // over `frames` frames (down, moves, up), and a tap on an object.
  void Gesture(Vec2 from, Vec2 to, int frames);
  bool Tap(GameObject* obj, std::string& err);
  bool ScreenPointOf(GameObject* obj, Vec2& p, std::string& err) const;
  // Window pixels per design pixel.
  float DesignScale() const;
  // Runs one command line ("swipe left", "tap Canvas/Next"); false with err.
  bool RunLine(const std::string& line, std::string& err);

 private:
  bool Execute(const ScenarioCommand& c, std::string& err);
  bool Expect(const ScenarioCommand& c, std::string& err);

  Runtime& rt_;
  ScenarioHooks hooks_;
  float dt_;
  std::ostream& out_;
  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace engine
