#pragma once
// Keyboard play on the desktop. Made once by the app next to the runtime;
// it listens to the runtime's key presses (only while the window has focus:
// the input drops keys without it) and acts through the same paths as a
// finger:
//
//   arrows, W A S D   a swipe, offered to the live KeyLink readers (key_link.h)
//   1-9, 0, Q-T       item 1-15 of a reader that picks (Ferrule's posts)
//   Z, Ctrl+Z         undo, to a reader that undoes
//   H                 the paid hint, to a reader that gives hints
//   Escape            closes the topmost dialog (through its close button),
//                     else presses the game's pause button, else goes home;
//                     on the launcher it is left to the host's back handler
//   Enter             presses the main button of the topmost dialog or win
//                     layer (take, next, confirm)
//   R                 presses the reset button of the game on screen
//   M                 flips the sound switch, as the settings switch does, and stores it
//
// A button is pressed only when it is reachable: active, interactable, and
// the first thing a tap at its centre would reach (no dialog over it).
//
// The phone build does not make one: there the back key keeps its old meaning.
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/runtime.h"

namespace engine {
class Selectable;
}

namespace common {

class DesktopKeys {
 public:
  explicit DesktopKeys(engine::Runtime& rt);
  ~DesktopKeys();
  DesktopKeys(const DesktopKeys&) = delete;
  DesktopKeys& operator=(const DesktopKeys&) = delete;

  // Acts on one key press; false when the key did nothing here.
  bool Handle(engine::Key k);

  // The live buttons and toggles bound to a handler of that name (any type
  // when `type` is empty; else a type whose name contains it), under `root`
  // or anywhere, in hierarchy order.
  std::vector<engine::Selectable*> Bound(const std::string& handler, const std::string& type = {},
                                         engine::GameObject* root = nullptr) const;
  // Active, interactable and the first handler a tap at its centre reaches.
  bool Reachable(engine::Selectable* s) const;

  // The 0-based item a key picks: 1-9 → 0-8, 0 → 9, Q W E R T → 10-14; -1 for others.
  static int PickIndex(engine::Key k);

 private:
  bool Press(const std::vector<std::string>& handlers, const std::string& type, engine::GameObject* root);
  bool Escape();
  bool Enter();
  bool Swipe(engine::Key k);
  bool ToggleSound();

  engine::Runtime& rt_;
  int listener_ = 0;
};

}  // namespace common
