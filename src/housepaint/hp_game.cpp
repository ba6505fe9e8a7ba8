// The HousePaint controller: level start through the level cache, the
// quarter turn between walls, the paint trail, the end show and the win
// layer; and the scene's smaller pieces (swipe reader, info layer, sounds,
// trail pool, light strip, stored progress).
#include "housepaint/hp_game.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "common/game_data.h"
#include "common/grid_tools.h"
#include "common/level_ui_kit.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_data_utils.h"
#include "common/my_log.h"
#include "common/res_load_path.h"
#include "common/scene_navi.h"
#include "common/toast_mgr.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "housepaint/solver.h"

namespace housepaint {

namespace {
constexpr const char* kManifestKey = "Assets/GameMain/HousePaint/Res/hpLevels/manifest.json";

}  // namespace

const std::vector<std::vector<std::string>>& WallSolutions() {
  static const std::vector<std::vector<std::string>> read = [] {
    std::vector<std::vector<std::string>> out(kMaxLevel + 1);
    std::string err;
    auto text =
        std::static_pointer_cast<engine::TextAsset>(engine::AssetResolvers::Resolve("text", kManifestKey, err));
    std::vector<nlohmann::json> manifest;
    if (!text || !common::ParseManifest(text->text, kMaxLevel, manifest, err)) {
      engine::Log::Error(std::string("housepaint: ") + kManifestKey + ": " + err);
      return out;
    }
    for (size_t level = 1; level < manifest.size(); ++level) {
      const nlohmann::json& e = manifest[level];
      if (!e.is_object() || !e.contains("walls") || !e["walls"].is_array()) continue;
      for (const auto& w : e["walls"]) out[level].push_back(w.is_object() ? w.value("solution", "") : "");
    }
    return out;
  }();
  return read;
}

using engine::Vec3;
namespace tween = engine::tween;

HousePaintGame* HousePaintGame::instance = nullptr;

HousePaintRes* HousePaintGame::Res() { return instance ? instance->m_HousePaintRes : nullptr; }
HpSoundMgr* HousePaintGame::SoundMgr() { return instance ? instance->m_HpSoundMgr : nullptr; }
HousePaintPsData* HousePaintGame::HpData() { return instance ? instance->m_HpData : nullptr; }
HpInfoLayer* HousePaintGame::InfoLayer() { return instance ? instance->m_HpInfoLayer : nullptr; }

engine::Color HousePaintGame::FilledColor() const {
  if (m_SkinIdx < 0 || m_SkinIdx >= static_cast<int>(m_FillColors.size())) return {1, 0.45f, 0.6f, 1};
  return m_FillColors[static_cast<size_t>(m_SkinIdx)];
}

void HousePaintGame::OnCreate() {
  instance = this;
  common::LevelGames::Set(common::LevelGameKey::HousePaint, this);
  if (!m_GameCamera) m_GameCamera = engine::Camera::main();
  if (!m_GameLight) m_GameLight = runtime()->FindFirst<engine::Light>();
  if (!m_HpInfoLayer) m_HpInfoLayer = runtime()->FindFirst<HpInfoLayer>();
  if (m_GameCamera) {
    m_GameCamera->nearClipPlane = 0.3f;
    m_GameCamera->farClipPlane = 500;
    m_GameCamera->fieldOfView = 60;
  }
  if (m_GameLight) m_GameLight->shadows = engine::Light::Shadows::None;
  // Skins without a trail colour of their own share the last one.
  if (m_ParticeColors.empty()) m_ParticeColors.push_back({1, 1, 1, 1});
  while (m_ParticeColors.size() < m_FillColors.size()) m_ParticeColors.push_back(m_ParticeColors.back());
}

void HousePaintGame::Start() {
  common::GameData::ShowLoading();
  StartLevel(m_HpData ? m_HpData->m_VirtualLevel : 1, -1);
}

void HousePaintGame::OnDestroy() {
  if (instance == this) instance = nullptr;
  common::LevelGames::Clear(common::LevelGameKey::HousePaint, this);
  m_LevelCache.CleanUp();
}

void HousePaintGame::AskHint() {
  if (!GameStarted || HasWin || m_Hint.Busy()) return;
  m_Hint.Ask(this, [this]() -> common::HintTracker<MoveDir>::Search {
    HpStage* s = Stage();
    if (!s || !s->m_Role || s->m_CurWallIdx < 0 || s->m_CurWallIdx >= static_cast<int>(s->m_Faces.size()))
      return [] { return common::HintSearch<MoveDir>{false, true, {}}; };
    return [wall = s->m_Faces[static_cast<size_t>(s->m_CurWallIdx)], row = s->m_Role->m_RowIdx,
            col = s->m_Role->m_ColIdx] { return common::AsHintSearch(SolveWallFrom(wall, row, col, kHintStates)); };
  });
}

void HousePaintGame::Update() {
  HpStage* stage = Stage();
  common::PollSwipeHint(m_Hint, !Moving && !Animing, m_HpInfoLayer ? &m_HpInfoLayer->transform() : nullptr,
                        stage && stage->m_Role ? &stage->m_Role->transform() : nullptr, m_LastHint,
                        m_HintsShown);
}

void HousePaintGame::StartLevel(int vLevel, int skinIdx) {
  common::GameData::ShowLoading();
  common::MyLog::Info("开始关卡 level:" + std::to_string(vLevel));
  m_CurLevel = vLevel;
  ++m_StartSerial;
  if (m_EndShow) StopRoutine(m_EndShow);
  m_EndShow = 0;
  if (auto* w = m_ObjWinLayer.get()) runtime()->Destroy(w);
  m_ObjWinLayer.reset();
  if (auto* l = m_ObjLevel.get()) {
    tween::Kill(l);
    runtime()->Destroy(l);
  }
  m_ObjLevel.reset();
  m_Stage = nullptr;
  UserMoveStep = 0;
  HasWin = Moving = Animing = GameStarted = false;
  if (m_HpInfoLayer && m_HpInfoLayer->m_GameInput) m_HpInfoLayer->m_GameInput->Clear();

  if (skinIdx < 0 || skinIdx >= static_cast<int>(m_FillColors.size()))
    skinIdx = m_FillColors.empty() ? 0 : runtime()->random.Range(0, static_cast<int>(m_FillColors.size()));
  m_SkinIdx = skinIdx;
  ResetCameraAndLight();

  const int serial = m_StartSerial;
  LoadLevel(CalculateRealLevel(vLevel), [this, serial](engine::AssetHandle& h) {
    if (serial != m_StartSerial) return;  // a newer start took over
    engine::GameObject* level = h.Instantiate(*runtime(), &transform());
    if (!level) {
      ++m_LoadFailures;
      engine::Log::Error("housepaint: " + common::ResLoadPath::HousePaintLevelKey(CalculateRealLevel(m_CurLevel)) +
                         ": the template cannot be instantiated");
      common::GameData::HideLoading();
      common::ToastMgr::TipOn(*runtime(), "关卡加载失败");
      return;
    }
    m_ObjLevel.reset(level);
    CheckGameStart();
  });
}

void HousePaintGame::ResetCameraAndLight() {
  CameraRotateCount = 0;
  if (m_GameCamera) {
    tween::Kill(&m_GameCamera->transform());
    m_GameCamera->transform().SetLocalRotation(engine::Quat{1, 0, 0, 0});
    m_GameCamera->transform().SetLocalPosition({0, 3.5f, -16});
  }
  if (m_GameLight) {
    m_GameLight->transform().SetPosition({0, 0, 0});
    m_GameLight->transform().SetLocalEulerAngles({30, 0, 0});
  }
  if (m_WinPs) {
    m_WinPs->Stop(true);
    m_WinPs->gameObject()->SetActive(false);
  }
}

void HousePaintGame::CacheLevel(int realLevel) { LoadLevel(realLevel, nullptr); }

void HousePaintGame::LoadLevel(int realLevel, std::function<void(engine::AssetHandle&)> callback) {
  if (m_LevelCache.ContainsKey(realLevel)) common::MyLog::Info("使用缓存的关卡");
  const std::string key = common::ResLoadPath::HousePaintLevelKey(realLevel);
  m_LevelCache.LoadLevel(this, realLevel, key, std::move(callback), [this, key](const std::string& why, bool waited) {
    ++m_LoadFailures;
    common::MyLog::Warn("InternalLoadLevel Res  Failed!");
    engine::Log::Error("housepaint: " + key + ": " + why);
    // A start waiting for this level stays without one: say so and give
    // the buttons back.
    if (waited) {
      common::GameData::HideLoading();
      common::ToastMgr::TipOn(*runtime(), "关卡加载失败");
    }
  });
}

void HousePaintGame::CheckGameStart() {
  if (m_tSky) {
    tween::Kill(m_tSky);
    m_tSky->SetLocalRotation(engine::Quat{1, 0, 0, 0});
  }
  if (m_HpInfoLayer) m_HpInfoLayer->Init(m_CurLevel);
  common::GameData::HideLoading();
  const int serial = m_StartSerial;
  common::MyBehaviourExt::DelayRun(this, 0, [this, serial] {
    if (serial != m_StartSerial) return;
    common::MyLog::Info("准备初始化数据!");
    engine::GameObject* level = m_ObjLevel.get();
    m_Stage = level ? level->GetComponent<HpStage>() : nullptr;
    if (!m_Stage) {
      engine::Log::Error("housepaint: hpLevels/level_" + std::to_string(CalculateRealLevel(m_CurLevel)) +
                         ": the template has no stage");
      common::ToastMgr::TipOn(*runtime(), "关卡数据有误");
      return;
    }
    if (m_Stage->m_Broken) {
      common::ToastMgr::TipOn(*runtime(), "关卡数据有误");
      return;
    }
    m_Stage->StartGame();
  });
}

void HousePaintGame::AsyncRotateCamera(std::function<void()> callback) {
  engine::GameObject* level = m_ObjLevel.get();
  if (!level) return;
  engine::Ref<HousePaintGame> self(this);
  tween::LocalRotate(level->transform(), Vec3{0, 90, 0}, 1.0f)
      .SetRelative()
      .OnComplete([self, callback] {
        HousePaintGame* g = self.get();
        if (!g) return;
        ++g->CameraRotateCount;
        if (callback) callback();
      })
      .SetLink(level);
}

void HousePaintGame::PlayWinPs() {
  if (m_HpSoundMgr) m_HpSoundMgr->FireworksSound();
  if (m_WinPs) {
    m_WinPs->gameObject()->SetActive(true);
    m_WinPs->Play();
  }
}

void HousePaintGame::PlayCameraEndAnim() {
  PlayWinPs();
  Animing = true;
  if (engine::GameObject* level = m_ObjLevel.get())
    tween::LocalRotate(level->transform(), Vec3{0, 360, 0}, 8.0f)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1)
        .SetLink(level);
  if (m_tSky)
    tween::LocalRotate(*m_tSky, Vec3{0, 360, 0}, 8.0f)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1)
        .SetLink(m_tSky->gameObject());
  if (m_GameCamera) {
    engine::Transform& cam = m_GameCamera->transform();
    tween::LocalRotate(cam, Vec3{20, 0, 0}, 1.0f).SetLink(m_GameCamera->gameObject());
    tween::LocalMove(cam, Vec3{0, 10.39f, -20.86f}, 1.0f).SetLink(m_GameCamera->gameObject());
  }
  engine::Ref<HousePaintGame> self(this);
  m_EndShow = StartRoutine([](engine::Ref<HousePaintGame> me) -> engine::Routine {
    co_await engine::Seconds{2.0f};
    HousePaintGame* g = me.get();
    if (!g) co_return;
    g->m_EndShow = 0;
    g->Animing = false;
    g->ShowWinLayer();
  }(self));
}

void HousePaintGame::ShowWinLayer() {
  const std::string key = m_HousePaintRes ? m_HousePaintRes->pf_HpWin : common::HpKit::pf_Win;
  engine::GameObject* layer = engine::InstantiateByKey(*runtime(), key, &transform());
  if (!layer) engine::Log::Error("housepaint: the win layer " + key + " could not be opened");
  m_ObjWinLayer.reset(layer);
}

void HousePaintGame::PlayPs(engine::Transform* node, MoveDir moveDir, int count) {
  if (count < 0 || !m_Stage || !m_Pool || !node) return;
  HpRole* role = m_Stage->Player();
  if (!role) return;
  const int wall = m_Stage->WallIdx();
  const engine::Color colour =
      m_ParticeColors[static_cast<size_t>(std::min<int>(m_SkinIdx, static_cast<int>(m_ParticeColors.size()) - 1))];
  for (int i = 0; i <= count; ++i) {
    int r = role->m_RowIdx, c = role->m_ColIdx;
    Step(moveDir, i, r, c);
    engine::Transform* cell = m_Stage->GetRoadTransform(wall, r, c);
    if (!cell || !cell->parent()) continue;
    engine::GameObject* obj = m_Pool->Get(cell->parent());
    if (!obj) continue;
    obj->transform().SetLocalPosition(cell->localPosition() + Vec3{0, 0.3f, -0.3f});
    engine::Ref<engine::GameObject> ref(obj);
    engine::Ref<HpParticalPool> pool(m_Pool);
    common::MyBehaviourExt::DelayRun(this, i * 0.1f, [ref, pool, colour, this] {
      engine::GameObject* o = ref.get();
      if (!o) return;
      if (auto* ps = o->GetComponent<engine::ParticleSystem>()) {
        ps->startColor = colour;
        ps->Play();
      }
      common::MyBehaviourExt::DelayRun(this, 0.4f, [ref, pool] {
        if (HpParticalPool* p = pool.get())
          if (engine::GameObject* o2 = ref.get()) p->Release(o2);
      });
    });
  }
}

void HousePaintGame::CheckWin() {
  if (m_Stage) m_Stage->Check();
}

// ---- the trail pool ----

int HpParticalPool::SizeInPool() {
  m_Objs.remove_if([](const engine::Ref<engine::GameObject>& r) { return !r; });
  return static_cast<int>(m_Objs.size());
}

engine::GameObject* HpParticalPool::Get(engine::Transform* parent) {
  SizeInPool();  // forget objects destroyed with an old level
  if (m_Objs.empty()) {
    ++m_AllCount;
    return engine::InstantiateByKey(*runtime(), pf_Lizi, parent);
  }
  engine::GameObject* obj = m_Objs.front().get();
  m_Objs.pop_front();
  obj->transform().SetParent(parent, false);
  obj->transform().SetLocalPosition({0, 0, 0});
  obj->transform().SetLocalRotation(engine::Quat{1, 0, 0, 0});
  obj->transform().SetLocalScale({1, 1, 1});
  obj->SetActive(true);
  return obj;
}

void HpParticalPool::Release(engine::GameObject* obj) {
  if (!obj) return;
  if (SizeInPool() >= m_PoolSize) {
    runtime()->Destroy(obj);
    return;
  }
  obj->transform().SetParent(&transform(), false);
  obj->SetActive(false);
  m_Objs.emplace_back(obj);
}

// ---- the light strip ----

void HpLight::Start() {
  if (auto* mr = GetComponent<engine::MeshRenderer>()) {
    auto mats = mr->materials();
    m_Material = mats.size() > 1 ? mats[1] : (mats.empty() ? nullptr : mats[0]);
  }
}

void HpLight::Update() {
  if (m_Material) m_Material->textureOffset = {static_cast<float>(runtime()->time.time), 0};
}

// ---- stored progress ----

void HousePaintPsData::ClearData() { common::MyDataUtils::DeleteKey(Pref_VirtualLevel); }

// ---- sounds ----

void HpSoundMgr::Start() { m_Bank.StartMusic(m_MusicPlayer, m_Music); }

void HpSoundMgr::PlaySound(const std::string& clip, float volumn) {
  if (m_Bank.PlayOnce(m_SoundPlayer, clip, volumn)) ++m_Played;
}

void HpSoundMgr::UpdateMusicState() { common::SoundBank::UpdateMusic(m_MusicPlayer); }

// ---- swipe reader ----

static HousePaintGame* G() { return HousePaintGame::instance; }

void HpGameInput::OnPointerDown(const engine::PointerEvent&) {
  ValidDrag = true;
  m_AccDelta = {0, 0};
}

void HpGameInput::OnPointerUp(const engine::PointerEvent&) { m_AccDelta = {0, 0}; }

void HpGameInput::OnDrag(const engine::PointerEvent& e) { Feed(e.delta); }

void HpGameInput::Clear() {
  m_Queue.clear();
  m_AccDelta = {0, 0};
  ValidDrag = false;
}

bool HpGameInput::Hint() {
  HousePaintGame* g = HousePaintGame::instance;
  if (!g) return false;
  g->AskHint();
  return true;
}

bool HpGameInput::TakesMoves() const {
  HousePaintGame* g = G();
  return g && !g->HasWin && g->GameStarted;
}

void HpGameInput::Push(MoveDir d) {
  m_Queue.push_back(d);
  m_AccDelta = {0, 0};
  m_LastAcceptTime = static_cast<float>(runtime()->time.time);
}

bool HpGameInput::OfferSwipe(MoveDir d) {
  if (!TakesMoves() || !CanAccept()) return false;
  Push(d);
  return true;
}

void HpGameInput::Feed(engine::Vec2 delta) {
  if (!TakesMoves() || !ValidDrag) return;
  m_AccDelta += delta;
  MoveDir dir = common::DragDirection(m_AccDelta);
  // The drag keeps accumulating through a slide.
  if (dir != MoveDir::Unknow && CanAccept()) Push(dir);
}

bool HpGameInput::CanAccept() const {
  HousePaintGame* g = G();
  if (!common::AcceptIntervalPassed(static_cast<float>(runtime()->time.time), m_LastAcceptTime)) return false;
  if (!m_Queue.empty()) return false;
  return !(g && (g->Moving || g->Animing));
}

void HpGameInput::Update() {
  HousePaintGame* g = G();
  if (!g || g->HasWin || g->Moving || g->Animing || m_Queue.empty()) return;
  HpStage* stage = g->Stage();
  // Only a live stage whose role has appeared takes swipes.
  if (!stage || !g->GameStarted) {
    m_Queue.clear();
    return;
  }
  MoveDir dir = m_Queue.front();
  m_Queue.pop_front();
  ++m_Accepted;
  switch (dir) {
    case MoveDir::Left: stage->ToLeft(); break;
    case MoveDir::Right: stage->ToRight(); break;
    case MoveDir::Up: stage->ToUp(); break;
    case MoveDir::Down: stage->ToDown(); break;
    default: break;
  }
  stage->Check();
}

// ---- info layer ----

void HpInfoLayer::Start() {
  const bool dev = common::GameData::DevMode();
  if (m_ObjBtnPre) m_ObjBtnPre->SetActive(dev);
  if (m_ObjBtnNext) m_ObjBtnNext->SetActive(dev);
  if (!m_GameInput) m_GameInput = runtime()->FindFirst<HpGameInput>();
}

void HpInfoLayer::Init(int vLevel) {
  if (m_ImgBtnSkip) {
    tween::Kill(m_ImgBtnSkip, false);
    m_ImgBtnSkip->gameObject()->SetActive(false);
  }
  if (m_LbLevel) m_LbLevel->text = "第" + std::to_string(vLevel) + "关";
}

void HpInfoLayer::ShowSkipBtn() {
  if (!m_ImgBtnSkip || m_ImgBtnSkip->gameObject()->activeSelf()) return;
  m_ImgBtnSkip->gameObject()->SetActive(true);
  engine::UiImage* img = m_ImgBtnSkip;
  img->color = {1, 1, 1, 0};
  tween::ToAlpha([img] { return img->color; }, [img](engine::Color c) { img->color = c; }, 1, 0.5f)
      .SetTarget(img)
      .SetLink(img);
}

void HpInfoLayer::Btn_Home() {
  if (auto* s = HousePaintGame::SoundMgr()) s->BtnSound();
  common::SceneNavi::NaviHome();
}

void HpInfoLayer::Btn_Hint() {
  if (auto* s = HousePaintGame::SoundMgr()) s->BtnSound();
  if (HousePaintGame* g = HousePaintGame::instance) g->AskHint();
}

void HpInfoLayer::Btn_Pre() {
  HousePaintGame* g = G();
  // A free way past levels: for developers only.
  if (!g || !common::GameData::DevMode()) return;
  g->StartLevel(g->m_CurLevel >= 2 ? g->m_CurLevel - 1 : kMaxLevel, -1);
}

void HpInfoLayer::Btn_Next() {
  HousePaintGame* g = G();
  if (!g || !common::GameData::DevMode()) return;
  g->StartLevel(g->m_CurLevel + 1, -1);
}

void HpInfoLayer::Btn_Skip() {
  if (auto* s = HousePaintGame::SoundMgr()) s->BtnSound();
  HousePaintGame* g = G();
  if (!g || g->HasWin || g->Moving) return;
  const std::string key = HousePaintGame::Res() ? HousePaintGame::Res()->pf_HpSkipDialog : common::HpKit::pf_SkipDialog;
  common::level_kit::ShowDialog(key.c_str());
}

void HpInfoLayer::Btn_Pause() {
  if (auto* s = HousePaintGame::SoundMgr()) s->BtnSound();
  HousePaintGame* g = G();
  if (!g || g->HasWin || g->Moving) return;
  const std::string key =
      HousePaintGame::Res() ? HousePaintGame::Res()->pf_HpPauseDialog : common::HpKit::pf_PauseDialog;
  common::level_kit::ShowDialog(key.c_str());
}

void HpInfoLayer::Btn_Reset() {
  if (auto* s = HousePaintGame::SoundMgr()) s->BtnSound();
  HousePaintGame* g = G();
  if (!g || g->HasWin || !g->GameStarted) return;
  common::MyAndroid::Report("refresh_game");
  if (auto* gd = common::GameData::instance) gd->ShowRefreshAd();
  g->StartLevel(g->m_CurLevel, g->m_SkinIdx);
}

// ---- registration ----

ENGINE_REGISTER(HousePaintGame, "housepaint::HousePaintGame") {
  t.Field("HasWin", &HousePaintGame::HasWin)
      .Field("m_LastHint", &HousePaintGame::m_LastHint)
      .Field("m_HintsShown", &HousePaintGame::m_HintsShown)
      .Field("Moving", &HousePaintGame::Moving)
      .Field("Animing", &HousePaintGame::Animing)
      .Field("GameStarted", &HousePaintGame::GameStarted)
      .Field("CurLevel", &HousePaintGame::m_CurLevel)
      .Field("m_HpData", &HousePaintGame::m_HpData)
      .Field("m_GameCamera", &HousePaintGame::m_GameCamera)
      .Field("m_GameLight", &HousePaintGame::m_GameLight)
      .Field("m_HousePaintRes", &HousePaintGame::m_HousePaintRes)
      .Field("m_HpSoundMgr", &HousePaintGame::m_HpSoundMgr)
      .Field("m_HpInfoLayer", &HousePaintGame::m_HpInfoLayer)
      .Field("m_tSky", &HousePaintGame::m_tSky)
      .Field("m_FillColors", &HousePaintGame::m_FillColors)
      .Field("m_Pool", &HousePaintGame::m_Pool)
      .Field("m_ParticeColors", &HousePaintGame::m_ParticeColors)
      .Field("m_WinPs", &HousePaintGame::m_WinPs)
      .Field("CameraRotateCount", &HousePaintGame::CameraRotateCount)
      .Field("UserMoveStep", &HousePaintGame::UserMoveStep)
      .Field("m_SkinIdx", &HousePaintGame::m_SkinIdx)
      .Field("m_LoadFailures", &HousePaintGame::m_LoadFailures)
      .Property("m_LoadRequests", [](const HousePaintGame* g) { return g->m_LevelCache.Requests(); })
      .Property("SkinIdx", [](const HousePaintGame* g) { return g->m_SkinIdx; })
      .Property("SkinCount", [](const HousePaintGame* g) { return static_cast<int>(g->m_FillColors.size()); })
      .Property("CachedLevels", [](const HousePaintGame* g) { return g->m_LevelCache.Count(); })
      .Property("m_ObjWinLayer", [](const HousePaintGame* g) { return g->m_ObjWinLayer.get(); })
      .Property("m_ObjLevel", [](const HousePaintGame* g) { return g->m_ObjLevel.get(); });
}

ENGINE_REGISTER_DERIVED(HousePaintPsData, "housepaint::HousePaintPsData", common::VirtualLevelData) {}

ENGINE_REGISTER(HousePaintRes, "housepaint::HousePaintRes") {
  t.Field("pf_HpRole", &HousePaintRes::pf_HpRole)
      .Field("pf_HpWin", &HousePaintRes::pf_HpWin)
      .Field("pf_HpPauseDialog", &HousePaintRes::pf_HpPauseDialog)
      .Field("pf_HpSkipDialog", &HousePaintRes::pf_HpSkipDialog)
      .Field("pf_HpCoin3d", &HousePaintRes::pf_HpCoin3d)
      .Field("pf_HpCoin3dDialog", &HousePaintRes::pf_HpCoin3dDialog);
}

ENGINE_REGISTER(HpSoundMgr, "housepaint::HpSoundMgr") {
  t.Field("m_MusicPlayer", &HpSoundMgr::m_MusicPlayer)
      .Field("m_SoundPlayer", &HpSoundMgr::m_SoundPlayer)
      .Field("m_Music", &HpSoundMgr::m_Music)
      .Field("m_FxBtn", &HpSoundMgr::m_FxBtn)
      .Field("m_GetCoin", &HpSoundMgr::m_GetCoin)
      .Field("m_Win", &HpSoundMgr::m_Win)
      .Field("m_HpCollisionWall", &HpSoundMgr::m_HpCollisionWall)
      .Field("m_HpChangeWall", &HpSoundMgr::m_HpChangeWall)
      .Field("m_Played", &HpSoundMgr::m_Played);
}

ENGINE_REGISTER(HpInfoLayer, "housepaint::HpInfoLayer") {
  t.Field("m_LbLevel", &HpInfoLayer::m_LbLevel)
      .Field("m_ImgBtnSkip", &HpInfoLayer::m_ImgBtnSkip)
      .Field("m_ObjBtnPre", &HpInfoLayer::m_ObjBtnPre)
      .Field("m_ObjBtnNext", &HpInfoLayer::m_ObjBtnNext)
      .Field("m_GameInput", &HpInfoLayer::m_GameInput)
      .Handler("Btn_Home", &HpInfoLayer::Btn_Home)
      .Handler("Btn_Hint", &HpInfoLayer::Btn_Hint)
      .Handler("Btn_Pre", &HpInfoLayer::Btn_Pre)
      .Handler("Btn_Next", &HpInfoLayer::Btn_Next)
      .Handler("Btn_Skip", &HpInfoLayer::Btn_Skip)
      .Handler("Btn_Pause", &HpInfoLayer::Btn_Pause)
      .Handler("Btn_Reset", &HpInfoLayer::Btn_Reset);
}

ENGINE_REGISTER(HpParticalPool, "housepaint::HpParticalPool") {
  t.Field("pf_Lizi", &HpParticalPool::pf_Lizi)
      .Field("m_PoolSize", &HpParticalPool::m_PoolSize)
      .Field("m_AllCount", &HpParticalPool::m_AllCount)
      .Property("SizeInPool", [](const HpParticalPool* p) {
        int n = 0;
        for (const auto& r : p->m_Objs) n += r ? 1 : 0;
        return n;
      });
}

ENGINE_REGISTER(HpLight, "housepaint::HpLight") {}

ENGINE_REGISTER(HpGameInput, "housepaint::HpGameInput") {
  t.Field("ValidDrag", &HpGameInput::ValidDrag)
      .Field("m_AccDelta", &HpGameInput::m_AccDelta)
      .Field("m_LastAcceptTime", &HpGameInput::m_LastAcceptTime)
      .Field("m_Accepted", &HpGameInput::m_Accepted)
      .Property("QueueLength", [](const HpGameInput* i) { return static_cast<int>(i->m_Queue.size()); });
}

ENGINE_REGISTER(HpStage, "housepaint::HpStage") {
  t.Field("m_TxtLevel", &HpStage::m_TxtLevel)
      .Field("m_WallCount", &HpStage::m_WallCount)
      .Field("m_CurWallIdx", &HpStage::m_CurWallIdx)
      .Field("m_Role", &HpStage::m_Role)
      .Field("m_Broken", &HpStage::m_Broken)
      .Field("m_TurnPending", &HpStage::m_TurnPending)
      .Property("HasCoin", [](const HpStage* s) { return static_cast<bool>(s->m_ObjCoin); })
      .Property("CoinWall", [](const HpStage* s) { return s->m_CoinWall; });
}

ENGINE_REGISTER(HpRole, "housepaint::HpRole") {
  t.Field("m_tModel", &HpRole::m_tModel).Field("m_RowIdx", &HpRole::m_RowIdx).Field("m_ColIdx", &HpRole::m_ColIdx);
}

ENGINE_REGISTER(BulgedComp, "housepaint::BulgedComp") {
  t.Field("m_BulgedType", &BulgedComp::m_BulgedType)
      .Field("m_tModel", &BulgedComp::m_tModel)
      .Field("m_InitScale", &BulgedComp::m_InitScale)
      .Field("m_FinalScale", &BulgedComp::m_FinalScale)
      .Field("m_Scale", &BulgedComp::m_Scale)
      .Field("m_Recoverd", &BulgedComp::m_Recoverd);
}

ENGINE_REGISTER(HpCoin3d, "housepaint::HpCoin3d") {}

ENGINE_REGISTER(HpPiece, "housepaint::HpPiece") {
  t.Field("m_Piece", &HpPiece::m_Piece)
      .Field("m_Cols", &HpPiece::m_Cols)
      .Field("m_Rows", &HpPiece::m_Rows)
      .Field("m_Seed", &HpPiece::m_Seed);
}

}  // namespace housepaint
