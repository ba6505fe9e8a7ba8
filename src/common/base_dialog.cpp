/*
 * Links a dialog to its opener and to the shared dialog stack, and has its panel shrunk on
 * creation and popped in on start.
 */
#include "common/base_dialog.h"

#include "common/dialog_mgr.h"

namespace common {

ENGINE_REGISTER(BaseDialog, "common::BaseDialog") { t.Field("m_tContent", &BaseDialog::m_tContent); }

IHost* BaseDialog::Host() const {
  if (m_HostIsComponent && !m_HostLife) return nullptr;
  return m_Host;
}

void BaseDialog::SetHost(IHost* host) {
  m_Host = host;
  // A host that is no component gives null here; Host() then returns it unchecked, so it must
  // outlive the dialog.
  auto* c = dynamic_cast<engine::Component*>(host);
  m_HostIsComponent = c != nullptr;
  m_HostLife.reset(c);
}

void BaseDialog::HostCall(const std::string& msg) const {
  if (IHost* h = Host()) h->Call(msg, {});
}

void BaseDialog::CloseTop() {
  if (DialogMgr::instance) DialogMgr::instance->CloseDialog();
}

void BaseDialog::OnCreate() { DialogMgr::PreparePopIn(m_tContent); }

void BaseDialog::Start() { DialogMgr::PopIn(m_tContent); }

}  // namespace common
