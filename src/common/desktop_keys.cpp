#include "common/desktop_keys.h"

#include <functional>

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/key_link.h"
#include "common/level_kit.h"
#include "common/my_log.h"
#include "common/scene_navi.h"
#include "common/sound_switch.h"
#include "engine/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"

namespace common {

using engine::Key;

DesktopKeys::DesktopKeys(engine::Runtime& rt) : rt_(rt) {
  listener_ = rt.input.AddKeyListener([this](Key k) {
    if (Handle(k)) rt_.input.UseKey(k);
  });
}

DesktopKeys::~DesktopKeys() { rt_.input.RemoveKeyListener(listener_); }

int DesktopKeys::PickIndex(Key k) {
  int i = static_cast<int>(k);
  if (k >= Key::Num1 && k <= Key::Num9) return i - static_cast<int>(Key::Num1);
  if (k == Key::Num0) return 9;
  switch (k) {
    case Key::Q: return 10;
    case Key::W: return 11;
    case Key::E: return 12;
    case Key::R: return 13;
    case Key::T: return 14;
    default: return -1;
  }
}

std::vector<engine::Selectable*> DesktopKeys::Bound(const std::string& handler, const std::string& type,
                                                    engine::GameObject* root) const {
  std::vector<engine::Selectable*> out;
  std::function<void(engine::GameObject*)> walk = [&](engine::GameObject* o) {
    if (o->destroyed() || !o->activeInHierarchy()) return;
    for (auto& c : o->components()) {
      auto* s = dynamic_cast<engine::Selectable*>(c.get());
      if (!s || c->destroyed() || !c->enabled() || !c->type()) continue;
      bool match = false;
      for (const engine::FieldInfo* f : c->type()->AllFields()) {
        if (f->typeName != "event") continue;
        for (const nlohmann::json& b : f->get(c.get()))
          if (b.is_object() && b.value("handler", "") == handler &&
              (type.empty() || b.value("type", "").find(type) != std::string::npos))
            match = true;
      }
      if (match) out.push_back(s);
    }
    for (engine::Transform* ch : o->transform().children()) walk(ch->gameObject());
  };
  if (root)
    walk(root);
  else
    for (engine::GameObject* r : rt_.Roots()) walk(r);
  return out;
}

bool DesktopKeys::Reachable(engine::Selectable* s) const {
  if (!s || !s->isActiveAndEnabled() || !s->IsInteractable()) return false;
  auto r = engine::ui::ScreenRect(s->gameObject());
  if (!r) return false;
  engine::Vec2 c = r->center();
  engine::Vec2 area = rt_.input.screenSize;
  if (c.x < 0 || c.y < 0 || c.x > area.x || c.y > area.y) return false;
  std::vector<engine::PointerHandler*> hits;
  rt_.input.HandlersAt(c, hits);
  for (engine::PointerHandler* h : hits)
    if (h->TakesPress() || h->TakesDrag()) return h == static_cast<engine::PointerHandler*>(s);
  return false;
}

bool DesktopKeys::Press(const std::vector<std::string>& handlers, const std::string& type, engine::GameObject* root) {
  for (const std::string& h : handlers)
    for (engine::Selectable* s : Bound(h, type, root))
      if (Reachable(s)) {
        // What a tap's release over it does.
        engine::PointerEvent e;
        if (auto r = engine::ui::ScreenRect(s->gameObject())) e.position = e.pressPosition = r->center();
        s->OnPointerClick(e);
        return true;
      }
  return false;
}

bool DesktopKeys::Escape() {
  DialogMgr* dm = DialogMgr::instance;
  if (engine::GameObject* top = dm ? dm->TopDialog() : nullptr) {
    if (!Press({"Btn_Close", "Btn_Continue", "Btn_Back", "Btn_ZX_Cancel"}, "", top)) dm->CloseDialog();
    return true;
  }
  if (Press({"Btn_Pause"}, "", nullptr)) return true;
  if (rt_.sceneName() == SceneNavi::kHome) return false;  // the host's back handler (GameData)
  if (!Press({"Btn_Home"}, "", nullptr)) SceneNavi::NaviHome();
  return true;
}

bool DesktopKeys::Enter() {
  static const std::vector<std::string> kMain = {"Btn_Next", "Btn_Sign", "Btn_Continue", "Btn_ZX_Ok",
                                                 "Btn_Use",  "Btn_Free", "Btn_Get"};
  DialogMgr* dm = DialogMgr::instance;
  if (engine::GameObject* top = dm ? dm->TopDialog() : nullptr) return Press(kMain, "", top);
  // No dialog: only a win layer's main button (a game screen's own test
  // buttons share the names).
  return Press(kMain, "Win", nullptr);
}

bool DesktopKeys::Swipe(Key k) {
  MoveDir d;
  switch (k) {
    case Key::Left: case Key::A: d = MoveDir::Left; break;
    case Key::Right: case Key::D: d = MoveDir::Right; break;
    case Key::Up: case Key::W: d = MoveDir::Up; break;
    case Key::Down: case Key::S: d = MoveDir::Down; break;
    default: return false;
  }
  for (KeyLink* l : KeyLink::Live(KeyLink::Hook::Swipe)) {
    if (l->reader()->runtime() != &rt_) continue;
    // A reader under a dialog gets nothing, as a drag on the dialog would not reach it.
    if (auto* h = dynamic_cast<engine::PointerHandler*>(l->reader())) {
      if (auto r = engine::ui::ScreenRect(l->reader()->gameObject())) {
        std::vector<engine::PointerHandler*> hits;
        rt_.input.HandlersAt(r->center(), hits);
        if (std::find(hits.begin(), hits.end(), h) == hits.end()) continue;
      } else if (DialogMgr::instance && DialogMgr::instance->DialogCount() > 0) {
        continue;
      }
    }
    l->hooks().swipe(d);
    return true;  // taken or refused by its own rule, the key is the reader's
  }
  return false;
}

bool DesktopKeys::ToggleSound() {
  // A sound switch on screen is pressed, so it shows the new state.
  if (!Press({"Btn_Sound"}, "", nullptr)) SoundSwitch::Set(!SoundSwitch::On());
  SoundSwitch::Store();
  return true;
}

bool DesktopKeys::Handle(Key k) {
  if (k == Key::Escape) return Escape();
  if (k == Key::Enter) return Enter();
  if (k == Key::M) return ToggleSound();
  int pick = PickIndex(k);
  if (pick >= 0)
    for (KeyLink* l : KeyLink::Live(KeyLink::Hook::Pick))
      if (l->reader()->runtime() == &rt_ && (!DialogMgr::instance || DialogMgr::instance->DialogCount() == 0))
        return l->hooks().pick(pick);
  if (k == Key::Z || k == Key::H) {
    bool undo = k == Key::Z;
    for (KeyLink* l : KeyLink::Live(undo ? KeyLink::Hook::Undo : KeyLink::Hook::Hint))
      if (l->reader()->runtime() == &rt_ && (!DialogMgr::instance || DialogMgr::instance->DialogCount() == 0))
        return undo ? l->hooks().undo() : l->hooks().hint();
    return false;
  }
  if (Swipe(k)) return true;
  if (k == Key::R) return Press({"Btn_Reset"}, "", nullptr);
  return false;
}

}  // namespace common
