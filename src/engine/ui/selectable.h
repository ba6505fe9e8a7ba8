#pragma once
// Buttons and toggles: pointer handlers on a canvas object, with a tint on
// their target graphic for the normal, pressed and disabled looks.
//
// A button clicks when the pointer is released over it without having
// dragged (engine::Input decides that); a drag that starts on it goes on to
// the drag surface behind it. A non-interactable button still swallows the
// press, so nothing under a greyed-out button reacts.
//
//   { "type": "Button", "onClick": [{ "target": "../..", "type": "NewLauncher", "handler": "Btn_Sign" }] }
//   { "type": "Toggle", "isOn": true, "graphic": "Check", "onValueChanged": [...] }
#include <vector>

#include "engine/event.h"
#include "engine/input.h"
#include "engine/reflect.h"
#include "engine/ui/graphic.h"

namespace engine {

class Selectable : public Component, public PointerHandler {
  ENGINE_TYPE(Selectable)
 public:
  bool interactable = true;
  // Tinted by the state; the object's own Graphic when unset.
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // interactable, and no canvas group above says otherwise.
  bool IsInteractable() const;
  bool pressed() const { return pressed_; }
  Graphic* target() const;
  void SetInteractable(bool v) {
    interactable = v;
    ApplyTint();
  }

  // PointerHandler
  bool TakesPress() const override { return true; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  Component* handlerComponent() override { return this; }

  void OnEnable() override { ApplyTint(); }
  void OnDisable() override;
  void LateUpdate() override { ApplyTint(); }

 protected:
  void ApplyTint();
  bool pressed_ = false;
};

class Button : public Selectable {
  ENGINE_TYPE(Button)
 public:
  Event onClick;
  void OnPointerClick(const PointerEvent&) override;
};

class ToggleGroup;

class Toggle : public Selectable {
  ENGINE_TYPE(Toggle)
 public:
  bool isOn = false;
  // Shown only while on (a check mark).
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;
  // Called with the new value (a bool) whenever it changes.
  Event onValueChanged;

  ~Toggle() override;
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  void OnPointerClick(const PointerEvent&) override;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  ToggleGroup* joined_ = nullptr;
};

// At most one of its toggles is on; with allowSwitchOff false, exactly one
// once any is (clicking the one that is on leaves it on).
class ToggleGroup : public Component {
  ENGINE_TYPE(ToggleGroup)
 public:
  bool allowSwitchOff = false;
  ~ToggleGroup() override;
  Toggle* ActiveToggle() const;
  const std::vector<Toggle*>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Join(Toggle* t);
  void Leave(Toggle* t);
  void TurnedOn(Toggle* t);
  std::vector<Toggle*> toggles_;
};

}  // namespace engine
