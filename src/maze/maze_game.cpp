// The Maze controller: level start through the level cache, skins, the move
// flow around the stage (slide, end of move, win run, fall, revive), the win
// and fail layers; and the scene's smaller pieces (swipe reader, info layer,
// fail layer, sounds, stored progress).
#include "maze/maze_game.h"

#include <memory>

#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "common/game_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_data_utils.h"
#include "common/my_log.h"
#include "common/my_time_utils.h"
#include "common/my_utils.h"
#include "common/res_load_path.h"
#include "common/scene_navi.h"
#include "common/toast_mgr.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "maze/solver.h"

namespace maze {

using common::MyLog;
using engine::Vec3;
namespace tween = engine::tween;

MazeGame* MazeGame::instance = nullptr;

namespace {
MazeGame* G() { return MazeGame::instance; }

// The notice of a position no plate count can bring to the exit any more.
constexpr const char* kStuckToast = "走不通了,试试重来";

// The manifest's line of a real level as directions (empty when none).
std::vector<MoveDir> RecordedLine(int realLevel) {
  const auto& lines = common::RecordedSolutions("mazeLevels/manifest.json", kMaxLevel);
  std::vector<SolutionMove> moves;
  std::vector<MoveDir> dirs;
  if (realLevel < 0 || realLevel >= static_cast<int>(lines.size()) || !SolutionFromText(lines[realLevel], moves))
    return dirs;
  for (const SolutionMove& m : moves) dirs.push_back(m.dir);
  return dirs;
}
constexpr const char* kLoadFailToast = "资源下载失败,请重试!";
constexpr const char* kBadLevelToast = "关卡数据有误";
}  // namespace

// ---- skins ---------------------------------------------------------------------

bool ParseSkins(const std::string& text, std::vector<MazeSkin>& out, std::string& err) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("skins") || !j["skins"].is_array()) {
    err = "not an object with a list \"skins\"";
    return false;
  }
  std::vector<MazeSkin> skins;
  for (size_t i = 0; i < j["skins"].size(); ++i) {
    const auto& s = j["skins"][i];
    MazeSkin k;
    auto colour = [&](const char* key, engine::Color& c) {
      if (!s.is_object() || !s.contains(key) || !s[key].is_string()) return false;
      return common::ParseHexColor(s[key].get<std::string>(), c);
    };
    if (!colour("m_BaseColor", k.m_BaseColor) || !colour("m_WallColor1", k.m_WallColor1) ||
        !colour("m_WallColor2", k.m_WallColor2) || !colour("m_RoadColor", k.m_RoadColor) ||
        !colour("m_EndDefaultColor", k.m_EndDefaultColor)) {
      err = "skin " + std::to_string(i) + ": five colours \"#RRGGBB\" are needed";
      return false;
    }
    k.name = s.value("name", "skin" + std::to_string(i));
    skins.push_back(k);
  }
  if (skins.empty()) {
    err = "no skins";
    return false;
  }
  out = std::move(skins);
  return true;
}

const MazeSkin* MazeGame::Skin() const {
  return m_SkinIdx >= 0 && m_SkinIdx < static_cast<int>(m_Skins.size()) ? &m_Skins[static_cast<size_t>(m_SkinIdx)]
                                                                        : nullptr;
}

engine::Color MazeGame::GetColor(int index) const {
  if (m_EndColors.empty()) return {1, 0.8f, 0.2f, 1};
  int n = static_cast<int>(m_EndColors.size());
  return m_EndColors[static_cast<size_t>(((index % n) + n) % n)];
}

int MazeGame::RandomSkinIdx() {
  if (m_Skins.empty()) return 0;
  return runtime()->random.Range(0, static_cast<int>(m_Skins.size()));
}

void MazeGame::UpdateSkin() {
  const MazeSkin* s = Skin();
  if (!s) return;
  MazeMaterials& m = MazeMaterials::Get();
  m.base->color = s->m_BaseColor;
  m.slope->color = s->m_BaseColor;
  m.bridge->color = s->m_BaseColor;
  m.wall1->color = s->m_WallColor1;
  m.curveBase->color = s->m_WallColor1;
  m.wall2->color = s->m_WallColor2;
  m.endBlock->color = s->m_WallColor2;
  m.road->color = s->m_RoadColor;
  m.awardLR->color = s->m_EndDefaultColor;
}

// ---- the controller -------------------------------------------------------------

void MazeGame::OnCreate() {
  instance = this;
  common::LevelGames::Set(common::LevelGameKey::Maze, this);
  if (!m_Camera) m_Camera = engine::Camera::main();
  if (!m_Light) m_Light = runtime()->FindFirst<engine::Light>();
  if (m_Light) {
    m_Light->shadows = engine::Light::Shadows::Soft;
    m_Light->transform().SetLocalPosition({0, 0, 0});
    m_Light->transform().SetLocalEulerAngles({72, -33, -30});
    m_Light->color = {212 / 255.f, 207 / 255.f, 207 / 255.f, 1};
    m_Light->shadowStrength = 0.5f;
    m_Light->shadowBias = 0.05f;
    m_Light->shadowNormalBias = 0.4f;
    m_Light->shadowNearPlane = 0.2f;
  }
  if (m_Camera) {
    m_Camera->fieldOfView = 60;
    m_Camera->nearClipPlane = 0.3f;
    m_Camera->farClipPlane = 500;
  }
  std::string err;
  auto text = std::static_pointer_cast<engine::TextAsset>(engine::AssetResolvers::Resolve("text", m_SkinsFile, err));
  if (!text || !ParseSkins(text->text, m_Skins, err))
    engine::Log::Error("maze: " + m_SkinsFile + ": " + err + "; the built-in colours stay");
}

void MazeGame::Start() {
  common::GameData::ShowLoading();
  if (!m_Player) m_Player = gameObject()->GetComponentInChildren<MazePlayer>(true);
  if (!m_MazeInfoLayer) m_MazeInfoLayer = runtime()->FindFirst<MazeInfoLayer>();
  if (!m_MazeGameInput) m_MazeGameInput = runtime()->FindFirst<MazeGameInput>();
  StartLevel(m_MazeData ? m_MazeData->m_VirtualLevel : 1, -1);
}

void MazeGame::OnDestroy() {
  if (instance == this) instance = nullptr;
  common::LevelGames::Clear(common::LevelGameKey::Maze, this);
  m_LevelCache.CleanUp();
}

void MazeGame::Update() {
  if (m_MazeStage && m_MazeStage->IsValid()) Advance(m_MazeStage->MutableState(), runtime()->time.deltaTime);
  const bool settled = !Moving && !Animing && !(m_MazeGameInput && !m_MazeGameInput->m_Queue.empty());
  common::PollSwipeHint(m_Hint, settled, m_MazeInfoLayer ? &m_MazeInfoLayer->transform() : nullptr,
                        m_Player ? &m_Player->transform() : nullptr, m_LastHint, m_HintsShown);
  if (m_Stuck.Poll(common::WaitsForJobs(this))) {
    ++m_StuckNotices;
    if (m_MazeInfoLayer && m_MazeInfoLayer->m_tBtnReset) common::Pulse(*m_MazeInfoLayer->m_tBtnReset, -1, 1.18f);
    common::ToastHint(kStuckToast);
  }
}

void MazeGame::AskHint() {
  if (!GameStarted || HasWin || !m_HelpShape || m_Hint.Busy()) return;
  m_Hint.Ask(this, [this]() -> common::HintTracker<MoveDir>::Search {
    if (!m_MazeStage || !m_HelpShape) return [] { return common::HintSearch<MoveDir>{false, true, {}}; };
    return [lv = m_HelpShape, st = m_MazeStage->State()] {
      SolveResult r = SolveFrom(*lv, st, kHintStates);
      common::HintSearch<MoveDir> s{r.solved, r.gaveUp, {}};
      for (const SolutionMove& m : r.moves) s.line.push_back(m.dir);
      return s;
    };
  });
}

void MazeGame::CheckStuck() {
  if (!m_MazeStage || !m_HelpShape || HasWin) return;
  m_Stuck.Check([lv = m_HelpShape, st = m_MazeStage->State()] {
    SolveResult r = SolveFrom(*lv, st, kHintStates);
    if (r.solved) return common::Liveness::Live;
    return r.gaveUp ? common::Liveness::Unknown : common::Liveness::Dead;
  });
}

void MazeGame::Later(float seconds, std::function<void()> f) {
  const int serial = m_StartSerial;
  common::MyBehaviourExt::DelayRun(this, seconds, [this, serial, f = std::move(f)] {
    if (serial == m_StartSerial && f) f();
  });
}

int MazeGame::StageBonusCoin() const {
  if (!m_MazeStage) return 0;
  return m_MazeStage->BoxCoin + AwardCoins(m_MazeStage->AwardTimes);
}

void MazeGame::StartLevel(int vLevel, int pSkinIdx) {
  common::GameData::ShowLoading();
  MyLog::Info("开始关卡 level:" + std::to_string(vLevel));
  m_CurLevel = vLevel;
  ++m_StartSerial;
  // The old level's runs go first: the player and the camera outlive it.
  if (m_Player) m_Player->StopAll();
  if (m_Player && m_Player->CameraFollow()) m_Player->CameraFollow()->StopAll();
  if (m_MazeGameInput) m_MazeGameInput->Clear();
  if (auto* w = m_ObjWinOrFailLayer.get()) runtime()->Destroy(w);
  m_ObjWinOrFailLayer.reset();
  if (auto* l = m_ObjLevel.get()) {
    tween::Kill(l);
    for (engine::Transform* t : l->transform().children()) tween::Kill(t->gameObject());
    runtime()->Destroy(l);
  }
  m_ObjLevel.reset();
  m_MazeStage = nullptr;
  HasWin = Moving = Animing = GameStarted = false;
  UserMoveStep = 0;
  m_HelpShape.reset();
  m_Hint.NewLevel({});
  m_Stuck.NewLevel();
  m_LastHint.clear();
  if (m_MazeInfoLayer && m_MazeInfoLayer->m_tBtnReset) common::StopPulse(*m_MazeInfoLayer->m_tBtnReset);
  m_CoinDialogShown = false;
  if (pSkinIdx < 0 || pSkinIdx >= static_cast<int>(m_Skins.size())) pSkinIdx = RandomSkinIdx();
  m_SkinIdx = pSkinIdx;
  MyLog::Info("SkinIdx:" + std::to_string(m_SkinIdx));
  UpdateSkin();

  const int serial = m_StartSerial;
  const double t0 = common::MyTimeUtils::Now();
  const int real = CalculateRealLevel(vLevel);
  LoadLevel(real, [this, serial, t0, real](engine::AssetHandle& h) {
    if (serial != m_StartSerial) return;
    MyLog::Info("load Maze Game : " + std::to_string(static_cast<long long>(common::MyTimeUtils::Now() - t0)) + " ms");
    engine::GameObject* level = h.Instantiate(*runtime(), &transform());
    if (!level) {
      ++m_LoadFailures;
      engine::Log::Error("maze: " + common::ResLoadPath::MazeLevelKey(real) + ": the template cannot be instantiated");
      common::GameData::HideLoading();
      common::ToastMgr::TipOn(*runtime(), kLoadFailToast);
      return;
    }
    m_ObjLevel.reset(level);
    m_MazeStage = level->GetComponent<MazeStage>();
    if (m_MazeStage) m_MazeStage->m_Level = real;
    CheckGameStart();
  });
}

void MazeGame::CacheLevel(int realLevel) { LoadLevel(realLevel, nullptr); }

void MazeGame::LoadLevel(int realLevel, std::function<void(engine::AssetHandle&)> callback) {
  if (m_LevelCache.ContainsKey(realLevel)) MyLog::Info("使用缓存关卡");
  const std::string key = common::ResLoadPath::MazeLevelKey(realLevel);
  m_LevelCache.LoadLevel(this, realLevel, key, std::move(callback), [this, key](const std::string& why, bool waited) {
    ++m_LoadFailures;
    MyLog::Warn("mazegame InternetLoadLevel failed!");
    engine::Log::Error("maze: " + key + ": " + why);
    if (waited) {
      common::GameData::HideLoading();
      common::ToastMgr::TipOn(*runtime(), kLoadFailToast);
    }
  });
}

void MazeGame::CheckGameStart() {
  common::GameData::HideLoading();
  Later(0, [this] {
    MyLog::Info("====hide loading");
    if (m_MazeInfoLayer) m_MazeInfoLayer->Init(m_CurLevel);
    if (!m_MazeStage || !m_MazeStage->IsValid() || m_MazeStage->m_Blocks.empty() || !m_MazeStage->m_Blocks[0]) {
      engine::Log::Error("maze: level_" + std::to_string(CalculateRealLevel(m_CurLevel)) +
                         ": the level cannot be played and does not start");
      common::ToastMgr::TipOn(*runtime(), kBadLevelToast);
      return;
    }
    AttachStage();
    if (!m_Player) return;
    m_HelpShape = std::make_shared<const LevelShape>(m_MazeStage->Shape());
    m_Hint.NewLevel(RecordedLine(m_MazeStage->m_Level));
    const int serial = m_StartSerial;
    m_Player->InitPlayer(m_MazeStage->m_Blocks[0], [this, serial] {
      if (serial == m_StartSerial) GameStarted = true;
    });
  });
}

void MazeGame::AttachStage() {
  if (!m_MazeStage) return;
  m_MazeStage->onMoveAnim = [this](const MovePlan& plan) { DoMoveAnim(plan); };
  m_MazeStage->onCoin = [this] { OnPickCoin3d(); };
}

void MazeGame::ShowWinLayer() {
  const std::string key = m_MazeRes ? m_MazeRes->pf_MazeWin : common::MazeKit::pf_Win;
  if (auto* w = m_ObjWinOrFailLayer.get()) runtime()->Destroy(w);
  engine::GameObject* layer = engine::InstantiateByKey(*runtime(), key, &transform());
  if (!layer) engine::Log::Error("maze: the win layer " + key + " could not be opened");
  m_ObjWinOrFailLayer.reset(layer);
}

void MazeGame::ShowFailLayer() {
  const std::string key = m_MazeRes ? m_MazeRes->pf_MazeFail : "pf_MazeFail";
  if (auto* w = m_ObjWinOrFailLayer.get()) runtime()->Destroy(w);
  engine::GameObject* layer = engine::InstantiateByKey(*runtime(), key, &transform());
  if (!layer) engine::Log::Error("maze: the fail layer " + key + " could not be opened");
  m_ObjWinOrFailLayer.reset(layer);
}

void MazeGame::CloseFailLayer() {
  if (auto* w = m_ObjWinOrFailLayer.get()) runtime()->Destroy(w);
  m_ObjWinOrFailLayer.reset();
}

// ---- the move flow ----------------------------------------------------------------

void MazeGame::DoMoveAnim(const MovePlan& plan) {
  MazeStage* stage = m_MazeStage;
  if (!stage || !m_Player) return;
  if (CalGetCount(stage->Shape(), stage->State(), plan.path) == 0 && m_MazeSoundMgr)
    m_MazeSoundMgr->MazeNoPanziSound();
  // A swipe, not a move its arrows and triangles queued.
  if (m_MazeGameInput && m_MazeGameInput->m_Forced == 0) {
    m_Hint.Played(plan.dir);
    common::HideHintArrow(m_MazeInfoLayer ? &m_MazeInfoLayer->transform() : nullptr);
  }
  ++UserMoveStep;
  if (UserMoveStep > 2 && m_MazeInfoLayer) m_MazeInfoLayer->ShowSkipBtn();
  m_Player->PlaySmoke();
  Moving = true;
  m_Plan = plan;
  MoveOutcome out = stage->ApplyCore(plan);
  const int serial = m_StartSerial;
  m_Player->StartMove(m_Plan, [this, serial, out] {
    if (serial == m_StartSerial) OnEndMove(m_Plan, out);
  });
}

void MazeGame::OnEndMove(const MovePlan& plan, const MoveOutcome& out) {
  MazeStage* stage = m_MazeStage;
  MazePlayer* p = m_Player;
  if (!stage || !p) return;
  p->StopSmoke();
  const PlayState& st = stage->State();
  stage->m_LayerIdx = st.layerIdx;
  stage->m_BlockIdx = st.blockIdx;
  p->SetIdx(plan.dstRowIdx, plan.dstColIdx);
  if (out.end == MoveEnd::Win) {
    p->PlayWinMove(9, [this] { OnEndWinMove(); });
    return;
  }
  if (out.end == MoveEnd::Fall) {
    p->PlayFailMove(stage->m_CurDir, [this] { OnEndFailMove(); });
    return;
  }
  p->InCurve = st.inCurve;
  const PathCell& last = plan.path.back();
  RoadItem* lastItem = stage->CellObject(last);
  switch (out.end) {
    case MoveEnd::Hole:
      p->MoveToNextHole(lastItem);
      break;
    case MoveEnd::Turn:
    case MoveEnd::Stay:
      if (MazeId::IsTriangle(last.value)) {
        if (MazeBlock* b = stage->m_Blocks[static_cast<size_t>(st.blockIdx)])
          if (engine::Transform* tri = b->GetTriangleTransform(last.row, last.col))
            tween::PunchScale(*tri, {0.3f, 0, 0.3f}, 0.2f, 10, 1);
      } else if (lastItem) {
        tween::PunchScale(lastItem->transform(), {0, 0, 0.5f}, 0.3f, 10, 1);
      }
      if (out.next != MoveDir::Unknow && m_MazeGameInput) {
        MyLog::Info(std::string("插入操作:") + common::ToString(out.next));
        m_MazeGameInput->InsertForced(out.next, "maze: level_" + std::to_string(stage->m_Level) + " block " +
                                                    std::to_string(st.blockIdx) + " cell " +
                                                    common::IndexPair{st.rowIdx, st.colIdx}.ToString());
      }
      break;
    case MoveEnd::Slot:
      break;
    default:
      common::MyAndroid::Vibrate(100);
      p->Shake(stage->m_CurDir);
      break;
  }
  Moving = false;
  if (out.next == MoveDir::Unknow) CheckStuck();
}

void MazeGame::CheckCamera(const PathCell& cell, const PathCell& last, int count) {
  MazeStage* stage = m_MazeStage;
  MazePlayer* p = m_Player;
  if (!stage || !p || !p->CameraFollow() || cell.kind != CellKind::Block || cell.layer != 0) return;
  MazeCameraFollow* cam = p->CameraFollow();
  const int cur = stage->m_BlockIdx;  // the block the move started in
  auto isCell = [&](int block, int r, int c) { return cell.block == block && cell.row == r && cell.col == c; };
  const int nBlocks = static_cast<int>(stage->m_Blocks.size());
  RoadItem* lastItem = stage->CellObject(last);
  const Vec3 lastPos = lastItem ? lastItem->transform().position() : p->transform().position();
  if (stage->m_CurDir == MoveDir::Down) {
    int b = cur;
    if (!p->InCurve) {
      const BlockData& d = stage->GetBlockData(cur);
      if (isCell(cur, d.m_InRowIdx, d.m_InColIdx)) {
        MyLog::Info("后退 Follow");
        cam->LockFollow();
      }
      b = cur - 1;
    }
    if (b >= 0 && b < nBlocks) {
      const BlockData& d = stage->GetBlockData(b);
      if (isCell(b, d.m_OutRowIdx, d.m_OutColIdx)) {
        MyLog::Info("后退 noFollow");
        cam->UnlockFollow(stage->m_Blocks[static_cast<size_t>(b)], lastPos, count);
      }
    }
  } else if (stage->m_CurDir == MoveDir::Up) {
    const BlockData& d = stage->GetBlockData(cur);
    if (isCell(cur, d.m_OutRowIdx, d.m_OutColIdx)) {
      MyLog::Info("前进 Follow");
      cam->LockFollow();
    }
    if (cur + 1 < nBlocks) {
      const BlockData& n = stage->GetBlockData(cur + 1);
      if (isCell(cur + 1, n.m_InRowIdx, n.m_InColIdx)) {
        MyLog::Info("前进 noFollow");
        cam->UnlockFollow(stage->m_Blocks[static_cast<size_t>(cur + 1)], lastPos, count);
      }
    }
  }
}

void MazeGame::OnEndWinMove() {
  MazeStage* stage = m_MazeStage;
  MazePlayer* p = m_Player;
  if (!stage || !p) return;
  const PlayState& st = stage->State();
  const int n = st.exitCount;
  const int pathLen = st.awardPathLen;
  stage->AwardTimes = st.awardTimes;
  stage->Perfect = st.perfect;
  if (stage->Perfect) {
    MyLog::Info("可以获得满分");
    static std::mt19937 rng{std::random_device{}()};
    stage->BoxCoin = 20 + static_cast<int>(rng() % 31);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(stage->AwardTimes));
  MyLog::Info(std::string("将获得倍数:AwardTimes:") + buf + " (plates " + std::to_string(n) + ")");
  const double t0 = runtime()->time.time;
  const float animTime = static_cast<float>(pathLen) * MazeConstant::kEndMovePieceTime + (stage->Perfect ? 0.385f : 0);
  if (p->CameraFollow()) p->CameraFollow()->FocusPlayer(animTime);
  if (stage->m_AwardLayer) {
    stage->m_AwardLayer->m_ColorOf = [this](int i) { return GetColor(i); };
    stage->m_AwardLayer->StartCheck();
  }
  const int serial = m_StartSerial;
  p->SmoothMove(pathLen, [this, serial, t0] {
    if (serial != m_StartSerial || !m_MazeStage || !m_Player) return;
    if (m_MazeStage->m_AwardLayer) m_MazeStage->m_AwardLayer->StopCheck();
    MyLog::Info("等待后续操作! spendTime:" + std::to_string(runtime()->time.time - t0));
    if (m_MazeStage->Perfect) {
      if (m_tFakePlayer)
        tween::LocalMoveZ(*m_tFakePlayer, m_tFakePlayer->localPosition().z + 11, 0.385f)
            .SetEase(engine::Ease::Linear);
      m_Player->PlayWinMove(11, [this, serial] {
        if (serial != m_StartSerial || !m_Player) return;
        m_Player->PlayWin(true);
        if (m_Player->CameraFollow()) m_Player->CameraFollow()->CloseToPlayer();
        Later(2.2f, [this] { ShowWinLayer(); });
      });
    } else {
      m_Player->PlayWin(false);
      Later(1.0f, [this] { ShowWinLayer(); });
    }
  });
}

void MazeGame::OnEndFailMove() {
  if (m_MazeSoundMgr) m_MazeSoundMgr->MazeFailedSound();
  ShowFailLayer();
}

void MazeGame::Revive() {
  if (!m_MazeStage || !m_Player) return;
  m_MazeStage->Revive();
  const RevivePointInfo& r = m_MazeStage->State().revive;
  MazeBlock* b = r.reviveBlockIdx >= 0 && r.reviveBlockIdx < static_cast<int>(m_MazeStage->m_Blocks.size())
                     ? m_MazeStage->m_Blocks[static_cast<size_t>(r.reviveBlockIdx)]
                     : nullptr;
  RoadItem* cell = b ? b->GetRoadItem(r.reviveLayerIdx, r.reviveRowIdx, r.reviveColIdx) : nullptr;
  m_Player->InCurve = false;
  m_Player->SetTo(r.reviveRowIdx, r.reviveColIdx, cell);
  m_Hint.Changed();
  CheckStuck();
}

void MazeGame::OnPickCoin3d() {
  if (m_MazeSoundMgr) m_MazeSoundMgr->GetCoinSound();
  m_CoinDialogShown = true;
  const std::string key = m_MazeRes ? m_MazeRes->pf_Coin3dDialog : common::MazeKit::pf_Coin3dDialog;
  common::level_kit::ShowDialog(key.c_str());
}

// ---- stored progress ------------------------------------------------------------

void MazePsData::ClearData() { common::MyDataUtils::DeleteKey(Pref_VirtualLevel); }

// ---- sounds ----------------------------------------------------------------------

void MazeSoundMgr::Start() { m_Bank.StartMusic(m_MusicPlayer, m_Music); }

void MazeSoundMgr::PlaySound(const std::string& clip, float volumn) {
  m_History.push_back(clip);
  if (m_History.size() > 32) m_History.erase(m_History.begin());
  if (m_Bank.PlayOnce(m_SoundPlayer, clip, volumn)) ++m_Played;
}

void MazeSoundMgr::UpdateMusicState() { common::SoundBank::UpdateMusic(m_MusicPlayer); }

int MazeSoundMgr::ComboIndex(int initCount, int count, int notes) {
  if (notes <= 0) return -1;
  int k = count - initCount - 1;
  if (k < 0 || k % 3 != 0) return -1;
  return std::min(count / 3, notes - 1);
}

void MazeSoundMgr::MazeGetPanziSound(int initCount, int count) {
  int i = ComboIndex(initCount, count, static_cast<int>(m_Fx_Maze_ComboLst.size()));
  if (i >= 0) PlaySound(m_Fx_Maze_ComboLst[static_cast<size_t>(i)], 1);
}

void MazeSoundMgr::MazeDropPanziSound(int initCount, int count, int space) {
  if (space <= 0) return;
  int k = count - initCount - 1;
  if (k % space == 0) PlaySound(m_Fx_Maze_DropPanzi, 0.4f);
}

// ---- swipe reader ------------------------------------------------------------------

void MazeGameInput::OnPointerDown(const engine::PointerEvent&) {
  m_AccDelta = {0, 0};
  ValidDrag = true;
}

void MazeGameInput::OnPointerUp(const engine::PointerEvent&) { m_AccDelta = {0, 0}; }

void MazeGameInput::OnDrag(const engine::PointerEvent& e) { Feed(e.delta); }

void MazeGameInput::Clear() {
  m_Queue.clear();
  m_AccDelta = {0, 0};
  ValidDrag = false;
  m_Forced = 0;
}

bool MazeGameInput::TakesMoves() const {
  MazeGame* g = G();
  return g && !g->HasWin && g->GameStarted;
}

void MazeGameInput::InsertQueue(MoveDir d) {
  m_Queue.push_back(d);
  m_AccDelta = {0, 0};
  m_LastAcceptTime = static_cast<float>(runtime()->time.time);
}

bool MazeGameInput::InsertForced(MoveDir d, const std::string& where) {
  if (m_Forced >= MazeTiming::kMaxForcedMoves) {
    MyLog::Error(where + ": more than " + std::to_string(MazeTiming::kMaxForcedMoves) +
                 " forced moves, the chain stops");
    m_Forced = 0;
    return false;
  }
  ++m_Forced;
  InsertQueue(d);
  return true;
}

bool MazeGameInput::OfferSwipe(MoveDir d) {
  if (!TakesMoves() || !CanAccept()) return false;
  m_Forced = 0;
  InsertQueue(d);
  return true;
}

void MazeGameInput::Feed(engine::Vec2 delta) {
  if (!TakesMoves() || !ValidDrag) return;
  m_AccDelta += delta;
  MoveDir dir = common::DragDirection(m_AccDelta);
  // A refused swipe keeps accumulating.
  if (dir == MoveDir::Unknow || !CanAccept()) return;
  m_Forced = 0;
  InsertQueue(dir);
}

bool MazeGameInput::CanAccept() const {
  MazeGame* g = G();
  if (!common::AcceptIntervalPassed(static_cast<float>(runtime()->time.time), m_LastAcceptTime)) return false;
  if (!m_Queue.empty()) return false;
  return !(g && (g->Moving || g->Animing));
}

bool MazeGameInput::Hint() {
  MazeGame* g = G();
  if (!g) return false;
  g->AskHint();
  return true;
}

void MazeGameInput::Update() {
  MazeGame* g = G();
  if (!g || g->HasWin || g->Moving || g->Animing || m_Queue.empty()) return;
  MazeStage* stage = g->Stage();
  if (!stage || !stage->IsValid() || !g->GameStarted) {
    m_Queue.clear();
    return;
  }
  MoveDir dir = m_Queue.front();
  m_Queue.pop_front();
  ++m_Accepted;
  if (MazePlayer* p = g->Player()) stage->InitCountThisTurn = p->Count;
  switch (dir) {
    case MoveDir::Left: stage->ToLeft(); break;
    case MoveDir::Right: stage->ToRight(); break;
    case MoveDir::Up: stage->ToUp(); break;
    case MoveDir::Down: stage->ToDown(); break;
    default: break;
  }
}

// ---- info layer ----------------------------------------------------------------------

void MazeInfoLayer::Start() {
  if (m_ObjTestBtns) m_ObjTestBtns->SetActive(common::GameData::DevMode());
}

void MazeInfoLayer::Init(int vLevel) {
  if (m_ImgBtnSkip) {
    tween::Kill(m_ImgBtnSkip, false);
    m_ImgBtnSkip->gameObject()->SetActive(false);
  }
  if (m_LbLevel) m_LbLevel->text = "第" + std::to_string(vLevel) + "关";
}

void MazeInfoLayer::UpdateCount(int total, int cur) {
  if (m_LbTotal) m_LbTotal->text = "Total:" + std::to_string(total);
  if (m_LbRemain) m_LbRemain->text = "Remain:" + std::to_string(cur);
}

void MazeInfoLayer::ShowSkipBtn() {
  if (!m_ImgBtnSkip || m_ImgBtnSkip->gameObject()->activeSelf()) return;
  m_ImgBtnSkip->gameObject()->SetActive(true);
  common::level_kit::FadeInButton(m_ImgBtnSkip->gameObject(), 0.5f);
}

void MazeInfoLayer::Btn_Home() {
  if (auto* s = MazeGame::SoundMgr()) s->BtnSound();
  common::SceneNavi::NaviHome();
}

void MazeInfoLayer::Btn_Reset() {
  if (auto* s = MazeGame::SoundMgr()) s->BtnSound();
  MazeGame* g = G();
  if (!g || g->HasWin || !g->GameStarted) return;
  common::MyAndroid::Report("refresh_game");
  if (auto* gd = common::GameData::instance) gd->ShowRefreshAd();
  g->StartLevel(g->m_CurLevel, g->m_SkinIdx);
}

void MazeInfoLayer::Btn_Hint() {
  if (auto* s = MazeGame::SoundMgr()) s->BtnSound();
  if (MazeGame* g = G()) g->AskHint();
}

void MazeInfoLayer::Btn_Skip() {
  if (auto* s = MazeGame::SoundMgr()) s->BtnSound();
  MazeGame* g = G();
  if (!g || g->HasWin || g->Moving) return;
  const std::string key = MazeGame::Res() ? MazeGame::Res()->pf_MazeSkipDialog : common::MazeKit::pf_SkipDialog;
  common::level_kit::ShowDialog(key.c_str());
}

void MazeInfoLayer::Btn_Pause() {
  if (auto* s = MazeGame::SoundMgr()) s->BtnSound();
  MazeGame* g = G();
  if (!g || g->HasWin || g->Moving) return;
  const std::string key = MazeGame::Res() ? MazeGame::Res()->pf_MazePauseDialog : common::MazeKit::pf_PauseDialog;
  common::level_kit::ShowDialog(key.c_str());
}

namespace {
bool TestButtonsLive(MazeGame* g) {
  return g && common::GameData::DevMode() && g->GameStarted && !g->Moving && !g->HasWin && !g->Animing;
}
}  // namespace

void MazeInfoLayer::Btn_Add1() {
  MazeGame* g = G();
  if (TestButtonsLive(g) && g->Player()) g->Player()->Add1();
}

void MazeInfoLayer::Btn_Minus1() {
  MazeGame* g = G();
  if (TestButtonsLive(g) && g->Player()) g->Player()->Minus1();
}

void MazeInfoLayer::Btn_PreLevel() {
  MazeGame* g = G();
  if (!g || !common::GameData::DevMode()) return;
  g->StartLevel(g->m_CurLevel <= 1 ? 55 : g->m_CurLevel - 1, -1);
}

void MazeInfoLayer::Btn_NextLevel() {
  MazeGame* g = G();
  if (!g || !common::GameData::DevMode()) return;
  g->StartLevel(g->m_CurLevel + 1, -1);
}

// ---- fail layer ------------------------------------------------------------------------

void MazeFail::OnCreate() { common::level_kit::PrepareDialog(m_tContent); }

void MazeFail::Start() {
  common::level_kit::PopIn(m_tContent);
  common::MyAndroid::ShowDialogAd();
}

void MazeFail::OnDestroy() { common::MyAndroid::HideDialogAd(); }

void MazeFail::Btn_Home() {
  if (auto* s = MazeGame::SoundMgr()) s->BtnSound();
  common::SceneNavi::NaviHome();
}

void MazeFail::Btn_Replay() {
  if (auto* s = MazeGame::SoundMgr()) s->BtnSound();
  if (MazeGame* g = G()) g->StartLevel(g->m_CurLevel, -1);
}

void MazeFail::Btn_Revive() {
  if (m_ReqingVideo) return;
  if (auto* s = MazeGame::SoundMgr()) s->BtnSound();
  m_ReqingVideo = true;
  engine::Ref<MazeFail> self(this);
  common::MyBehaviourExt::DelayRun(this, common::level_kit::kVideoGuard, [self] {
    if (MazeFail* f = self.get()) f->m_ReqingVideo = false;
  });
  MazeGame* g = G();
  const int serial = g ? g->Serial() : 0;
  common::MyAndroid::PlayVideoAd("fail", [self, serial] {
    MazeGame* game = G();
    // A reward for a layer that is gone (a new level) grants nothing.
    if (!self.get() || !game || game->Serial() != serial) return;
    game->CloseFailLayer();
    game->Revive();
    game->Moving = false;
  });
}

// ---- registration ------------------------------------------------------------------------

ENGINE_REGISTER(MazeGame, "maze::MazeGame") {
  t.Field("HasWin", &MazeGame::HasWin)
      .Field("Moving", &MazeGame::Moving)
      .Field("Animing", &MazeGame::Animing)
      .Field("GameStarted", &MazeGame::GameStarted)
      .Field("UserMoveStep", &MazeGame::UserMoveStep)
      .Field("CurLevel", &MazeGame::m_CurLevel)
      .Field("m_Player", &MazeGame::m_Player)
      .Field("m_MazeData", &MazeGame::m_MazeData)
      .Field("m_Camera", &MazeGame::m_Camera)
      .Field("m_Light", &MazeGame::m_Light)
      .Field("m_MazeRes", &MazeGame::m_MazeRes)
      .Field("m_MazeSoundMgr", &MazeGame::m_MazeSoundMgr)
      .Field("m_tFakePlayer", &MazeGame::m_tFakePlayer)
      .Field("m_MazeInfoLayer", &MazeGame::m_MazeInfoLayer)
      .Field("m_MazeGameInput", &MazeGame::m_MazeGameInput)
      .Field("m_SkinsFile", &MazeGame::m_SkinsFile)
      .Field("m_EndColors", &MazeGame::m_EndColors)
      .Field("m_SkinIdx", &MazeGame::m_SkinIdx)
      .Field("m_LoadFailures", &MazeGame::m_LoadFailures)
      .Field("m_CoinDialogShown", &MazeGame::m_CoinDialogShown)
      .Field("m_LastHint", &MazeGame::m_LastHint)
      .Field("m_HintsShown", &MazeGame::m_HintsShown)
      .Field("m_StuckNotices", &MazeGame::m_StuckNotices)
      .Property("StuckBusy", [](const MazeGame* g) { return g->m_Stuck.Busy(); })
      .Property("SkinIdx", [](const MazeGame* g) { return g->m_SkinIdx; })
      .Property("SkinCount", [](const MazeGame* g) { return static_cast<int>(g->m_Skins.size()); })
      .Property("CachedLevels", [](const MazeGame* g) { return g->m_LevelCache.Count(); })
      .Property("m_ObjWinOrFailLayer", [](const MazeGame* g) { return g->m_ObjWinOrFailLayer.get(); })
      .Property("m_ObjLevel", [](const MazeGame* g) { return g->m_ObjLevel.get(); });
}

ENGINE_REGISTER_DERIVED(MazePsData, "maze::MazePsData", common::VirtualLevelData) {}

ENGINE_REGISTER(MazeRes, "maze::MazeRes") {
  t.Field("pf_MazeFail", &MazeRes::pf_MazeFail)
      .Field("pf_MazeWin", &MazeRes::pf_MazeWin)
      .Field("pf_MazeSkipDialog", &MazeRes::pf_MazeSkipDialog)
      .Field("pf_MazePauseDialog", &MazeRes::pf_MazePauseDialog)
      .Field("pf_NormalCoin3d", &MazeRes::pf_NormalCoin3d)
      .Field("pf_Coin3dDialog", &MazeRes::pf_Coin3dDialog);
}

ENGINE_REGISTER(MazeSoundMgr, "maze::MazeSoundMgr") {
  t.Field("m_MusicPlayer", &MazeSoundMgr::m_MusicPlayer)
      .Field("m_SoundPlayer", &MazeSoundMgr::m_SoundPlayer)
      .Field("m_Music", &MazeSoundMgr::m_Music)
      .Field("m_FxBtn", &MazeSoundMgr::m_FxBtn)
      .Field("m_GetCoin", &MazeSoundMgr::m_GetCoin)
      .Field("m_Win", &MazeSoundMgr::m_Win)
      .Field("m_Fx_Maze_Failed", &MazeSoundMgr::m_Fx_Maze_Failed)
      .Field("m_Fx_Maze_DropPanzi", &MazeSoundMgr::m_Fx_Maze_DropPanzi)
      .Field("m_Fx_Maze_ComboLst", &MazeSoundMgr::m_Fx_Maze_ComboLst)
      .Field("m_Fx_Maze_NoPanzi", &MazeSoundMgr::m_Fx_Maze_NoPanzi)
      .Field("m_Played", &MazeSoundMgr::m_Played)
      .Property("LastSound", [](const MazeSoundMgr* s) { return s->m_History.empty() ? std::string() : s->m_History.back(); });
}

ENGINE_REGISTER(MazeGameInput, "maze::MazeGameInput") {
  t.Field("ValidDrag", &MazeGameInput::ValidDrag)
      .Field("m_AccDelta", &MazeGameInput::m_AccDelta)
      .Field("m_LastAcceptTime", &MazeGameInput::m_LastAcceptTime)
      .Field("m_Accepted", &MazeGameInput::m_Accepted)
      .Property("QueueLength", [](const MazeGameInput* i) { return static_cast<int>(i->m_Queue.size()); });
}

ENGINE_REGISTER(MazeInfoLayer, "maze::MazeInfoLayer") {
  t.Field("m_LbLevel", &MazeInfoLayer::m_LbLevel)
      .Field("m_LbRemain", &MazeInfoLayer::m_LbRemain)
      .Field("m_LbTotal", &MazeInfoLayer::m_LbTotal)
      .Field("m_ImgBtnSkip", &MazeInfoLayer::m_ImgBtnSkip)
      .Field("m_ObjTestBtns", &MazeInfoLayer::m_ObjTestBtns)
      .Field("m_tBtnReset", &MazeInfoLayer::m_tBtnReset)
      .Handler("Btn_Home", &MazeInfoLayer::Btn_Home)
      .Handler("Btn_Reset", &MazeInfoLayer::Btn_Reset)
      .Handler("Btn_Hint", &MazeInfoLayer::Btn_Hint)
      .Handler("Btn_Skip", &MazeInfoLayer::Btn_Skip)
      .Handler("Btn_Pause", &MazeInfoLayer::Btn_Pause)
      .Handler("Btn_Add1", &MazeInfoLayer::Btn_Add1)
      .Handler("Btn_Minus1", &MazeInfoLayer::Btn_Minus1)
      .Handler("Btn_PreLevel", &MazeInfoLayer::Btn_PreLevel)
      .Handler("Btn_NextLevel", &MazeInfoLayer::Btn_NextLevel);
}

ENGINE_REGISTER(MazeFail, "maze::MazeFail") {
  t.Field("m_ReqingVideo", &MazeFail::m_ReqingVideo)
      .Field("m_tContent", &MazeFail::m_tContent)
      .Handler("Btn_Home", &MazeFail::Btn_Home)
      .Handler("Btn_Replay", &MazeFail::Btn_Replay)
      .Handler("Btn_Revive", &MazeFail::Btn_Revive);
}

}  // namespace maze
