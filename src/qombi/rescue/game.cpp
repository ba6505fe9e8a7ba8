#include "qombi/rescue/game.h"

#include <algorithm>
#include <cmath>

#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "common/my_time_utils.h"
#include "common/res_load_path.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/rescue/nav.h"
#include "qombi/rescue/player.h"
#include "qombi/rescue/rope.h"
#include "qombi/rescue/screens.h"

namespace qombi::rescue {

using common::MyLog;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;
namespace tw = engine::tween;

// ---------------- skins ----------------

const std::vector<engine::Color>& LevelSkin::lstMainColor() {
  static const std::vector<engine::Color> c = [] {
    const int rgb[26][3] = {{140, 85, 50}, {154, 105, 38}, {128, 65, 32}, {8, 125, 116},  {111, 63, 41},
                            {145, 85, 39}, {23, 94, 57},   {97, 43, 166}, {86, 48, 171},  {35, 103, 87},
                            {85, 106, 181}, {147, 75, 81}, {36, 51, 43},  {36, 29, 44},   {41, 30, 24},
                            {36, 53, 42},  {61, 47, 34},   {46, 28, 28},  {63, 51, 45},   {38, 58, 38},
                            {12, 28, 82},  {58, 58, 37},   {68, 52, 36},  {22, 74, 99},   {85, 54, 46},
                            {70, 64, 64}};
    std::vector<engine::Color> out;
    for (auto& v : rgb) out.push_back({v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, 1});
    return out;
  }();
  return c;
}

void LevelSkin::ReleaseAsset() {
  texRoombg.reset();
  texTop.reset();
  texWallbg.reset();
  lastUsedTime = 0;
}

// ---------------- stage and room ----------------

ENGINE_REGISTER(Stage, "qombi::Stage") {
  t.Field("m_lstMainColorObj", &Stage::m_lstMainColorObj)
      .Field("m_IgnoreCollisionPair", &Stage::m_IgnoreCollisionPair)
      .Field("m_RealLevel", &Stage::m_RealLevel)
      .Property("SkinIdx", [](const Stage* st) { return st->mLevelSkin.skinIdx; });
}

void Stage::SetSkin(const LevelSkin& skin) {
  mLevelSkin = skin;
  for (GameObject* o : m_lstMainColorObj)
    if (o)
      if (auto* mr = o->GetComponent<engine::MeshRenderer>()) mr->SetColor(skin.mainColor);
}

void Stage::OpenDoor() {
  if (auto* d = gameObject()->GetComponentInChildren<DoorCtrl>()) d->OpenDoor();
}

void Stage::Start() {
  for (const auto& p : m_IgnoreCollisionPair) p.Apply();
  int lv = m_RealLevel;
  common::MyBehaviourExt::DelayRun(this, 0.1f, [lv] {
    if (QOMBIAndroid::IsIgnoreBannerLevel(lv))
      common::MyAndroid::HideBanner();
    else
      common::MyAndroid::ShowBanner();
  });
}

ENGINE_REGISTER(DoorCtrl, "qombi::DoorCtrl") {
  t.Field("mRigidbody", &DoorCtrl::mRigidbody).Field("m_Opened", &DoorCtrl::m_Opened);
}

void DoorCtrl::OpenDoor() {
  MyLog::Info("DoorCtrl::OpenDoor===施加力!");
  m_Opened = true;
  if (!mRigidbody) mRigidbody = GetComponent<engine::Rigidbody>();
  if (mRigidbody) {
    mRigidbody->WakeUp();
    mRigidbody->AddForce({0, 0, -1500}, engine::ForceMode::Force);
  }
}

ENGINE_REGISTER(PsWin1, "qombi::PsWin1") { t.Field("m_psWin1", &PsWin1::m_psWin1); }

ENGINE_REGISTER(RoomObj, "qombi::RoomObj") {
  t.Field("bIgnoreSkin", &RoomObj::bIgnoreSkin)
      .Field("tTop", &RoomObj::tTop)
      .Field("tRoom", &RoomObj::tRoom)
      .Field("tWallBg", &RoomObj::tWallBg)
      .Field("m_objDoorBack", &RoomObj::m_objDoorBack)
      .Field("m_SkinnedSurfaces", &RoomObj::m_SkinnedSurfaces)
      // The door back's colour as 0-255 RGB (empty without a door back).
      .Property("DoorBackColor", [](const RoomObj* r) {
        std::vector<int> rgb;
        auto* mr = r->m_objDoorBack ? r->m_objDoorBack->GetComponent<engine::MeshRenderer>() : nullptr;
        if (mr)
          for (float c : {mr->color().r, mr->color().g, mr->color().b}) rgb.push_back(static_cast<int>(std::lround(c * 255)));
        return rgb;
      });
}

void RoomObj::Start() {
  if (bIgnoreSkin) return;
  Stage* stage = gameObject()->GetComponentInParent<Stage>();
  if (!stage) return;
  const LevelSkin& s = stage->mLevelSkin;
  // A skin texture shows in its own colours (the surface's tint goes white)
  // and repeats once per `tile` units of the surface, `fitHeight` stretching
  // one tile over its whole height (the panelling strip).
  auto put = [this](Transform* t, const std::shared_ptr<engine::Texture>& tex, const char* what, float tile,
                    bool fitHeight) {
    if (!t) return;
    auto* mr = t->gameObject()->GetComponent<engine::MeshRenderer>();
    if (!mr) return;
    if (!tex) {
      MyLog::Info(std::string("room skin: no ") + what + " texture; the room keeps its own");
      return;
    }
    auto m = mr->material();
    m->mainTexture = tex;
    m->color = {1, 1, 1, 1};
    const engine::Vec3 size = t->localScale();
    m->textureScale = {std::max(1.f, std::round(size.x / tile)), fitHeight ? 1.f : std::max(1.f, size.y / tile)};
    ++m_SkinnedSurfaces;
  };
  put(tRoom, s.texRoombg, "room", 9.f, false);
  put(tWallBg, s.texWallbg, "wall_bg", 5.4f, true);
  put(tTop, s.texTop, "top", 9.f, false);
  if (m_objDoorBack)
    if (auto* mr = m_objDoorBack->GetComponent<engine::MeshRenderer>()) mr->SetColor(s.mainColor);
}

void RoomObj::PlayWin1() {
  auto* ps = gameObject()->GetComponentInChildren<PsWin1>(true);
  if (!ps || !ps->m_psWin1) return;
  ps->m_psWin1->gameObject()->SetActive(true);
  ps->m_psWin1->Clear();
  ps->m_psWin1->Play();
}

ENGINE_REGISTER(LRHelpMeV2, "qombi::LRHelpMeV2") {
  t.Field("m_objLeft", &LRHelpMeV2::m_objLeft).Field("m_objRight", &LRHelpMeV2::m_objRight);
}

void LRHelpMeV2::Start() {
  PlayerV2* p = gameObject()->GetComponentInParent<PlayerV2>();
  float x = p ? p->transform().position().x : transform().position().x;
  if (m_objLeft) m_objLeft->SetActive(x > 1);
  if (m_objRight) m_objRight->SetActive(!(x > 1));
}

ENGINE_REGISTER(MoveFixPoint, "qombi::MoveFixPoint") {
  t.Field("tLeft", &MoveFixPoint::tLeft)
      .Field("tRight", &MoveFixPoint::tRight)
      .Field("dir", &MoveFixPoint::dir)
      .Field("speed", &MoveFixPoint::speed);
}

void MoveFixPoint::Update() {
  float x = transform().position().x;
  if (tRight && x >= tRight->position().x)
    dir = -1;
  else if (tLeft && x <= tLeft->position().x)
    dir = 1;
  targetPos.x += speed * runtime()->time.deltaTime * static_cast<float>(dir);
  transform().SetPosition(targetPos);
}

ENGINE_REGISTER(Tutorial, "qombi::Tutorial") {
  t.Field("m_tHand", &Tutorial::m_tHand).Handler("CB_CloseTutorial", &Tutorial::CB_CloseTutorial);
}

void Tutorial::Start() {
  if (m_tHand) StartRoutine(HandLoop());
}

engine::Routine Tutorial::HandLoop() {
  Transform* hand = m_tHand;
  engine::TrailRenderer* trail = hand->gameObject()->GetComponentInChildren<engine::TrailRenderer>(true);
  float x = hand->localPosition().x;
  while (m_tHand) {
    if (trail) trail->gameObject()->SetActive(true);
    Vec3 p = hand->localPosition();
    hand->SetLocalPosition({x - 5, p.y, p.z});
    auto move = tw::LocalMoveX(*hand, x, 1.f);
    while (move.IsActive()) co_await engine::NextFrame{};
    if (trail) {
      trail->Clear();
      trail->gameObject()->SetActive(false);
    }
    co_await engine::Seconds{0.2f};
  }
}

void Tutorial::CB_CloseTutorial() {
  if (m_tHand) m_tHand->gameObject()->SetActive(false);
  m_tHand = nullptr;
}

// ---------------- the touch input ----------------

ENGINE_REGISTER(GameInputV2, "qombi::GameInputV2") {
  t.Field("m_fbTrailRenderer", &GameInputV2::m_fbTrailRenderer)
      .Field("testBallCenter", &GameInputV2::testBallCenter)
      .Field("testBallRadius", &GameInputV2::testBallRadius)
      .Field("m_CutCount", &GameInputV2::m_CutCount);
}

void GameInputV2::Start() {
  iRopeItemColliderMask = PhySetting::GetMask(LayerNames::RopeItemCollider);
  if (QOMBIApp::instance) m_mainCamera = QOMBIApp::instance->m_MainCamera;
  if (!m_mainCamera) m_mainCamera = engine::Camera::main();
  if (m_fbTrailRenderer) m_fbTrailRenderer->gameObject()->SetActive(false);
}

void GameInputV2::OnDestroy() {}

void GameInputV2::OnTouchBegin(engine::Vec2) {
  if (m_fbTrailRenderer) m_fbTrailRenderer->Clear();
}

void GameInputV2::OnTouchMove(engine::Vec2 p, engine::Vec2 d) {
  if (!m_mainCamera) m_mainCamera = engine::Camera::main();
  if (!m_mainCamera) return;
  if (m_fbTrailRenderer) {
    GameObject* to = m_fbTrailRenderer->gameObject();
    if (!to->activeSelf()) to->SetActive(true);
    if (!m_fbTrailRenderer->enabled()) m_fbTrailRenderer->SetEnabled(true);
    to->transform().SetPosition(m_mainCamera->ScreenToWorldPoint({p.x, p.y, 10}));
  }
  CutAlong(p, d);
}

bool CutRopeAlong(engine::Camera* cam, engine::Vec2 p, engine::Vec2 d, unsigned mask, Vec3& center, float& radius) {
  if (!cam) return false;
  float depth = -cam->transform().position().z;
  Vec3 a = cam->ScreenToWorldPoint({p.x - d.x, p.y - d.y, depth});
  Vec3 b = cam->ScreenToWorldPoint({p.x, p.y, depth});
  center = (a + b) * 0.5f;
  radius = glm::length(b - a) * 0.5f;
  auto hits = engine::Physics::OverlapSphere(center, radius, mask);
  if (hits.empty()) return false;
  MyLog::Info("准备进行切割...........");
  GameObject* detector = hits.front()->gameObject();
  Rope* rope = detector->GetComponentInParent<Rope>();
  Transform* node = detector->transform().parent();
  if (!rope || !node) return false;
  rope->SliceRope(node);
  return true;
}

bool GameInputV2::CutAlong(engine::Vec2 p, engine::Vec2 d) {
  if (!m_mainCamera) m_mainCamera = engine::Camera::main();
  if (!CutRopeAlong(m_mainCamera, p, d, iRopeItemColliderMask, testBallCenter, testBallRadius)) return false;
  ++m_CutCount;
  return true;
}

void GameInputV2::OnTouchEnd(engine::Vec2) {
  if (!m_fbTrailRenderer) return;
  m_fbTrailRenderer->Clear();
  m_fbTrailRenderer->SetEnabled(false);
  m_fbTrailRenderer->gameObject()->SetActive(false);
}

void GameInputV2::OnPointerDown(const engine::PointerEvent& e) { OnTouchBegin(e.position); }
void GameInputV2::OnDrag(const engine::PointerEvent& e) { OnTouchMove(e.position, e.delta); }
void GameInputV2::OnPointerUp(const engine::PointerEvent& e) { OnTouchEnd(e.position); }

// ---------------- the level check ----------------

std::string CheckLevel(GameObject* root) {
  if (!root) return "no level object";
  Stage* stage = root->GetComponent<Stage>();
  if (!stage) return "no Stage at the root";
  auto heroes = root->GetComponentsInChildren<PlayerV2>(true);
  if (heroes.size() != 1) return "not exactly one PlayerV2 (" + std::to_string(heroes.size()) + ")";
  if (!root->GetComponentInChildren<DoorCtrl>(true)) return "no DoorCtrl";
  bool target = false;
  for (MyGround* g : root->GetComponentsInChildren<MyGround>(true)) {
    if (g->m_ToPlayer == MyGround::ToPlayer::Target) target = true;
    if (g->m_ToPlayer != MyGround::ToPlayer::Default && !g->m_tTarget)
      return engine::PathOf(g->gameObject()) + ": a DirPoint/Target ground without m_tTarget";
  }
  if (!target) return "no Target ground";
  for (Rope* r : root->GetComponentsInChildren<Rope>(true)) {
    std::string where = engine::PathOf(r->gameObject());
    if (!r->m_fixTransform || !r->m_fixTransform->gameObject()->GetComponent<engine::Rigidbody>())
      return where + ": a rope without anchor body";
    if (!r->m_targetTransform || !r->m_targetTransform->gameObject()->GetComponent<engine::Rigidbody>())
      return where + ": a rope without target body";
    Transform* parent = r->m_targetTransform->parent();
    bool hasConnector = false;
    switch (r->m_linkedType) {
      case Rope::LinkedType::Player:
        hasConnector = parent && parent->gameObject()->GetComponentInChildren<PlayerRopeConnector>(true);
        break;
      case Rope::LinkedType::Saw:
        hasConnector = r->m_targetTransform->gameObject()->GetComponentInParent<RopeConnector>();
        break;
      case Rope::LinkedType::Monkey:
        hasConnector = r->connector != nullptr;
        break;
      default:
        hasConnector = parent && parent->gameObject()->GetComponentInChildren<RopeConnector>(true);
    }
    if (!hasConnector) return where + ": a rope without connector";
    if (r->m_linkedType == Rope::LinkedType::Player &&
        glm::length(r->m_fixTransform->position() - r->m_targetTransform->position()) < 0.5f)
      return where + ": a hero rope shorter than 0.5";
  }
  return "";
}

std::string CheckLevelText(engine::Runtime& rt, std::string_view text, const std::string& file) {
  std::string err;
  auto t = engine::Template::Parse(text, file, &err);
  if (!t) return err.empty() ? "not a level document" : err;
  std::vector<std::string> errors;
  rt.buildDepth++;
  GameObject* obj = t->Instantiate(rt, nullptr, &errors);
  rt.buildDepth--;
  if (!obj) return errors.empty() ? std::string("does not instantiate") : errors.front();
  std::string bad = CheckLevel(obj);
  rt.DestroyImmediate(obj);
  return bad;
}

// ---------------- the controller ----------------

GameV2* GameV2::instance = nullptr;

ENGINE_REGISTER(GameV2, "qombi::GameV2") {
  t.Field("m_InfoLayer", &GameV2::m_InfoLayer)
      .Field("m_psWinEffect", &GameV2::m_psWinEffect)
      .Field("m_tTextNice", &GameV2::m_tTextNice)
      .Field("AutoStart", &GameV2::AutoStart)
      .Field("m_LoadedLevel", &GameV2::m_LoadedLevel)
      .Property("LevelCacheCount", [](const GameV2* g) { return g->m_LevelCache.Count(); })
      .Property("SkinCacheCount", [](const GameV2* g) { return g->m_SkinCache.Count(); });
}

void GameV2::OnCreate() { instance = this; }

void GameV2::Start() {
  PhySetting::ResetLayers([] { QuickCollision::instance().RegistGame1(); });
  // Chains of a dozen light links stretch and spring back at the engine's
  // default of 10 solver iterations; 60 keep a cut rope's swing true.
  if (auto* ps = engine::PhysicsSystem::Of(runtime())) ps->SetSolverIterations(kSolverIterations);
  if (m_psWinEffect) m_psWinEffect->SetActive(false);
  if (m_tTextNice) m_tTextNice->gameObject()->SetActive(false);
}

void GameV2::OnDestroy() {
  m_LevelCache.CleanUp();
  m_SkinCache.CleanUp();
  if (instance == this) instance = nullptr;
}

engine::Routine GameV2::LoadRoutine(int key, std::vector<std::string> keys, bool skin,
                                    std::function<void(engine::AssetHandle&)> callback, Failed failed) {
  engine::Assets* assets = engine::Assets::Current();
  if (!assets) {
    if (failed) failed("no asset system");
    co_return;
  }
  engine::AssetHandle h = keys.size() == 1 ? assets->Load(keys[0]) : assets->LoadList(keys);
  co_await h;
  if (h.Status() != engine::AssetStatus::Succeeded) {
    MyLog::Warn(skin ? "LoadSkinTexture2D Res  Failed!" : "LoadQOMBILevel Res  Failed!");
    std::string why = keys[0] + ": " + h.Error();
    h.Release();
    if (failed) failed(why);
    co_return;
  }
  if (skin) {
    m_SkinCache.Add(key, h);
    if (auto* it = m_SkinCache.Get(key)) {
      it->UpdateUsedTime();
      if (callback) callback(it->m_Handle);
    }
  } else {
    m_LevelCache.Add(key, h);
    if (auto* it = m_LevelCache.Get(key)) {
      it->UpdateUsedTime();
      if (callback) callback(it->m_Handle);
    }
  }
}

void GameV2::LoadLevel(int realLevel, std::function<void(engine::AssetHandle&)> callback, Failed failed) {
  if (auto* it = m_LevelCache.Get(realLevel)) {
    MyLog::Info("使用缓存的 level");
    it->UpdateUsedTime();
    if (callback) callback(it->m_Handle);
    return;
  }
  StartRoutine(LoadRoutine(realLevel, {common::ResLoadPath::QOMBILevelKey(realLevel)}, false, std::move(callback),
                           std::move(failed)));
}

void GameV2::LoadSkin(int skinIdx, std::function<void(engine::AssetHandle&)> callback, Failed failed) {
  auto keys = common::ResLoadPath::QOMBISkinKeys(skinIdx);
  engine::Assets* assets = engine::Assets::Current();
  if (assets && !assets->catalog().Find(keys[0])) {
    // The content has no room skins: the rooms keep their own look.
    static bool told = false;
    if (!told) MyLog::Warn("room skins are not in the content; rooms keep their own textures");
    told = true;
    if (failed) failed("no room skins in the content");
    return;
  }
  if (auto* it = m_SkinCache.Get(skinIdx)) {
    MyLog::Info("使用缓存的 skin");
    it->UpdateUsedTime();
    if (callback) callback(it->m_Handle);
    return;
  }
  StartRoutine(LoadRoutine(skinIdx, keys, true, std::move(callback), std::move(failed)));
}

void GameV2::CacheLevel(int realLevel, int skinIdx) {
  LoadSkin(skinIdx, nullptr, nullptr);
  LoadLevel(realLevel, nullptr, nullptr);
}

namespace {
std::shared_ptr<engine::Texture> TextureNamed(engine::AssetHandle& h, const std::string& name) {
  const auto& keys = h.Keys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& k = keys[i];
    size_t slash = k.find_last_of('/');
    std::string file = slash == std::string::npos ? k : k.substr(slash + 1);
    if (file.rfind(name + ".", 0) == 0)
      if (auto t = h.Get<engine::Texture>(i)) return t;
  }
  return nullptr;
}
}  // namespace

void GameV2::LoadGame(int virtualLevel, bool autoStart, Done callback, Failed failed) {
  m_StartLoadTime = common::MyTimeUtils::Now();
  AutoStart = autoStart;
  if (QOMBIData* d = QOMBIApp::Data()) d->QOMBIVirtualLevel = virtualLevel;
  int skinIdx = QOMBIData::CalSkinIndex(virtualLevel);
  int realLevel = QOMBIData::CalQOMBIRealLevel(virtualLevel, 11);
  if (GameObject* old = mObjLevel.get()) runtime()->DestroyImmediate(old);
  // A fresh physics world for every level: nothing of the last one (contact
  // state, sleeping islands, solver warm starts) changes how this one plays.
  if (auto* ps = engine::PhysicsSystem::Of(runtime())) ps->SceneUnloading("qombi level");
  mObjLevel.reset();
  mStage.reset();
  player.reset();
  m_TmpLevelSkin.reset();
  m_TmpLevelPrefab.reset();
  m_SkinReady = false;
  m_LoadingRealLevel = realLevel;
  int serial = ++m_LoadSerial;
  // A missing skin leaves the room's own textures: the level still plays.
  LoadSkin(
      skinIdx,
      [this, serial, skinIdx, realLevel, callback, failed](engine::AssetHandle& h) {
        if (serial != m_LoadSerial) return;
        auto s = std::make_unique<LevelSkin>();
        s->skinIdx = skinIdx;
        s->texRoombg = TextureNamed(h, "room");
        s->texWallbg = TextureNamed(h, "wall_bg");
        s->texTop = TextureNamed(h, "top");
        s->mainColor = LevelSkin::lstMainColor()[static_cast<size_t>(skinIdx % 26)];
        m_TmpLevelSkin = std::move(s);
        m_SkinReady = true;
        TryInstantiate(serial, realLevel, callback, failed);
      },
      [this, serial, skinIdx, realLevel, callback, failed](const std::string& why) {
        if (serial != m_LoadSerial) return;
        MyLog::Info("room skin " + std::to_string(skinIdx) + " not loaded (" + why + "); the room keeps its own");
        auto s = std::make_unique<LevelSkin>();
        s->skinIdx = skinIdx;
        s->mainColor = LevelSkin::lstMainColor()[static_cast<size_t>(skinIdx % 26)];
        m_TmpLevelSkin = std::move(s);
        m_SkinReady = true;
        TryInstantiate(serial, realLevel, callback, failed);
      });
  LoadLevel(
      realLevel,
      [this, serial, realLevel, callback, failed](engine::AssetHandle& h) {
        if (serial != m_LoadSerial) return;
        m_TmpLevelPrefab = h.Get<engine::Template>();
        if (!m_TmpLevelPrefab) {
          if (failed) failed(h.Keys().empty() ? "not a template" : h.Keys()[0] + ": not a template");
          return;
        }
        TryInstantiate(serial, realLevel, callback, failed);
      },
      [this, serial, failed](const std::string& why) {
        if (serial != m_LoadSerial) return;
        if (failed) failed(why);
      });
}

void GameV2::TryInstantiate(int serial, int realLevel, Done callback, Failed failed) {
  if (serial != m_LoadSerial || !m_SkinReady || !m_TmpLevelPrefab) return;
  std::string key = common::ResLoadPath::QOMBILevelKey(realLevel);
  std::vector<std::string> errors;
  // The level is built whole and checked before any of its components runs.
  engine::Runtime& rt = *runtime();
  rt.buildDepth++;
  GameObject* obj = m_TmpLevelPrefab->Instantiate(rt, &transform(), &errors);
  rt.buildDepth--;
  if (!obj) {
    if (failed) failed(key + ": " + (errors.empty() ? std::string("does not instantiate") : errors.front()));
    return;
  }
  std::string bad = CheckLevel(obj);
  if (!bad.empty()) {
    rt.DestroyImmediate(obj);
    if (failed) failed(key + ": " + bad);
    return;
  }
  mObjLevel.reset(obj);
  mStage.reset(obj->GetComponent<Stage>());
  mStage->m_RealLevel = realLevel;
  mStage->m_PlacedTime = rt.time.time;
  mStage->SetSkin(*m_TmpLevelSkin);
  rt.Activate(obj);
  m_LoadedLevel = realLevel;
  if (m_InfoLayer) m_InfoLayer->UpdateLevelTitle();
  if (callback) callback();
  double ms = common::MyTimeUtils::Now() - m_StartLoadTime;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", ms);
  MyLog::Info(std::string("首次启动qombi耗时:") + buf + " ms");
}

void GameV2::PlayWinEffect() {
  if (!m_psWinEffect) return;
  m_psWinEffect->SetActive(true);
  for (auto* ps : m_psWinEffect->GetComponentsInChildren<engine::ParticleSystem>()) {
    ps->Clear();
    ps->Play();
  }
}

void GameV2::ShowInfoLayer() {
  if (m_InfoLayer) m_InfoLayer->gameObject()->SetActive(true);
}
void GameV2::HideInfoLayer() {
  if (m_InfoLayer) m_InfoLayer->gameObject()->SetActive(false);
}

void GameV2::GameWin() {
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayWinSound();
  PlayWinEffect();
  if (mStage)
    if (auto* room = mStage->gameObject()->GetComponentInChildren<RoomObj>()) room->PlayWin1();
  if (m_tTextNice) {
    m_tTextNice->gameObject()->SetActive(true);
    engine::Ref<GameObject> nice(m_tTextNice->gameObject());
    tw::LocalMoveY(*m_tTextNice, 35, 1.f).OnComplete([nice] {
      if (auto* g = nice.get()) g->SetActive(false);
    });
  }
  // A level loaded in the meantime (restart during the door walk) is not
  // the one that was won: its play goes on.
  int serial = m_LoadSerial;
  common::MyBehaviourExt::DelayRun(this, 1.f, [this, serial] {
    if (serial != m_LoadSerial) return;
    if (QOMBINav* nav = QOMBIApp::instance ? QOMBIApp::instance->GetQOMBINav() : nullptr) nav->ShowWin();
    HideInfoLayer();
  });
}

void GameV2::GameFail() {
  if (QOMBINav* nav = QOMBIApp::instance ? QOMBIApp::instance->GetQOMBINav() : nullptr) nav->ShowFail();
  HideInfoLayer();
}

}  // namespace qombi::rescue
