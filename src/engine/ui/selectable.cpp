/*
 * Gives canvas objects their button and toggle behaviour. Pointer events set pressed_, and
 * ApplyTint writes the matching colour to the target graphic; LateUpdate repeats this, so a change
 * in a canvas group shows without a pointer event. Toggle changes run through Set, which updates
 * the check graphic and the group before notifying listeners. A toggle and its group hold bare
 * pointers to each other, so Join, Leave and both destructors must keep the two sides in step.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable && ui::GroupStateOf(gameObject()).interactable;
}

Graphic* Selectable::target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return gameObject()->GetComponent<Graphic>();
}

void Selectable::ApplyTint() {
  Graphic* g = target();
  if (!g) return;
  // Disabled wins over pressed, so a button switched off while held shows the disabled colour at
  // once.
  if (!IsInteractable())
    g->tint = disabledColor;
  else
    g->tint = pressed_ ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(const PointerEvent&) {
  pressed_ = IsInteractable();
  ApplyTint();
}

void Selectable::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  ApplyTint();
}

void Selectable::OnDisable() {
  // Without this, an object disabled while held would still look pressed when enabled again.
  pressed_ = false;
  if (Graphic* g = target()) g->tint = normalColor;
}

ENGINE_REGISTER(Selectable, "Selectable") {
  t.Property(
       "interactable", [](const Selectable* s) { return s->interactable; }, &Selectable::SetInteractable)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("normalColor", &Selectable::normalColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("disabledColor", &Selectable::disabledColor);
}

// ---------------- Button ----------------

void Button::OnPointerClick(const PointerEvent&) {
  // Checked again at the click, as the button may have become non-interactable since the press.
  if (!IsInteractable()) return;
  onClick.Invoke();
}

ENGINE_REGISTER_DERIVED(Button, "Button", Selectable) { t.Field("onClick", &Button::onClick); }

// ---------------- Toggle ----------------

Toggle::~Toggle() {
  if (joined_) joined_->Leave(this);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (!IsInteractable()) return;
  if (isOn && joined_ && !joined_->allowSwitchOff) return;
  SetIsOn(!isOn);
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn) return;
  isOn = on;
  ShowGraphic();
  // Others in the group go off first, so listeners see one toggle on at a time.
  if (on && joined_) joined_->TurnedOn(this);
  if (notify) onValueChanged.Invoke(EventArg{on});
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group.get()) g->Join(this);
  ShowGraphic();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (joined_) joined_->Leave(this);
}

void Toggle::LateUpdate() {
  Selectable::LateUpdate();
  // The group may be set by code after enabling, and isOn by a template.
  if (group.get() != joined_) {
    // Join also leaves the old group, but group may now be unset, and then Join isn't called.
    if (joined_) joined_->Leave(this);
    if (ToggleGroup* g = group.get()) g->Join(this);
  }
  ShowGraphic();
}

ENGINE_REGISTER_DERIVED(Toggle, "Toggle", Selectable) {
  // Writing isOn through the registry doesn't fire this toggle's own onValueChanged.
  t.Property(
       "isOn", [](const Toggle* x) { return x->isOn; }, &Toggle::SetIsOnWithoutNotify)
      .Field("graphic", &Toggle::graphic)
      .Field("group", &Toggle::group)
      .Field("onValueChanged", &Toggle::onValueChanged);
}

// ---------------- ToggleGroup ----------------

ToggleGroup::~ToggleGroup() {
  for (Toggle* t : toggles_) t->joined_ = nullptr;
}

void ToggleGroup::Join(Toggle* t) {
  if (t->joined_ == this) return;
  if (t->joined_) t->joined_->Leave(t);
  toggles_.push_back(t);
  t->joined_ = this;
  // A toggle that joins while on wins: others already on are switched off, and they do notify.
  if (t->isOn) TurnedOn(t);
}

void ToggleGroup::Leave(Toggle* t) {
  toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), t), toggles_.end());
  if (t->joined_ == this) t->joined_ = nullptr;
}

void ToggleGroup::TurnedOn(Toggle* on) {
  // SetIsOn runs listeners, which can make toggles join or leave and so change toggles_ during the
  // loop.
  auto copy = toggles_;
  for (Toggle* t : copy)
    if (t != on && t->isOn) t->SetIsOn(false);
}

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : toggles_)
    if (t->isOn) return t;
  return nullptr;
}

ENGINE_REGISTER(ToggleGroup, "ToggleGroup") { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

}  // namespace engine
