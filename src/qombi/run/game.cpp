#include "qombi/run/game.h"

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/global_materials.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "common/res_load_path.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/ui/selectable.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/rescue/screens.h"
#include "qombi/run/bg.h"
#include "qombi/run/nav.h"
#include "qombi/run/role.h"
#include "qombi/run/rope2.h"

namespace qombi::run {

using common::MyAndroid;
using common::MyLog;
using engine::GameObject;

namespace {
RunGameNav* Nav() { return QOMBIApp::instance ? QOMBIApp::instance->GetRunGameNav() : nullptr; }
void Click() {
  if (auto* s = QOMBIApp::SoundMgr()) s->BtnSound();
}
}  // namespace

void OpenRunLevelDialog() {
  QOMBIRes* res = QOMBIApp::Res();
  if (!res || !res->pf_RunGameLevelDialog) {
    Toast("即将开放");
    return;
  }
  if (common::DialogMgr::instance) common::DialogMgr::instance->ShowDialog(res->pf_RunGameLevelDialog);
}

// ---------------- the level root ----------------

ENGINE_REGISTER(RunStage, "qombi::run::RunStage") { t.Field("m_IgnoreCollisionPair", &RunStage::m_IgnoreCollisionPair); }

void RunStage::Start() {
  for (const auto& p : m_IgnoreCollisionPair) p.Apply();
  if (RunGame* g = RunGame::instance()) g->m_RunStage = this;
  m_Role = gameObject()->GetComponentInChildren<Role>();
}

std::string CheckRunLevel(GameObject* root) {
  if (!root) return "no level object";
  if (!root->GetComponent<RunStage>()) return "no RunStage at the root";
  auto roles = root->GetComponentsInChildren<Role>(true);
  if (roles.size() != 1) return "not exactly one Role (" + std::to_string(roles.size()) + ")";
  Role* role = roles.front();
  if (!role->GetComponent<engine::CharacterController>()) return engine::PathOf(role->gameObject()) + ": no CharacterController";
  auto* ep = role->GetComponent<EndPoint>();
  bool marker = false;
  if (ep)
    for (const auto& p : ep->m_EndPointLst)
      if (p.m_ObjEndPoint && p.m_ObjFinalPoint) marker = true;
  if (!marker) return engine::PathOf(role->gameObject()) + ": no end marker";
  for (Rope2* r : root->GetComponentsInChildren<Rope2>(true))
    if (!r->m_fixTransform || !r->m_targetTransform)
      return engine::PathOf(r->gameObject()) + ": a rope without anchor or target";
  return "";
}

// ---------------- the controller ----------------

ENGINE_REGISTER(RunGame, "qombi::run::RunGame") {
  t.Field("m_GameCamera", &RunGame::m_GameCamera)
      .Field("m_ObjInfo", &RunGame::m_ObjInfo)
      .Field("m_lbLevel", &RunGame::m_lbLevel)
      .Field("m_BgLayer", &RunGame::m_BgLayer)
      .Field("m_LoadedLevel", &RunGame::m_LoadedLevel)
      .Property("LevelCacheCount", [](const RunGame* g) { return g->m_LevelCache.Count(); })
      .Handler("Btn_Back", &RunGame::Btn_Back);
}

RunGame* RunGame::instance() {
  RunGameNav* n = Nav();
  return n ? n->m_RunGame : nullptr;
}

Role* RunGame::GetRole() {
  RunGame* g = instance();
  return g ? g->m_Role : nullptr;
}

void RunGame::OnCreate() {
  MyLog::Info("RunGame created: the run game's pair rules replace the rescue game's");
  PhySetting::ResetLayers([] { QuickCollision::instance().RegistGame2(); });
}

void RunGame::Start() {
  if (auto* ps = engine::PhysicsSystem::Of(runtime())) ps->SetSolverIterations(60);
}

void RunGame::OnDestroy() { m_LevelCache.CleanUp(); }

engine::Routine RunGame::LoadRoutine(int realLevel, std::function<void(engine::AssetHandle&)> callback,
                                     std::function<void(const std::string&)> failed) {
  std::string key = common::ResLoadPath::QOMBIRunGameLevelKey(realLevel);
  engine::Assets* assets = engine::Assets::Current();
  if (!assets) {
    MyLog::Error("Load key:" + key + " error!");
    if (failed) failed("no asset system");
    co_return;
  }
  engine::AssetHandle h = assets->Load(key);
  co_await h;
  if (h.Status() != engine::AssetStatus::Succeeded) {
    MyLog::Error("Load key:" + key + " error!");
    std::string why = key + ": " + h.Error();
    h.Release();
    if (failed) failed(why);
    co_return;
  }
  m_LevelCache.Add(realLevel, h);
  if (auto* it = m_LevelCache.Get(realLevel)) {
    it->UpdateUsedTime();
    if (callback) callback(it->m_Handle);
  }
}

void RunGame::LoadLevel(int realLevel, std::function<void(engine::AssetHandle&)> callback,
                        std::function<void(const std::string&)> failed) {
  if (auto* it = m_LevelCache.Get(realLevel)) {
    MyLog::Info("使用缓存关卡");
    it->UpdateUsedTime();
    if (callback) callback(it->m_Handle);
    return;
  }
  StartRoutine(LoadRoutine(realLevel, std::move(callback), std::move(failed)));
}

void RunGame::CacheLevel(int realLevel) { LoadLevel(realLevel, nullptr, nullptr); }

void RunGame::LoadGame(int level, Loaded callback) {
  int serial = ++m_LoadSerial;
  auto fail = [this, serial, level](const std::string& why) {
    if (serial != m_LoadSerial) return;
    MyLog::Warn("跑酷关卡加载失败: level " + std::to_string(level) + ": " + why);
    Toast("关卡加载失败,请重试!");
    m_LoadFailed = true;
    if (RunGameNav* n = Nav()) n->LoadFailed();
  };
  LoadLevel(
      level,
      [this, serial, level, callback, fail](engine::AssetHandle& h) {
        if (serial != m_LoadSerial) return;
        auto tmpl = h.Get<engine::Template>();
        std::string key = common::ResLoadPath::QOMBIRunGameLevelKey(level);
        if (!tmpl) {
          MyLog::Error("Load key:" + key + " error!");
          fail(key + ": not a template");
          return;
        }
        // The level is built whole and checked before any of it runs.
        engine::Runtime& rt = *runtime();
        std::vector<std::string> errors;
        rt.buildDepth++;
        GameObject* obj = tmpl->Instantiate(rt, &transform(), &errors);
        rt.buildDepth--;
        if (!obj) {
          MyLog::Error("Load key:" + key + " error!");
          fail(key + ": " + (errors.empty() ? std::string("does not instantiate") : errors.front()));
          return;
        }
        std::string bad = CheckRunLevel(obj);
        if (!bad.empty()) {
          rt.DestroyImmediate(obj);
          MyLog::Error("Load key:" + key + " error! " + bad);
          fail(key + ": " + bad);
          return;
        }
        // Only now does the old level go, so a failed load leaves it up.
        if (GameObject* old = m_ObjLevel.get()) rt.DestroyImmediate(old);
        if (auto* ps = engine::PhysicsSystem::Of(runtime())) ps->SceneUnloading("run level");
        m_RunStage = nullptr;
        m_Role = nullptr;
        m_ObjLevel.reset(obj);
        rt.Activate(obj);
        m_LoadedLevel = level;
        m_LoadFailed = false;
        if (callback) callback();
      },
      fail);
}

void RunGame::UpdateLevelInfo(int logicLevel) {
  if (m_lbLevel) m_lbLevel->text = "第" + std::to_string(logicLevel) + "关";
}

void RunGame::ShowInfoLayer() {
  if (m_ObjInfo) m_ObjInfo->SetActive(true);
}
void RunGame::HideInfoLayer() {
  if (m_ObjInfo) m_ObjInfo->SetActive(false);
}

void RunGame::Btn_Back() {
  Click();
  if (QOMBIApp::instance) QOMBIApp::instance->ShowMainHome();
}

// ---------------- screens ----------------

ENGINE_REGISTER(RunGameHomeLayer, "qombi::run::RunGameHomeLayer") {
  t.Handler("Btn_Play", &RunGameHomeLayer::Btn_Play)
      .Handler("Btn_Back", &RunGameHomeLayer::Btn_Back)
      .Handler("Btn_Level", &RunGameHomeLayer::Btn_Level);
}

void RunGameHomeLayer::Btn_Play() {
  Click();
  if (RunGameNav* n = Nav()) n->ShowGame();
}
void RunGameHomeLayer::Btn_Back() {
  Click();
  if (QOMBIApp::instance) QOMBIApp::instance->ShowMainHome();
}
void RunGameHomeLayer::Btn_Level() {
  Click();
  OpenRunLevelDialog();
}

ENGINE_REGISTER(RunGameWinLayer, "qombi::run::RunGameWinLayer") {
  t.Field("m_objBtnLevel", &RunGameWinLayer::m_objBtnLevel)
      .Field("m_psWin", &RunGameWinLayer::m_psWin)
      .Field("m_lbCoin", &RunGameWinLayer::m_lbCoin)
      .Field("m_Rewarded10", &RunGameWinLayer::m_Rewarded10)
      .Handler("Btn_Next", &RunGameWinLayer::Btn_Next)
      .Handler("Btn_Replay", &RunGameWinLayer::Btn_Replay)
      .Handler("Btn_Level", &RunGameWinLayer::Btn_Level)
      .Handler("Btn_Home", &RunGameWinLayer::Btn_Home)
      .Handler("Btn_10", &RunGameWinLayer::Btn_10);
}

void RunGameWinLayer::Start() {
  QOMBIData* d = QOMBIApp::Data();
  if (!d) return;
  MyAndroid::Report("run_start_level_" + std::to_string(d->RunGameVirtualLevel));
  MyAndroid::Report("run_pass_level");
  common::GameData::AddCoin(kAwardCount);
  if (m_psWin) m_psWin->Play();
  if (m_objBtnLevel) m_objBtnLevel->SetActive(common::GameData::DevMode());
  d->RunGameVirtualLevel += 1;
  d->SaveData();
  if (auto* g = common::GameData::GlobalData()) g->SaveData();
  MyAndroid::ShowDialogAd();
  rescue::StartCoinLabel(this, m_lbCoin);
  MyAndroid::LogPassLevelCount();
  if (RunGame* g = RunGame::instance()) g->CacheLevel(QOMBIData::CalRunGameRealLevel(d->RunGameVirtualLevel, 6));
}

void RunGameWinLayer::OnDisable() { MyAndroid::HideDialogAd(); }

void RunGameWinLayer::Btn_Next() {
  Click();
  MyLog::Info("Btn_Next");
  if (QOMBIData* d = QOMBIApp::Data())
    if (RunGameNav* n = Nav()) n->LoadLevel(d->RunGameVirtualLevel, true);
}
void RunGameWinLayer::Btn_Replay() {
  Click();
  if (QOMBIData* d = QOMBIApp::Data())
    if (RunGameNav* n = Nav()) n->LoadLevel(d->RunGameVirtualLevel - 1, false);
}
void RunGameWinLayer::Btn_Level() {
  Click();
  OpenRunLevelDialog();
}
void RunGameWinLayer::Btn_Home() {
  Click();
  if (QOMBIApp::instance) QOMBIApp::instance->ShowMainHome();
}

void RunGameWinLayer::Btn_10(GameObject* button) {
  Click();
  rescue::TenfoldReward(this, &m_Rewarded10, button);
}

ENGINE_REGISTER(RunGameFailLayer, "qombi::run::RunGameFailLayer") {
  t.Field("m_objBtnLevel", &RunGameFailLayer::m_objBtnLevel)
      .Handler("Btn_Replay", &RunGameFailLayer::Btn_Replay)
      .Handler("Btn_Level", &RunGameFailLayer::Btn_Level)
      .Handler("Btn_Home", &RunGameFailLayer::Btn_Home);
}

void RunGameFailLayer::Start() {
  if (m_objBtnLevel) m_objBtnLevel->SetActive(common::GameData::DevMode());
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayFailSound();
  common::MyBehaviourExt::DelayRun(this, 0, [] { MyAndroid::ShowDialogAd(); });
}
void RunGameFailLayer::OnDisable() { MyAndroid::HideDialogAd(); }
void RunGameFailLayer::Btn_Replay() {
  Click();
  MyLog::Info("Btn_Replay Called!");
  if (QOMBIData* d = QOMBIApp::Data())
    if (RunGameNav* n = Nav()) n->LoadLevel(d->RunGameVirtualLevel, true);
}
void RunGameFailLayer::Btn_Level() {
  Click();
  OpenRunLevelDialog();
}
void RunGameFailLayer::Btn_Home() {
  Click();
  if (QOMBIApp::instance) QOMBIApp::instance->ShowMainHome();
}

// ---------------- level dialog ----------------

ENGINE_REGISTER(RunGameLevelDialog, "qombi::run::RunGameLevelDialog") {
  t.Field("pf_Btn", &RunGameLevelDialog::pf_Btn)
      .Field("m_tContent", &RunGameLevelDialog::m_tContent)
      .Field("m_ButtonCount", &RunGameLevelDialog::m_ButtonCount)
      .Handler("Btn_Back", &RunGameLevelDialog::Btn_Back);
}

void RunGameLevelDialog::Start() {
  if (!pf_Btn) {
    MyLog::Error("RunGameLevelDialog: no button template");
    return;
  }
  engine::Transform* parent = m_tContent ? m_tContent : &transform();
  const int rows = (kLevelCount + kCountPerRow - 1) / kCountPerRow;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kCountPerRow; ++c) {
      int level = r * kCountPerRow + c + 1;
      if (level > kLevelCount) break;
      GameObject* b = pf_Btn->Instantiate(*runtime(), parent, nullptr);
      if (!b) continue;
      b->name = "Btn_" + std::to_string(level);
      b->transform().anchoredPosition = ButtonPos(r, c);
      if (auto* label = b->GetComponentInChildren<engine::Text>()) label->text = std::to_string(level);
      engine::Ref<RunGameLevelDialog> self(this);
      if (auto* btn = b->GetComponent<engine::Button>())
        btn->onClick.AddListener([self, level] {
          if (auto* d = self.get()) d->OnLevel(level);
        });
      ++m_ButtonCount;
    }
}

void RunGameLevelDialog::OnLevel(int level) {
  MyLog::Info("clicked level:" + std::to_string(level));
  if (RunGameNav* n = Nav()) n->LoadLevel(level, true);
  if (common::DialogMgr::instance) common::DialogMgr::instance->CloseDialog();
}

void RunGameLevelDialog::Btn_Back() {
  Click();
  if (common::DialogMgr::instance) common::DialogMgr::instance->CloseDialog();
}

}  // namespace qombi::run
