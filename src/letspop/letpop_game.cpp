// The LetsPop controller: level start, board building, camera fitting,
// moves with their slide animation, the coin and the win.
#include "letspop/letpop_game.h"

#include <algorithm>
#include <cmath>

#include "common/game_data.h"
#include "common/my_android.h"
#include "letspop/solver.h"
#include "common/level_ui_kit.h"
#include "common/my_log.h"
#include "common/scene_navi.h"
#include "common/toast_mgr.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/physics/components.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"

namespace letspop {

using engine::Vec3;
namespace tween = engine::tween;

// Runs one level at a time, from choosing a skin to opening the win layer. StartLevel resets the
// state and InitMap loads the grid, slides the board in and drops the ball; GameStarted turns true
// once the ball has landed. Directions then arrive through Dispatch, which updates m_LevelData at
// once and lets the slide animation catch up while Moving is true. A win is therefore known before
// the ball stops, and WinRoutine waits for the slide. The other components reach the controller
// through the static instance, set in OnCreate and null after its destruction.
LetPopGame* LetPopGame::instance = nullptr;

void GoHome() { common::SceneNavi::NaviHome(); }

// These three return null when there is no controller or the pointer was not set, so callers have
// to test the result.
LetPopRes* LetPopGame::Res() { return instance ? instance->m_LetPopRes : nullptr; }
LetPopSoundMgr* LetPopGame::SoundMgr() { return instance ? instance->m_LetPopSoundMgr : nullptr; }
LetPopPsData* LetPopGame::LetPopData() { return instance ? instance->m_LetPopData : nullptr; }

// Null when the index is out of range, which includes index 0 with an empty skin list. The pointer
// goes into m_Skins, so it must not be kept across a change of that vector.
const LetPopSkin* LetPopGame::GetSkin() const {
  if (m_SkinIdx < 0 || m_SkinIdx >= SkinCount()) return nullptr;
  return &m_Skins[m_SkinIdx];
}

Vec3 LetPopGame::CellPosition(int i, int j, float y) { return {0.6f * j - 4.5f, y, -0.6f * i - 0.9f}; }

void LetPopGame::OnCreate() {
  instance = this;
  common::LevelGames::Set(common::LevelGameKey::LetsPop, this);
  // The camera, the light and the canvas are roots of their own in the scene.
  if (!m_Camera) m_Camera = engine::Camera::main();
  // A pointer already set by the scene wins; the search is just the fallback.
  if (!m_Light) m_Light = runtime()->FindFirst<engine::Light>();
  if (!m_GameInput) m_GameInput = runtime()->FindFirst<LetPopGameInput>();
  if (!m_InfoLayer) m_InfoLayer = runtime()->FindFirst<LetPopInfoLayer>();
  // m_Ball is not a registered field, so this lookup is what sets it. Without it Move returns
  // early and the ball cannot be played.
  if (m_tBall) m_Ball = m_tBall->GetComponent<Ball>();
  if (m_Light) {
    m_Light->shadows = engine::Light::Shadows::Soft;
    m_Light->color = {1, 1, 1, 1};
    m_Light->shadowStrength = 0.5f;
    m_Light->shadowBias = 0.05f;
    m_Light->shadowNormalBias = 0.4f;
    m_Light->shadowNearPlane = 0.2f;
    m_Light->transform().SetLocalEulerAngles({50, -140, 0});
  }
  // InitMap replaces this position to fit the board; the 85 degree pitch and the lens values set
  // here stay in use.
  if (m_Camera) {
    m_Camera->transform().SetLocalPosition({0, 8, -6});
    m_Camera->transform().SetLocalEulerAngles({85, 0, 0});
    m_Camera->fieldOfView = 60;
    m_Camera->nearClipPlane = 0.3f;
    m_Camera->farClipPlane = 500;
  }
  // The skins have to be in place before Start, because StartLevel picks an index from them and
  // the roads read their materials through GetSkin.
  if (auto text = engine::Resources::ReadText(m_SkinsFile)) {
    m_Skins = LetPopSkin::Parse(*text, m_SkinsFile);
  } else {
    engine::Log::Error(m_SkinsFile + ": missing, the board keeps its plain colours");
  }
}

void LetPopGame::Start() { StartLevel(m_LetPopData ? m_LetPopData->m_VirtualLevel : 1, -1); }

void LetPopGame::OnDestroy() {
  // Another controller may have taken over the static pointer by now; its registration must not be
  // wiped by this one going away.
  if (instance == this) instance = nullptr;
  common::LevelGames::Clear(common::LevelGameKey::LetsPop, this);
}

void LetPopGame::StartLevel(int vLevel, int skinIdx) {
  m_CurLevel = vLevel;
  if (auto* w = m_ObjWinOrFailLayer.get()) runtime()->Destroy(w);
  m_ObjWinOrFailLayer.reset();
  if (m_WinRoutine) StopRoutine(m_WinRoutine);
  m_WinRoutine = 0;
  // A move or the board's fly-in still running belongs to the level left:
  // its end must not count a move or start the game on this one.
  if (m_tBall) tween::Kill(m_tBall);
  if (m_tBox) tween::Kill(m_tBox);
  UserMoveStep = 0;
  HasWin = Moving = GameStarted = false;
  if (m_GameInput) m_GameInput->m_Queue.clear();
  m_Hint.NewLevel(common::RecordedSwipes("letsPopLevels/manifest.json", kMaxLevel, CalculateRealLevel(vLevel)));
  m_LastHint.clear();

  if (skinIdx < 0) skinIdx = SkinCount() > 0 ? runtime()->random.Range(0, SkinCount()) : 0;
  m_SkinIdx = skinIdx;
  common::MyLog::Info("m_SkinIdx:" + std::to_string(m_SkinIdx));
  if (m_tBall) {
    if (auto* mr = m_tBall->GetComponent<engine::MeshRenderer>(); mr && GetSkin())
      mr->SetSharedMaterial(GetSkin()->filledMat);
  }
  if (m_Ball) m_Ball->HideTail();
  if (m_InfoLayer) m_InfoLayer->Init(m_CurLevel);

  RealLevel = CalculateRealLevel(vLevel);
  InitMap(RealLevel, [this] {
    if (m_Ball) m_Ball->ShowTail();
    GameStarted = true;
    auto* gd = common::GameData::instance;
    if (gd && gd->WillShowSingleDialogAd)
      gd->WillShowSingleDialogAd = false;
    else
      common::MyAndroid::ShowBanner();
  });
}

void LetPopGame::setMapSize(int x, int y) {
  // The extents can only grow, so InitMap zeroes them first. Otherwise a board 8 wide after one 12
  // wide would still be framed as 12.
  mapX = std::max(mapX, x);
  mapY = std::max(mapY, y);
}

bool LetPopGame::LoadAlbumData(const std::string& json, const std::string& file) {
  // Parsing goes into a local grid, so a bad file leaves m_LevelData as it was.
  Grid g;
  std::string err;
  if (!letspop::LoadAlbumData(json, g, err)) {
    engine::Log::Error(file + ": " + err);
    return false;
  }
  m_LevelData = g;
  setMapSize(g.mapX, g.mapY);
  return true;
}

bool LetPopGame::InitMap(int realLevel, std::function<void()> callback) {
  mapX = mapY = 0;
  // The list holds plain pointers to roads that are destroyed just below, so it is emptied
  // together with them.
  m_EmptyLst.clear();
  if (m_tGameBoxLayer) {
    // The loop walks a copy of the child list, so destroying pieces cannot disturb the iteration.
    std::vector<engine::Transform*> pieces = m_tGameBoxLayer->transform().children();
    for (engine::Transform* ch : pieces) runtime()->Destroy(ch->gameObject());
  }
  if (auto* coin = m_ObjCoin.get()) runtime()->Destroy(coin);
  if (m_tBall) m_tBall->SetActive(false);

  // File numbers start at 0: real level 1 reads level_0.
  const std::string file = "letsPopLevels/level_" + std::to_string(realLevel - 1);
  auto text = engine::Resources::ReadText(file);
  if (!text) {
    engine::Log::Error(file + ": missing level file");
    return false;
  }
  if (!LoadAlbumData(*text, file)) return false;
  if (!BallStart(m_LevelData).valid()) {
    engine::Log::Error(file + ": no start cell (id 1)");
    return false;
  }
  if (!m_tBox || !m_tBall) return false;

  // The box has to stand at x = 10 before BuildBoard and PlaceCoin run. They place pieces by world
  // position with the same offset, or convert positions into the box's space.
  m_tBox->transform().SetPosition({10, 0, 0});
  engine::GameObject* ball = m_tBall;
  tween::Move(m_tBox->transform(), {0, 0, 0}, 1.0f)
      .SetEase(engine::Ease::OutSine)
      .OnComplete([this, ball, callback] {
        if (!m_tBall) return;
        // BuildBoard left the ball hidden at height 3. It is shown when the board has arrived and
        // falls to 0.25, the height the slides keep.
        ball->SetActive(true);
        tween::MoveY(ball->transform(), 0.25f, 0.4f).SetEase(engine::Ease::InSine).OnComplete([this, ball, callback] {
          if (callback) callback();
          Squash(ball);
        });
      });

  if (m_Camera) {
    // x is the middle of display columns 1 to mapX: for mapX = 6 they lie at -3.9 and -0.9, and
    // the formula gives (3 - 7) * 0.6 = -2.4. Boards wider than 6 raise the camera by 0.9 per
    // column, so mapX = 10 gives a height of 12.3.
    float x = (mapX * 0.5f - 7) * 0.6f;
    float y = 8.7f + 0.9f * std::max(0, mapX - 6);
    float z = -2 - (mapY - 1) * 0.3f;
    m_Camera->transform().SetPosition({x, y, z});
  }
  BuildBoard();
  PlaceCoin();
  return true;
}

// The last step returns to the uniform 0.55 that is the ball's resting size; DoMove ends on the
// same value.
void LetPopGame::Squash(engine::GameObject* ball) {
  auto& t = ball->transform();
  tween::NewSequence()
      .Append(tween::Scale(t, Vec3{0.5f, 0.6f, 0.8f}, 0.03f))
      .Append(tween::Scale(t, Vec3{0.7f, 0.6f, 0.5f}, 0.03f))
      .Append(tween::Scale(t, Vec3{0.55f, 0.55f, 0.55f}, 0.05f))
      .SetLink(ball);
}

void LetPopGame::BuildBoard() {
  engine::Runtime& rt = *runtime();
  const Pos start = BallStart(m_LevelData);
  const std::string roadKey = m_LetPopRes ? m_LetPopRes->pf_LetPopRoad : "pf_LetPopRoad";
  const std::string wallKey = m_LetPopRes ? m_LetPopRes->pf_LetPopWall : "pf_LetPopWall";
  engine::Transform* layer = m_tGameBoxLayer ? &m_tGameBoxLayer->transform() : nullptr;
  const Vec3 boxOffset{10, 0, 0};
  // A board is a few hundred pieces of two templates: look them up once.
  auto resolve = [](const std::string& key) {
    std::string err;
    auto t = std::static_pointer_cast<engine::Template>(engine::AssetResolvers::Resolve("template", key, err));
    if (!t) engine::Log::Error("LetPopGame: cannot load template \"" + key + "\": " + err);
    return t;
  };
  std::shared_ptr<engine::Template> roadT = resolve(roadKey), wallT = resolve(wallKey);
  if (!roadT || !wallT) return;
  // The two extra rows and columns form a ring of walls around the grid. Display index i, j
  // therefore stands for grid cell i - 1, j - 1, and the ring is never looked up in m_LevelData.
  for (int i = 0; i < kRowCount + 2; ++i) {
    for (int j = 0; j < kColumnCount + 2; ++j) {
      const bool inner = i >= 1 && i <= kRowCount && j >= 1 && j <= kColumnCount;
      const int v = inner ? m_LevelData.At(i - 1, j - 1) : kWall;
      if (v == kFilled && Pos{i - 1, j - 1} == start) {
        m_tBall->transform().SetPosition(CellPosition(i, j, 3) + boxOffset);
        // The logical cell must match the position set above, because Move starts from this index
        // and not from the transform.
        if (m_Ball) m_Ball->SetIndex(i - 1, j - 1);
      }
      if (v != kWall) {
        engine::GameObject* obj = roadT->Instantiate(rt, layer);
        if (!obj) continue;
        obj->transform().SetPosition(CellPosition(i, j, -0.2f) + boxOffset);
        obj->transform().SetEulerAngles({-90, 0, 0});
        if (auto* road = obj->GetComponent<Road>()) {
          road->SetIndex(i - 1, j - 1);
          m_EmptyLst.push_back(road);
        }
      } else {
        engine::GameObject* obj = wallT->Instantiate(rt, layer);
        if (!obj) continue;
        obj->transform().SetPosition(CellPosition(i, j, 0) + boxOffset);
        obj->transform().SetEulerAngles({-90, 0, 0});
      }
    }
  }
}

Road* LetPopGame::RandomRoad() {
  if (m_EmptyLst.empty()) return nullptr;
  return m_EmptyLst[runtime()->random.Range(0, static_cast<int>(m_EmptyLst.size()))];
}

void LetPopGame::PlaceCoin() {
  auto* gd = common::GameData::instance;
  if (!gd || !gd->NeedMapCoin() || !m_Ball || !m_tBox) return;
  // The start is the only road the ball is ever on at level start; without
  // another road there is nowhere for a coin.
  if (m_EmptyLst.size() < 2) return;
  Road* road = nullptr;
  while (!road) {
    Road* r = RandomRoad();
    if (!m_Ball->At(r->RowIdx, r->ColIdx)) road = r;
  }
  common::MyLog::Info("select rowIdx:" + std::to_string(road->RowIdx) + ",colIdx:" + std::to_string(road->ColIdx));
  const std::string key = m_LetPopRes ? m_LetPopRes->pf_LetPopCoin3d : "pf_LetPopCoin3d";
  engine::GameObject* coin = engine::InstantiateByKey(*runtime(), key, &m_tBox->transform());
  if (!coin) return;
  Vec3 local = m_tBox->transform().InverseTransformPoint(road->transform().position());
  coin->transform().SetLocalPosition(local + Vec3{0, 0.67f, 0});
  coin->transform().SetLocalScale({0.6f, 0.6f, 0.6f});
  coin->transform().SetLocalEulerAngles({60, 0, 0});
  if (auto* sc = coin->GetComponent<engine::SphereCollider>()) sc->radius = 0.48f;
  if (auto* c = coin->GetComponent<LetPopCoin3d>()) {
    c->callback = [this] { OnPickCoin3d(); };
    c->m_Ball.reset(m_Ball->gameObject());
  }
  m_ObjCoin.reset(coin);
}

void LetPopGame::Dispatch(MoveDir dir) {
  switch (dir) {
    case MoveDir::Left: ToLeft(); break;
    case MoveDir::Right: ToRight(); break;
    case MoveDir::Up: ToUp(); break;
    case MoveDir::Down: ToDown(); break;
    default: break;
  }
  // Checked right after the move, while the slide has only begun, because the grid already holds
  // the result.
  CheckWin();
}

void LetPopGame::Move(MoveDir dir) {
  if (!m_Ball || !m_tBall) return;
  Pos pos = BallPos();
  const int n = ApplyMove(m_LevelData, pos, dir);
  if (n <= 0) return;
  m_Hint.Played(dir);
  m_Ball->SetIndex(pos.row, pos.col);
  Vec3 p = m_tBall->transform().position();
  const float d = 0.6f * n;
  Vec3 target{p.x, 0.25f, p.z};
  switch (dir) {
    case MoveDir::Left: target.x -= d; break;
    case MoveDir::Right: target.x += d; break;
    case MoveDir::Up: target.z += d; break;
    case MoveDir::Down: target.z -= d; break;
    default: break;
  }
  DoMove(target, dir, n);
}

void LetPopGame::DoMove(Vec3 movePos, MoveDir moveDir, int moveNum) {
  if (m_LetPopSoundMgr) m_LetPopSoundMgr->LetPopCollisionWall();
  Moving = true;
  auto& t = m_tBall->transform();
  float yaw = 0;
  switch (moveDir) {
    case MoveDir::Left: yaw = -90; break;
    case MoveDir::Right: yaw = 90; break;
    case MoveDir::Up: yaw = 0; break;
    case MoveDir::Down: yaw = -180; break;
    default: break;
  }
  // The yaw puts the ball's z axis along the slide, so the 0.8 stretch below lies in the direction
  // of travel.
  t.SetEulerAngles({0, yaw, 0});
  // Time grows with distance to keep the speed constant: 5 cells take 0.2 seconds. Moving is
  // released on completion, which lets the next swipe in and WinRoutine go on.
  auto move = tween::Move(t, movePos, moveNum * 0.04f).SetEase(engine::Ease::Linear).OnComplete([this] {
    common::MyAndroid::Vibrate(60);
    if (m_Ball) m_Ball->playSputtering();
    Moving = false;
    ++UserMoveStep;
    // The skip button is offered from the third finished move.
    if (UserMoveStep > 2 && m_InfoLayer) m_InfoLayer->ShowSkipBtn();
  });
  tween::NewSequence()
      .Append(move)
      .Join(tween::Scale(t, Vec3{0.4f, 0.4f, 0.8f}, 0.05f))
      .Append(tween::Scale(t, Vec3{0.5f, 0.6f, 0.8f}, 0.03f))
      .Append(tween::Scale(t, Vec3{0.7f, 0.6f, 0.5f}, 0.03f))
      .Append(tween::Scale(t, Vec3{0.55f, 0.55f, 0.55f}, 0.05f))
      .SetLink(m_tBall);
}

void LetPopGame::CheckWin() {
  if (HasWin || !IsGameWin()) return;
  // Set before the routine starts, so later calls cannot start a second one and input stops at
  // once.
  HasWin = true;
  m_WinRoutine = StartRoutine(WinRoutine());
}

engine::Routine LetPopGame::WinRoutine() {
  while (Moving) co_await engine::NextFrame{};
  if (m_LetPopSoundMgr) m_LetPopSoundMgr->FireworksSound();
  if (m_PsWin) {
    // Over the middle of what the camera sees, whatever the board's size.
    if (m_Camera) {
      engine::Transform& cam = m_Camera->transform();
      Vec3 f = cam.forward();
      // Distance along the view ray to the plane y = 1.5: from height 8.7 looking straight down it
      // is 7.2. A view that is level or upward does not meet the plane usefully, so it takes 10
      // units instead.
      float t = f.y < -0.01f ? (cam.position().y - 1.5f) / -f.y : 10.f;
      m_PsWin->transform().SetPosition(cam.position() + f * t);
    }
    m_PsWin->Play();
  }
  co_await engine::Seconds{1.6f};
  // The routine is about to end, so its handle is cleared to keep StartLevel from stopping it
  // later.
  m_WinRoutine = 0;
  ShowWinLayer();
}

void LetPopGame::AskHint() {
  if (!GameStarted || HasWin || m_Hint.Busy()) return;
  m_Hint.Ask(this, [this] {
    return [grid = m_LevelData, ball = BallPos()] { return common::AsHintSearch(Solve(grid, ball, kHintStates)); };
  });
}

void LetPopGame::Update() {
  common::PollSwipeHint(m_Hint, !Moving, m_InfoLayer ? &m_InfoLayer->transform() : nullptr,
                        m_tBall ? &m_tBall->transform() : nullptr, m_LastHint, m_HintsShown);
}

engine::GameObject* LetPopGame::OpenDialog(const std::string& key) {
  return common::level_kit::ShowDialog(key.c_str());
}

void LetPopGame::ShowWinLayer() {
  const std::string key = m_LetPopRes ? m_LetPopRes->pf_LetPopWin : common::LetPopKit::pf_Win;
  engine::GameObject* layer = engine::InstantiateByKey(*runtime(), key, &transform());
  if (!layer) engine::Log::Error("LetPopGame: the win layer " + key + " could not be opened");
  // Kept so that the next StartLevel can remove the layer; a failed load stores null.
  m_ObjWinOrFailLayer.reset(layer);
}

void LetPopGame::OnPickCoin3d() {
  // The rest of the current drag is ignored until the next press sets the flag again.
  if (m_GameInput) m_GameInput->ValidDrag = false;
  // HasWin is already true during the last slide, so a coin met on the winning move pays 25
  // directly instead of opening a dialog over the win.
  if (HasWin) {
    common::GameData::AddCoin(25);
    if (m_LetPopSoundMgr) m_LetPopSoundMgr->GetCoinSound();
    if (auto* toast = common::ToastMgr::instance) toast->CoinToast(25);
  } else {
    OpenDialog(m_LetPopRes ? m_LetPopRes->pf_LetPopCoin3dDialog : "pf_LetPopCoin3dDialog");
  }
}

ENGINE_REGISTER(LetPopGame, "letspop::LetPopGame") {
  t.Field("m_Light", &LetPopGame::m_Light)
      .Field("m_Camera", &LetPopGame::m_Camera)
      .Field("m_LetPopRes", &LetPopGame::m_LetPopRes)
      .Field("m_LetPopSoundMgr", &LetPopGame::m_LetPopSoundMgr)
      .Field("m_LetPopData", &LetPopGame::m_LetPopData)
      .Field("m_GameInput", &LetPopGame::m_GameInput)
      .Field("m_InfoLayer", &LetPopGame::m_InfoLayer)
      .Field("m_tBall", &LetPopGame::m_tBall)
      .Field("m_tBox", &LetPopGame::m_tBox)
      .Field("m_tGameBoxLayer", &LetPopGame::m_tGameBoxLayer)
      .Field("m_PsWin", &LetPopGame::m_PsWin)
      .Field("m_SkinsFile", &LetPopGame::m_SkinsFile)
      .Field("Moving", &LetPopGame::Moving)
      .Field("GameStarted", &LetPopGame::GameStarted)
      .Field("HasWin", &LetPopGame::HasWin)
      .Field("CurLevel", &LetPopGame::m_CurLevel)
      .Field("RealLevel", &LetPopGame::RealLevel)
      .Field("mapX", &LetPopGame::mapX)
      .Field("mapY", &LetPopGame::mapY)
      .Field("m_SkinIdx", &LetPopGame::m_SkinIdx)
      .Field("UserMoveStep", &LetPopGame::UserMoveStep)
      .Field("m_LastHint", &LetPopGame::m_LastHint)
      .Field("m_HintsShown", &LetPopGame::m_HintsShown)
      .Property("SkinCount", [](const LetPopGame* g) { return g->SkinCount(); })
      .Property("RoadCount", [](const LetPopGame* g) { return static_cast<int>(g->m_EmptyLst.size()); })
      .Property("m_ObjWinOrFailLayer", [](const LetPopGame* g) { return g->m_ObjWinOrFailLayer.get(); })
      .Property("HasCoin", [](const LetPopGame* g) { return static_cast<bool>(g->m_ObjCoin); });
}

}  // namespace letspop
