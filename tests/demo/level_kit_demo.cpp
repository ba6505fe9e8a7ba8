// A stand-in grid game for the level screens (tests/scenes/UiKitDemo.json):
// it holds the LetsPop slot, so the real LetsPop win layer and dialogs run
// against it, and its buttons win the level or open the dialogs the way a
// game's info layer does. Scenarios tap through all of it.
#include "common/base_data.h"
#include "common/level_kit.h"
#include "common/level_ui_kit.h"
#include "common/my_data_utils.h"
#include "engine/reflect.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/ui/text.h"

namespace demo {

class KitDemoPsData : public common::BaseData {
  ENGINE_TYPE(KitDemoPsData)
 public:
  static constexpr const char* Pref_VirtualLevel = "letpop_virtual_level";
  int m_VirtualLevel = 1;
  void Load() override { m_VirtualLevel = common::MyDataUtils::GetInt(Pref_VirtualLevel, 1); }
  void Save() override { common::MyDataUtils::SetInt(Pref_VirtualLevel, m_VirtualLevel); }
};
ENGINE_REGISTER_DERIVED(KitDemoPsData, "demo::KitDemoPsData", common::BaseData) {
  t.Field("m_VirtualLevel", &KitDemoPsData::m_VirtualLevel);
}

class KitDemoGame : public engine::Component, public common::ILevelGame {
  ENGINE_TYPE(KitDemoGame)
 public:
  int m_Level = 1;
  int m_SkinIdx = 2;
  int m_Starts = 0;  // levels started after the first
  int m_LastSkinArg = 0;
  int m_MusicUpdates = 0;
  engine::Text* m_lbLevel = nullptr;
  KitDemoPsData* m_PsData = nullptr;

  int CurLevel() const override { return m_Level; }
  int SkinIdx() const override { return m_SkinIdx; }
  void StartLevel(int vLevel, int skinIdx) override {
    ++m_Starts;
    m_LastSkinArg = skinIdx;
    m_Level = vLevel;
    // A new level removes the win layer, as the games' level start does.
    for (engine::Transform* c : transform().children())
      if (c->gameObject()->GetComponent<common::LetPopWin>()) runtime()->Destroy(c->gameObject());
    ShowLevel();
  }
  int RecordVirtualLevel() const override { return m_PsData ? m_PsData->m_VirtualLevel : m_Level; }
  void SetRecordVirtualLevel(int v) override {
    if (m_PsData) m_PsData->m_VirtualLevel = v;
  }
  void SaveRecord() override {
    if (m_PsData) m_PsData->SaveData();
  }
  void PlayBtnSound() override {}
  void PlayCoinSound() override {}
  void UpdateMusicState() override { ++m_MusicUpdates; }

  void Btn_Win() { engine::InstantiateByKey(*runtime(), common::LetPopKit::pf_Win, &transform()); }
  void Btn_Skip() { common::OpenLevelDialog<common::LetPopSkipDialog>(common::LetPopKit::pf_SkipDialog); }
  void Btn_Pause() { common::OpenLevelDialog<common::LetPopPauseDialog>(common::LetPopKit::pf_PauseDialog); }
  void Btn_Coin() { common::OpenLevelDialog<common::LetPopCoin3dDialog>(common::LetPopKit::pf_Coin3dDialog); }

  // The record sits before the game on its object, so it has loaded by now.
  void OnCreate() override {
    common::LevelGames::Set(common::LevelGameKey::LetsPop, this);
    if (m_PsData) m_Level = m_PsData->m_VirtualLevel;
    ShowLevel();
  }
  void OnDestroy() override { common::LevelGames::Clear(common::LevelGameKey::LetsPop, this); }

 private:
  void ShowLevel() {
    if (m_lbLevel) m_lbLevel->text = "第" + std::to_string(m_Level) + "关";
  }
};
ENGINE_REGISTER(KitDemoGame, "demo::KitDemoGame") {
  t.Field("m_Level", &KitDemoGame::m_Level)
      .Field("m_SkinIdx", &KitDemoGame::m_SkinIdx)
      .Field("m_Starts", &KitDemoGame::m_Starts)
      .Field("m_LastSkinArg", &KitDemoGame::m_LastSkinArg)
      .Field("m_MusicUpdates", &KitDemoGame::m_MusicUpdates)
      .Field("m_lbLevel", &KitDemoGame::m_lbLevel)
      .Field("m_PsData", &KitDemoGame::m_PsData)
      .Handler("Btn_Win", &KitDemoGame::Btn_Win)
      .Handler("Btn_Skip", &KitDemoGame::Btn_Skip)
      .Handler("Btn_Pause", &KitDemoGame::Btn_Pause)
      .Handler("Btn_Coin", &KitDemoGame::Btn_Coin);
}

}  // namespace demo
