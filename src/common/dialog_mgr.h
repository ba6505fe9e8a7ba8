#pragma once
// The stack of modal dialogs, shared by every scene: a screen opens a dialog
// from its template and the topmost dialog closes itself through here.
//
//   GameObject* d = DialogMgr::instance->ShowDialog(pf_SignDialog);
//   if (auto* sign = d ? d->GetComponent<SignDialog>() : nullptr) sign->SetHost(this);
//
// The manager's object survives scene loads, so a dialog stays open across a
// scene switch unless it is closed; a second manager (the launcher scene
// entered again) destroys its own object when created.
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect.h"
#include "engine/template.h"
#include "engine/tween/tween.h"

namespace common {

class DialogMgr : public engine::Component {
  ENGINE_TYPE(DialogMgr)
 public:
  static DialogMgr* instance;

  // Dialog canvases draw above the scene's own (toasts go higher still).
  static constexpr int kSortingOrder = 50;
  static constexpr float kPopInSeconds = 0.3f;

  // Topmost last.
  std::vector<engine::Ref<engine::GameObject>> mDialogStack;

  // Instantiates the template under the manager's object and pushes it;
  // null (logged) when the template cannot be built.
  engine::GameObject* ShowDialog(const engine::Template& pfDialog);
  engine::GameObject* ShowDialog(const engine::AssetRef<engine::Template>& pfDialog);
  engine::GameObject* ShowDialog(const std::string& templateKey);
  void CloseDialog();
  // Closes that dialog wherever it is in the stack; nothing when it is closed
  // already (a late video reward must not close the dialog opened since).
  void CloseDialog(engine::GameObject* dialog);
  void CloseAllDialog();
  int DialogCount() const { return static_cast<int>(mDialogStack.size()); }
  engine::GameObject* TopDialog() const;

  // The pop-in every dialog shares: scaled to 0 when created, to 1 over 0.3 s
  // with an out-back ease when it starts.
  static void PreparePopIn(engine::Transform* content);
  static engine::Tween PopIn(engine::Transform* content);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::GameObject* Push(engine::GameObject* dialog);
};

}  // namespace common
