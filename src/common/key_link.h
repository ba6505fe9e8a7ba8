#pragma once
// How a game's input reader takes keyboard play. The reader holds one
// KeyLink member; while the reader's component is active (and nothing modal
// covers it) the desktop keys reach it:
//
//   class GameInput : public engine::Component, public engine::PointerHandler {
//     ...
//     // Arrows and W A S D: one swipe each, through the reader's own accept rule.
//     common::KeyLink m_Keys{this, {.swipe = [this](common::MoveDir d) { return OfferSwipe(d); }}};
//   };
//
// `swipe` gets a direction with the drag distance already met: it must apply
// the reader's own checks (game started, not moving, not won), its CanAccept
// and its queue, exactly as a drag that crossed the threshold does, and say
// whether the swipe was taken. `pick` gets a 0-based item (the number keys
// 1-9, 0, then Q W E R T: items 0-14); `undo` is Z and Ctrl+Z; `hint` is H
// (the game's paid hint, common/hint_service.h). A hook left
// empty leaves that key to the app's other uses (R resets, for example).
//
// Several links may live at once: the newest live one whose reader is not
// covered by a dialog gets the key.
#include <functional>
#include <vector>

#include "common/grid_types.h"
#include "engine/math.h"
#include "engine/object.h"

namespace common {

// The drag rule the grid games' swipe readers share: the direction once
// either axis of the accumulated drag passes GameData::MinAcceptDistance
// (horizontal when |x| > |y|, so a diagonal counts as vertical; window y
// grows upwards), else Unknow.
MoveDir DragDirection(engine::Vec2 accumulated);
// GameData::MinAcceptTime has passed since the last accepted swipe.
bool AcceptIntervalPassed(float now, float lastAccept);

struct KeyHooks {
  std::function<bool(MoveDir)> swipe;
  std::function<bool(int item)> pick;
  std::function<bool()> undo;
  std::function<bool()> hint;
};

class KeyLink {
 public:
  KeyLink(engine::Component* reader, KeyHooks hooks);
  ~KeyLink();
  KeyLink(const KeyLink&) = delete;
  KeyLink& operator=(const KeyLink&) = delete;

  engine::Component* reader() const { return reader_; }
  const KeyHooks& hooks() const { return hooks_; }
  // Active in the hierarchy, enabled and not destroyed.
  bool live() const;

  // The live links, newest first, that have the hook asked for.
  enum class Hook { Swipe, Pick, Undo, Hint };
  static std::vector<KeyLink*> Live(Hook h);

 private:
  engine::Component* reader_;
  KeyHooks hooks_;
};

}  // namespace common
