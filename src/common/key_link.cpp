#include "common/key_link.h"

#include <algorithm>
#include <cmath>

#include "common/game_data.h"

namespace common {

MoveDir DragDirection(engine::Vec2 acc) {
  auto* gd = GameData::instance;
  const float minDist = gd ? gd->MinAcceptDistance : 10.f;
  if (std::abs(acc.x) <= minDist && std::abs(acc.y) <= minDist) return MoveDir::Unknow;
  if (std::abs(acc.x) > std::abs(acc.y)) return acc.x > 0 ? MoveDir::Right : MoveDir::Left;
  return acc.y > 0 ? MoveDir::Up : MoveDir::Down;
}

bool AcceptIntervalPassed(float now, float lastAccept) {
  auto* gd = GameData::instance;
  return now - lastAccept >= (gd ? gd->MinAcceptTime : 0.1f);
}


namespace {
std::vector<KeyLink*>& Links() {
  static std::vector<KeyLink*> links;
  return links;
}
}  // namespace

KeyLink::KeyLink(engine::Component* reader, KeyHooks hooks) : reader_(reader), hooks_(std::move(hooks)) {
  Links().push_back(this);
}

KeyLink::~KeyLink() {
  auto& l = Links();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

bool KeyLink::live() const { return reader_ && !reader_->destroyed() && reader_->isActiveAndEnabled(); }

std::vector<KeyLink*> KeyLink::Live(Hook h) {
  std::vector<KeyLink*> out;
  auto& l = Links();
  for (auto it = l.rbegin(); it != l.rend(); ++it) {
    KeyLink* k = *it;
    bool has = h == Hook::Swipe  ? bool(k->hooks_.swipe)
               : h == Hook::Pick ? bool(k->hooks_.pick)
               : h == Hook::Undo ? bool(k->hooks_.undo)
                                 : bool(k->hooks_.hint);
    if (has && k->live()) out.push_back(k);
  }
  return out;
}

}  // namespace common
