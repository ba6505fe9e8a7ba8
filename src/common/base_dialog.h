#pragma once
// What the shell's dialogs share: the panel that pops in, the opener they
// speak back to, the button sound and closing through the dialog stack.
#include <string>

#include "common/i_host.h"
#include "engine/reflect.h"

namespace common {

class BaseDialog : public engine::Component {
  ENGINE_TYPE(BaseDialog)
 public:
  engine::Transform* m_tContent = nullptr;

  // The opener. Kept as a weak link when it is a component: a dialog can
  // outlive the screen that opened it (it survives scene loads).
  IHost* Host() const;
  void SetHost(IHost* host);

  // Says "btn_sound" to the host, if any.
  void HostBtnSound() const { HostCall("btn_sound"); }
  void HostCall(const std::string& msg) const;
  // Closes the topmost dialog (this one, when it was opened last).
  static void CloseTop();

  void OnCreate() override;
  void Start() override;

 private:
  IHost* m_Host = nullptr;
  engine::Ref<engine::Component> m_HostLife;
  bool m_HostIsComponent = false;
};

}  // namespace common
