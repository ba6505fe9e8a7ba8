#include "common/key_link.h"

#include <algorithm>

namespace common {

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
