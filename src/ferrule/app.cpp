#include "ferrule/app.h"

#include <algorithm>

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/my_behaviour_ext.h"
#include "common/my_data_utils.h"
#include "common/my_log.h"
#include "common/scene_navi.h"
#include "common/toast_mgr.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui/text.h"
#include "ferrule/game.h"

namespace ferrule {

using common::MyDataUtils;

void GoHome() { common::SceneNavi::NaviHome(); }

void Toast(const std::string& text) {
  common::MyLog::Warn("toast: " + text);
  if (common::ToastMgr::instance) {
    common::ToastMgr::instance->Tip(text);
    return;
  }
  // Started without the launcher (tests, tools): a notice of our own.
  FerruleApp* app = FerruleApp::instance;
  // Without a UI root there is nowhere to put the notice, so the log line above is its only trace.
  if (!app || !app->m_tUiRoot) return;
  engine::Runtime* rt = app->runtime();
  engine::GameObject* o = rt->CreateObject("Toast", app->m_tUiRoot);
  o->transform().isRect = true;
  o->transform().sizeDelta = {560, 90};
  o->transform().anchoredPosition = {0, 120};
  o->SetLayer(5);
  auto* bg = o->AddComponent<engine::UiImage>();
  bg->color = engine::Color{0.23f, 0.27f, 0.38f, 0.92f};
  bg->shape = engine::ImageShape::RoundedRect;
  bg->cornerRadius = 40;
  // Off on both graphics: a raycast target with no handler stops the hit search, so the notice
  // would swallow presses meant for the buttons under it.
  bg->raycastTarget = false;
  engine::GameObject* label = rt->CreateObject("Text", &o->transform());
  label->transform().isRect = true;
  label->transform().anchorMin = {0, 0};
  label->transform().anchorMax = {1, 1};
  label->transform().sizeDelta = {0, 0};
  label->SetLayer(5);
  auto* t = label->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = 36;
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  // The notice can go with its canvas before the 1.5 seconds are up; the Ref then gives null,
  // where a raw pointer would dangle.
  engine::Ref<engine::GameObject> ref(o);
  common::MyBehaviourExt::DelayRun(app, 1.5f, [ref, rt] {
    if (auto* g = ref.get()) rt->Destroy(g);
  });
}

// ---------------- FerrulePsData ----------------

ENGINE_REGISTER_DERIVED(FerrulePsData, "ferrule::FerrulePsData", common::BaseData) {
  t.Field("m_VirtualLevel", &FerrulePsData::m_VirtualLevel)
      .Field("FerruleSkinIdx", &FerrulePsData::FerruleSkinIdx)
      .Field("BgSkinIdx", &FerrulePsData::BgSkinIdx)
      .Field("BaseSkinIdx", &FerrulePsData::BaseSkinIdx)
      .Field("FerruleSkinLst", &FerrulePsData::FerruleSkinLst)
      .Field("BgSkinLst", &FerrulePsData::BgSkinLst)
      .Field("BaseSkinLst", &FerrulePsData::BaseSkinLst)
      .Field("m_ClearData", &FerrulePsData::m_ClearData);
}

// The qualifier is needed: the bare name would find this member again and recurse without end.
int FerrulePsData::CalculateRealLevel(int v) { return ferrule::CalculateRealLevel(v); }

// Removes the stored keys and leaves the fields of a live record alone. A new Pref_ key has to be
// added here as well as in Load and Save.
void FerrulePsData::ClearData() {
  for (const char* k : {Pref_VirtualLevel, Pref_FerruleSkinIndex, Pref_BgSkinIndex, Pref_BaseSkinIndex,
                        Pref_FerruleSkinLst, Pref_BgSkinLst, Pref_BaseSkinLst})
    MyDataUtils::DeleteKey(k);
}

namespace {
// A stored skin list that is not six states with exactly one in use is
// replaced by the default, with the in-use index following it.
std::vector<int> LoadSkinList(const char* key, int& idx) {
  std::vector<int> lst = MyDataUtils::GetIntArray(key, FerrulePsData::kDefaultSkinLst);
  // "2,1,0,0,0,0" passes and gives index 0; "1,1,0,0,0,0" has no entry in use and is reset.
  bool ok = lst.size() == 6 && std::count(lst.begin(), lst.end(), FerrulePsData::kUsing) == 1 &&
            std::all_of(lst.begin(), lst.end(), [](int s) { return s >= 0 && s <= 2; });
  if (!ok) {
    engine::Log::Error(std::string("stored settings: ") + key + ": not six skin states with one in use; reset");
    MyDataUtils::ParseIntList(FerrulePsData::kDefaultSkinLst, lst);
  }
  // Finds an entry in both cases, as a list that passed has exactly one kUsing and the default
  // starts with it.
  idx = static_cast<int>(std::find(lst.begin(), lst.end(), FerrulePsData::kUsing) - lst.begin());
  return lst;
}
}  // namespace

void FerrulePsData::Load() {
  // Has to come before the reads, so that they find no keys and take their defaults.
  if (m_ClearData) ClearData();
  // Stored values below 1 become 1. There is no upper bound, because CalculateRealLevel folds high
  // numbers back onto the shipped levels.
  m_VirtualLevel = std::max(1, MyDataUtils::GetInt(Pref_VirtualLevel, 1));
  FerruleSkinIdx = MyDataUtils::GetInt(Pref_FerruleSkinIndex, 0);
  BgSkinIdx = MyDataUtils::GetInt(Pref_BgSkinIndex, 0);
  BaseSkinIdx = MyDataUtils::GetInt(Pref_BaseSkinIndex, 0);
  // The list decides: the index read above is overwritten with the position of the kUsing entry,
  // so a stored index that disagrees with its list has no effect.
  FerruleSkinLst = LoadSkinList(Pref_FerruleSkinLst, FerruleSkinIdx);
  BgSkinLst = LoadSkinList(Pref_BgSkinLst, BgSkinIdx);
  BaseSkinLst = LoadSkinList(Pref_BaseSkinLst, BaseSkinIdx);
}

// Writes the fields as they stand, without Load's checks. A list saved with no entry or two
// entries in use is reset at the next Load, and the unlocked skins in it are lost.
void FerrulePsData::Save() {
  MyDataUtils::SetInt(Pref_VirtualLevel, m_VirtualLevel);
  MyDataUtils::SetInt(Pref_FerruleSkinIndex, FerruleSkinIdx);
  MyDataUtils::SetInt(Pref_BgSkinIndex, BgSkinIdx);
  MyDataUtils::SetInt(Pref_BaseSkinIndex, BaseSkinIdx);
  MyDataUtils::SetArray(Pref_FerruleSkinLst, FerruleSkinLst);
  MyDataUtils::SetArray(Pref_BgSkinLst, BgSkinLst);
  MyDataUtils::SetArray(Pref_BaseSkinLst, BaseSkinLst);
}

// ---------------- resources and sound ----------------

ENGINE_REGISTER(FerrulerRes, "ferrule::FerrulerRes") {
  t.Field("pf_Home", &FerrulerRes::pf_Home)
      .Field("pf_Game", &FerrulerRes::pf_Game)
      .Field("pf_Win", &FerrulerRes::pf_Win)
      .Field("pf_Skin", &FerrulerRes::pf_Skin)
      .Field("pf_SettingDialog", &FerrulerRes::pf_SettingDialog)
      .Field("pf_FreeCoin", &FerrulerRes::pf_FreeCoin)
      .Field("pf_PauseDialog", &FerrulerRes::pf_PauseDialog);
}

ENGINE_REGISTER(FerruleSoundMgr, "ferrule::FerruleSoundMgr") {
  t.Field("m_MusicPlayer", &FerruleSoundMgr::m_MusicPlayer)
      .Field("m_SoundPlayer", &FerruleSoundMgr::m_SoundPlayer)
      .Field("m_FxBtn", &FerruleSoundMgr::m_FxBtn)
      .Field("m_FxWin", &FerruleSoundMgr::m_FxWin)
      .Field("m_FxDown", &FerruleSoundMgr::m_FxDown)
      .Field("m_FxUp", &FerruleSoundMgr::m_FxUp)
      .Field("m_FxMove", &FerruleSoundMgr::m_FxMove)
      .Field("m_FxMoveEnd", &FerruleSoundMgr::m_FxMoveEnd)
      .Field("m_Music", &FerruleSoundMgr::m_Music)
      .Field("m_Played", &FerruleSoundMgr::m_Played)
      .Property("MusicPlaying", [](const FerruleSoundMgr* s) {
        return s->m_MusicPlayer && s->m_MusicPlayer->isPlaying();
      });
}

void FerruleSoundMgr::PlaySound(const std::string& ac, float volumn) {
  if (clips_.PlayOneShot(m_SoundPlayer, ac, volumn)) ++m_Played;
}

void FerruleSoundMgr::UpdateMusicState() { clips_.UpdateMusic(m_MusicPlayer, m_Music); }

// ---------------- the app ----------------

FerruleApp* FerruleApp::instance = nullptr;

ENGINE_REGISTER(FerruleApp, "ferrule::FerruleApp") {
  t.Field("m_FerrulerRes", &FerruleApp::m_FerrulerRes)
      .Field("m_FerrulerData", &FerruleApp::m_FerrulerData)
      .Field("m_FerruleSoundMgr", &FerruleApp::m_FerruleSoundMgr)
      .Field("m_tUiRoot", &FerruleApp::m_tUiRoot)
      .Property("CurState", &FerruleApp::CurStateName)
      .Property("DialogCount", &FerruleApp::DialogCount)
      .Handler("GotoHome", &FerruleApp::GotoHome)
      .Handler("GotoSkin", &FerruleApp::GotoSkin)
      .Handler("StartGame", &FerruleApp::StartGame);
}

// Defined here, where the state classes are complete; at the point of the unique_ptr members the
// header has just forward declarations of them.
FerruleApp::FerruleApp() = default;
FerruleApp::~FerruleApp() = default;

void FerruleApp::OnCreate() { instance = this; }
void FerruleApp::OnDestroy() {
  // When a new app has already taken over the pointer, the old one's destruction must not clear
  // it.
  if (instance == this) instance = nullptr;
}

// Entering home reads pf_Home through m_FerrulerRes, so that field must be set by now.
void FerruleApp::Start() {
  m_HomeState = std::make_unique<HomeState>(this);
  m_GameState = std::make_unique<GameState>(this);
  m_SkinState = std::make_unique<SkinState>(this);
  StartFSM(m_HomeState.get());
}

void FerruleApp::Update() {
  if (cur_) cur_->OnUpdate();
}

std::string FerruleApp::CurStateName() const {
  // cur_ has the base type, which carries no m_Name; a null cur_ gives an empty name.
  auto* s = dynamic_cast<FerruleState*>(cur_);
  return s ? s->m_Name : "";
}

void FerruleApp::GotoHome() {
  if (cur_) cur_->ChangeState(m_HomeState.get());
}
void FerruleApp::GotoSkin() {
  if (cur_) cur_->ChangeState(m_SkinState.get());
}

void FerruleApp::StartGame(int level) {
  if (!cur_) return;
  // In the game state already, the board is kept and just loads another level. Otherwise the next
  // line relies on OnEnter having run inside ChangeState, since that is what sets m_Game.
  if (cur_ != m_GameState.get()) cur_->ChangeState(m_GameState.get());
  Game* g = m_GameState->GetGame();
  if (!g) {
    engine::Log::Error("FerruleApp: the game template has no board");
    GotoHome();
    return;
  }
  if (!g->StartLevel(level)) {
    // A broken level never leaves the player on a broken board.
    Toast("关卡数据错误");
    GotoHome();
  }
}

Game* FerruleApp::GetGameInstance() const { return m_GameState ? m_GameState->GetGame() : nullptr; }

// Returns null, with an error logged, for an unset template. The states accept that and become
// current without a screen.
engine::GameObject* FerruleApp::Spawn(const engine::AssetRef<engine::Template>& t, engine::Transform* parent) {
  if (!t) {
    engine::Log::Error("FerruleApp: a screen template is not set");
    return nullptr;
  }
  return t->Instantiate(*runtime(), parent);
}

engine::GameObject* FerruleApp::ShowDialog(const engine::AssetRef<engine::Template>& t) {
  // ShowDialog, CloseDialog and DialogCount must make this same choice, or a dialog opened on one
  // stack would be looked for on the other.
  if (common::DialogMgr::instance) return common::DialogMgr::instance->ShowDialog(t);
  engine::GameObject* d = Spawn(t, m_tUiRoot ? m_tUiRoot : &transform());
  if (d) dialogs_.emplace_back(d);
  return d;
}

// Entries at the back whose object is already gone are dropped first, so they do not use up the
// call: with A and B open and B destroyed elsewhere, one call closes A.
void FerruleApp::CloseDialog() {
  if (common::DialogMgr::instance) {
    common::DialogMgr::instance->CloseDialog();
    return;
  }
  while (!dialogs_.empty() && !dialogs_.back()) dialogs_.pop_back();
  if (dialogs_.empty()) return;
  runtime()->Destroy(dialogs_.back().get());
  dialogs_.pop_back();
}

void FerruleApp::CloseDialog(engine::GameObject* dialog) {
  if (!dialog) return;
  if (common::DialogMgr::instance) {
    common::DialogMgr::instance->CloseDialog(dialog);
    return;
  }
  for (auto it = dialogs_.begin(); it != dialogs_.end(); ++it) {
    if (it->get() != dialog) continue;
    dialogs_.erase(it);
    runtime()->Destroy(dialog);
    return;
  }
}

void FerruleApp::SaveRecords() {
  if (FerrulePsData* d = FerruleData()) d->SaveData();
  if (common::GlobalPsData* g = common::GameData::GlobalData()) g->SaveData();
}

int FerruleApp::DialogCount() const {
  if (common::DialogMgr::instance) return common::DialogMgr::instance->DialogCount();
  // Counts live entries instead of taking the size, because dead ones stay in the list until
  // CloseDialog reaches them.
  return static_cast<int>(std::count_if(dialogs_.begin(), dialogs_.end(), [](auto& r) { return r.get() != nullptr; }));
}

void HomeState::OnEnter() { m_Obj.reset(app_->Spawn(app_->m_FerrulerRes->pf_Home, app_->m_tUiRoot)); }
void HomeState::OnExit() {
  if (auto* o = m_Obj.get()) app_->runtime()->Destroy(o);
}
void SkinState::OnEnter() { m_Obj.reset(app_->Spawn(app_->m_FerrulerRes->pf_Skin, app_->m_tUiRoot)); }
void SkinState::OnExit() {
  if (auto* o = m_Obj.get()) app_->runtime()->Destroy(o);
}
void GameState::OnEnter() {
  // Placed under the app itself, not under the UI root as the home and skin screens are.
  engine::GameObject* o = app_->Spawn(app_->m_FerrulerRes->pf_Game, &app_->transform());
  m_Obj.reset(o);
  m_Game.reset(o ? o->GetComponentInChildren<Game>(true) : nullptr);
}
void GameState::OnExit() {
  if (auto* o = m_Obj.get()) app_->runtime()->Destroy(o);
  // Cleared at once, so GetGame gives null from here on, whenever the destruction takes effect.
  m_Game.reset();
}
Game* GameState::GetGame() const { return m_Game.get(); }

}  // namespace ferrule
