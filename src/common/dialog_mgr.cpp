#include "common/dialog_mgr.h"

#include "common/my_log.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui/canvas.h"

namespace common {

DialogMgr* DialogMgr::instance = nullptr;

ENGINE_REGISTER(DialogMgr, "common::DialogMgr") {
  t.Property("DialogCount", &DialogMgr::DialogCount)
      .Handler("CloseDialog", &DialogMgr::CloseDialog)
      .Handler("CloseAllDialog", &DialogMgr::CloseAllDialog);
}

void DialogMgr::OnCreate() {
  if (instance && instance != this) {
    // The early return keeps the duplicate from taking over instance or being kept across scenes.
    runtime()->Destroy(gameObject());
    return;
  }
  instance = this;
  engine::GameObject* go = gameObject();
  // Only roots outlive a scene (pf_DialogMgr is one, with its own canvas);
  // moving it out here would upset the creation walk of its siblings.
  if (go->transform().parent()) MyLog::Warn("DialogMgr 不是根节点, 保留的是它的根: " + go->name);
  // A canvas on this object or above it is reused with its own sorting order; kSortingOrder
  // applies only to one added here.
  if (!go->GetComponent<engine::Canvas>() && !engine::ui::CanvasOf(go))
    go->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  runtime()->DontDestroyOnLoad(go);
}

void DialogMgr::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the surviving manager.
  if (instance == this) instance = nullptr;
}

engine::GameObject* DialogMgr::Push(engine::GameObject* dialog) {
  if (!dialog) return nullptr;
  mDialogStack.emplace_back(dialog);
  return dialog;
}

engine::GameObject* DialogMgr::ShowDialog(const engine::Template& pfDialog) {
  std::vector<std::string> errors;
  engine::GameObject* d = pfDialog.Instantiate(*runtime(), &transform(), &errors);
  if (!d) {
    for (auto& e : errors) engine::Log::Error(e);
    MyLog::Error("打开对话框失败: " + pfDialog.file());
    return nullptr;
  }
  return Push(d);
}

engine::GameObject* DialogMgr::ShowDialog(const engine::AssetRef<engine::Template>& pfDialog) {
  if (!pfDialog) {
    // Logs the key, since an empty reference has no template whose file could be named.
    MyLog::Error("打开对话框失败: 没有模板 \"" + pfDialog.key + "\"");
    return nullptr;
  }
  return ShowDialog(*pfDialog.get());
}

engine::GameObject* DialogMgr::ShowDialog(const std::string& templateKey) {
  engine::GameObject* d = engine::InstantiateByKey(*runtime(), templateKey, &transform());
  if (!d) {
    MyLog::Error("打开对话框失败: " + templateKey);
    return nullptr;
  }
  return Push(d);
}

engine::GameObject* DialogMgr::TopDialog() const {
  // The link is weak, so null can also mean that the top dialog was destroyed elsewhere, not just
  // that the stack is empty.
  return mDialogStack.empty() ? nullptr : mDialogStack.back().get();
}

void DialogMgr::CloseDialog() {
  if (mDialogStack.empty()) {
    MyLog::Info("没有diaolog需要删除!");
    return;
  }
  engine::GameObject* top = mDialogStack.back().get();
  // Popped before the destruction, so the stack no longer lists the dialog while it is torn down.
  mDialogStack.pop_back();
  if (top) runtime()->Destroy(top);
}

void DialogMgr::CloseDialog(engine::GameObject* dialog) {
  if (!dialog) return;
  for (auto it = mDialogStack.begin(); it != mDialogStack.end(); ++it) {
    if (it->get() != dialog) continue;
    mDialogStack.erase(it);
    runtime()->Destroy(dialog);
    return;
  }
  MyLog::Info("对话框已经关闭了");
}

void DialogMgr::CloseAllDialog() {
  while (!mDialogStack.empty()) {
    engine::GameObject* top = mDialogStack.back().get();
    mDialogStack.pop_back();
    if (top) runtime()->Destroy(top);
  }
}

void DialogMgr::PreparePopIn(engine::Transform* content) {
  if (content) content->SetLocalScale({0, 0, 0});
}

engine::Tween DialogMgr::PopIn(engine::Transform* content) {
  if (!content) return {};
  // The out-back ease overshoots full size briefly before settling at 1.
  return engine::tween::Scale(*content, 1.0f, kPopInSeconds).SetEase(engine::Ease::OutBack);
}

}  // namespace common
