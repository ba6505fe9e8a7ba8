#include "common/base_data.h"

#include <map>
#include <memory>

#include "common/my_data_utils.h"
#include "common/my_log.h"
#include "common/toast_mgr.h"
#include "engine/runtime.h"
#include "engine/store/settings_store.h"

namespace common {

ENGINE_REGISTER(BaseData, "common::BaseData") { t.Field("m_Inited", &BaseData::m_Inited); }
ENGINE_REGISTER_DERIVED(VirtualLevelData, "common::VirtualLevelData", BaseData) {
  t.Field("m_VirtualLevel", &VirtualLevelData::m_VirtualLevel);
}

void VirtualLevelData::Load() {
  m_VirtualLevel = MyDataUtils::GetInt(Key(), 1);
  if (m_VirtualLevel < 1) {
    MyLog::Warn(std::string("stored ") + Key() + " " + std::to_string(m_VirtualLevel) + " is below 1; level 1 is played");
    m_VirtualLevel = 1;
  }
}

void VirtualLevelData::Save() {
  if (!m_Inited) {
    MyLog::Info("还没有init,不能保存!");
    return;
  }
  MyDataUtils::SetInt(Key(), m_VirtualLevel);
}

// One per runtime: the records it tracks and the end-of-frame check.
class DurableSaver : public engine::System {
 public:
  static constexpr const char* kUnsavedToast = "存档暂时无法保存";

  static void Track(BaseData* d) {
    engine::Runtime* rt = d->runtime();
    if (!rt) return;
    auto& slot = All()[rt];
    if (!slot) slot = std::make_unique<DurableSaver>();
    rt->AddSystem(slot.get());  // again after a runtime of the same address died
    slot->records_.push_back({d, d->life()});
    d->m_Durable.clear();
    d->DurableValues(d->m_Durable);
  }

  void EndFrame() override {
    engine::SettingsStore& store = engine::SettingsStore::Get();
    Prune();
    // The file opened late, with the player's real values: records read
    // them again rather than save over them what they started with.
    if (store.generation() != generation_) {
      generation_ = store.generation();
      for (auto& r : records_) {
        r.data->Load();
        r.data->m_Durable.clear();
        r.data->DurableValues(r.data->m_Durable);
      }
    }
    bool changed = false;
    for (auto& r : records_) {
      if (!r.data->m_Inited) continue;
      now_.clear();
      r.data->DurableValues(now_);
      if (now_ != r.data->m_Durable) {
        changed = true;
        r.data->m_Durable.swap(now_);
      }
    }
    if (changed) {
      for (auto& r : records_)
        if (r.data->m_Inited) r.data->Save();
      MyDataUtils::Sync();
    }
    if (ToastMgr::instance && store.TakeUnsavedNotice()) ToastMgr::instance->Tip(kUnsavedToast);
  }

 private:
  struct Record {
    BaseData* data;
    std::weak_ptr<engine::LifeToken> life;
  };
  static std::map<engine::Runtime*, std::unique_ptr<DurableSaver>>& All() {
    static std::map<engine::Runtime*, std::unique_ptr<DurableSaver>> m;
    return m;
  }
  void Prune() {
    std::erase_if(records_, [](const Record& r) {
      auto l = r.life.lock();
      return !l || !l->alive;
    });
  }

  std::vector<Record> records_;
  std::vector<int> now_;
  uint64_t generation_ = engine::SettingsStore::Get().generation();
};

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
  DurableSaver::Track(this);
}

void BaseData::OnAppPause(bool paused) {
  if (paused) SaveData();
}

}  // namespace common
