/*
 * Ties saving to a finished load: OnCreate loads once and sets m_Inited, and SaveData, also run on
 * pause, refuses until then, so a record not yet loaded is never written out.
 */
#include "common/base_data.h"

#include "common/my_data_utils.h"
#include "common/my_log.h"

namespace common {

ENGINE_REGISTER(BaseData, "common::BaseData") { t.Field("m_Inited", &BaseData::m_Inited); }

void BaseData::SaveData() {
  if (!m_Inited) {
    MyLog::Info("还没有init,不能保存! name:" + gameObject()->name);
    return;
  }
  Save();
  MyDataUtils::Sync();
}

void BaseData::OnCreate() {
  if (m_Inited) {
    MyLog::Warn("already loaded! name:" + gameObject()->name);
    return;
  }
  Load();
  m_Inited = true;
}

void BaseData::OnAppPause(bool paused) {
  if (paused) SaveData();
}

}  // namespace common
