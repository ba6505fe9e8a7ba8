// The stage on each level template: builds the walls' grids and tile maps
// from the level text and the template, runs swipes (length, slide, paint),
// turns the house to the next wall, and detects the win.
#include <algorithm>
#include <cmath>

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "common/toast_mgr.h"
#include "engine/log.h"
#include "engine/physics/components.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "housepaint/hp_game.h"
#include "housepaint/house.h"

namespace housepaint {

using engine::Vec3;
namespace tween = engine::tween;

namespace {

const char* const kWallNames[4] = {"wallA", "wallB", "wallC", "wallD"};

HousePaintGame* Game() { return HousePaintGame::instance; }

}  // namespace

std::string HpStage::LevelName() const {
  const std::string& n = gameObject()->name;
  const std::string prefix = "Level_";
  std::string num = n.rfind(prefix, 0) == 0 ? n.substr(prefix.size()) : n;
  return "hpLevels/level_" + num;
}

void HpStage::Fail(const std::string& reason) {
  if (m_Broken) return;
  m_Broken = true;
  m_Error = reason;
  engine::Log::Error("housepaint: " + LevelName() + ": " + reason);
}

std::unordered_map<IndexPair, engine::Transform*> HpStage::ProcessWall(const std::string& wallName) {
  std::unordered_map<IndexPair, engine::Transform*> out;
  engine::Transform* node = transform().Find(wallName);
  if (!node) return out;
  for (engine::Transform* ch : node->children()) {
    const std::string& name = ch->gameObject()->name;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
      size_t at = name.find('_', start);
      parts.push_back(name.substr(start, at == std::string::npos ? std::string::npos : at - start));
      if (at == std::string::npos) break;
      start = at + 1;
    }
    if (parts.size() != 3) continue;
    int row = 0, col = 0;
    if (!ReadInt32(parts[1], row) || !ReadInt32(parts[2], col)) {
      engine::Log::Warn("housepaint: " + LevelName() + ": the tile \"" + wallName + "/" + name +
                        "\" has no row and column; skipped");
      continue;
    }
    out[IndexPair{row, col}] = ch;
  }
  return out;
}

void HpStage::OnCreate() {
  for (int i = 0; i < 4; ++i) m_tWalls[i] = transform().Find(kWallNames[i]);

  HpLevelData level;
  std::string err;
  if (!ParseLevel(m_TxtLevel, level, err)) {
    Fail(err);
    return;
  }
  m_WallCount = level.m_ValidCount;
  m_Faces.assign(level.m_Faces.begin(), level.m_Faces.begin() + m_WallCount);
  int widest = 0;
  for (const HpWallFace& f : m_Faces) widest = std::max(widest, f.m_ColumnCount);

  m_Dicts.clear();
  for (int i = 0; i < m_WallCount; ++i) {
    if (!m_tWalls[i]) {
      Fail(std::string("no wall node \"") + kWallNames[i] + "\"");
      return;
    }
    const std::string emptys = std::string(kWallNames[i]) + "/Emptys";
    if (!transform().Find(emptys)) {
      Fail("no node \"" + emptys + "\"");
      return;
    }
    m_Dicts.push_back(ProcessWall(emptys));
    const HpWallFace& f = m_Faces[static_cast<size_t>(i)];
    for (int r = 0; r < f.m_RowCount; ++r)
      for (int c = 0; c < f.m_ColumnCount; ++c) {
        if (!Passable(f.At(r, c)) || m_Dicts.back().count(IndexPair{r, c})) continue;
        const bool entry = r == f.m_EntryRowIdx && c == f.m_EntryColIdx;
        Fail("wall " + std::to_string(i) + ": the " + (entry ? "entry" : "free cell") + " (" + std::to_string(r) +
             "," + std::to_string(c) + ") has no tile");
        return;
      }
  }

  const std::string roleKey = HousePaintGame::Res() ? HousePaintGame::Res()->pf_HpRole : "pf_HpRole";
  engine::GameObject* role = engine::InstantiateByKey(*runtime(), roleKey, &transform());
  m_Role = role ? role->GetComponent<HpRole>() : nullptr;
  if (!m_Role) {
    Fail("the role \"" + roleKey + "\" cannot be created");
    return;
  }
  role->transform().SetLocalScale({0, 0, 0});
  const float s = StageScale(widest);
  transform().SetLocalScale({s, s, s});
  StartRoutine(QueryBulges());
}

engine::Routine HpStage::QueryBulges() {
  co_await engine::NextFrame{};
  m_BulgeDict.clear();
  for (int i = 0; i < 4; ++i) {
    engine::Transform* decos = transform().Find(std::string(kWallNames[i]) + "/Decos");
    if (!decos) continue;
    std::vector<BulgedComp*> list;
    std::vector<engine::Transform*> stack(decos->children().begin(), decos->children().end());
    while (!stack.empty()) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      if (auto* b = t->gameObject()->GetComponent<BulgedComp>()) list.push_back(b);
      for (engine::Transform* ch : t->children()) stack.push_back(ch);
    }
    if (!list.empty()) m_BulgeDict[i] = std::move(list);
  }
}

void HpStage::Start() {
  if (m_Broken) return;
  auto* gd = common::GameData::instance;
  if (gd && gd->WillShowSingleDialogAd) {
    gd->WillShowSingleDialogAd = false;
  } else {
    common::MyBehaviourExt::DelayOneFrameRun(this, [] { common::MyAndroid::ShowBanner(); });
  }
  if (gd && gd->NeedMapCoin()) PlaceCoin();
}

void HpStage::PlaceCoin() {
  // A wall at random, then a cell of it other than its entry (a coin under
  // the role as the wall starts would be taken without a move).
  const int a = runtime()->random.Range(0, m_WallCount);
  for (int k = 0; k < m_WallCount; ++k) {
    const int w = (a + k) % m_WallCount;
    const HpWallFace& f = m_Faces[static_cast<size_t>(w)];
    std::vector<std::pair<IndexPair, engine::Transform*>> cells;
    for (const auto& [key, node] : m_Dicts[static_cast<size_t>(w)])
      if (!(key.rowIdx == f.m_EntryRowIdx && key.colIdx == f.m_EntryColIdx) && f.InGrid(key.rowIdx, key.colIdx) &&
          Passable(f.At(key.rowIdx, key.colIdx)))
        cells.emplace_back(key, node);
    if (cells.empty()) continue;
    std::sort(cells.begin(), cells.end(), [](const auto& x, const auto& y) {
      return x.first.rowIdx != y.first.rowIdx ? x.first.rowIdx < y.first.rowIdx : x.first.colIdx < y.first.colIdx;
    });
    const auto& [cell, node] = cells[static_cast<size_t>(runtime()->random.Range(0, static_cast<int>(cells.size())))];
    const std::string key = HousePaintGame::Res() ? HousePaintGame::Res()->pf_HpCoin3d : "pf_HpCoin3d";
    engine::GameObject* coin = engine::InstantiateByKey(*runtime(), key, m_tWalls[w]);
    if (!coin) return;
    coin->transform().SetLocalPosition(node->localPosition() + Vec3{0, 0, -0.2f});
    if (auto* c = coin->GetComponent<HpCoin3d>()) c->SetTriggerCallback([this] { OnPickCoin3d(); });
    m_ObjCoin.reset(coin);
    m_CoinWall = w;
    m_CoinCell = cell;
    common::MyLog::Info("wallIdx:" + std::to_string(w));
    return;
  }
}

void HpStage::StartGame() {
  if (m_Broken || !m_Role) return;
  m_CurWallIdx = 0;
  InitRoleByWalIdx(0, [] {
    if (HousePaintGame* g = Game()) g->GameStarted = true;
  });
  DelayPaint(0, 0, m_Role->m_RowIdx, m_Role->m_ColIdx);
}

void HpStage::InitRoleByWalIdx(int wallIdx, std::function<void()> callback) {
  if (!m_Role || wallIdx < 0 || wallIdx >= m_WallCount) return;
  const HpWallFace& f = m_Faces[static_cast<size_t>(wallIdx)];
  engine::Transform* cell = GetRoadTransform(wallIdx, f.m_EntryRowIdx, f.m_EntryColIdx);
  if (cell) m_Role->transform().SetPosition(cell->position() + Vec3{0, 0, -0.25f});
  m_Role->SetIndex(f.m_EntryRowIdx, f.m_EntryColIdx);
  if (HousePaintGame* g = Game()) {
    // A hint plays one wall: its recorded line starts at the wall's entry.
    const auto& levels = WallSolutions();
    int real = CalculateRealLevel(g->m_CurLevel);
    std::vector<MoveDir> recorded;
    if (real < static_cast<int>(levels.size()) && wallIdx < static_cast<int>(levels[real].size()))
      common::LettersToMoves(levels[real][wallIdx], recorded);
    g->m_Hint.NewLevel(std::move(recorded));
  }
  m_Role->ScaleIn(wallIdx, std::move(callback));
}

void HpStage::UserMove() {
  HousePaintGame* g = Game();
  if (!g) return;
  ++g->UserMoveStep;
  if (g->UserMoveStep > 2 && g->m_HpInfoLayer) g->m_HpInfoLayer->ShowSkipBtn();
}

int HpStage::GetValue(int wallIdx, int rowIdx, int colIdx) const {
  if (wallIdx < 0 || wallIdx > 3 || wallIdx >= static_cast<int>(m_Faces.size())) {
    engine::Log::Error("wallIdx:" + std::to_string(wallIdx) + " error!");
    return TileId::Ignore;
  }
  const HpWallFace& f = m_Faces[static_cast<size_t>(wallIdx)];
  return f.InGrid(rowIdx, colIdx) ? f.At(rowIdx, colIdx) : TileId::Ignore;
}

bool HpStage::IsWallFullFilled(int wallIdx) const {
  if (wallIdx < 0 || wallIdx >= static_cast<int>(m_Faces.size())) return false;
  return housepaint::IsWallFullFilled(m_Faces[static_cast<size_t>(wallIdx)]);
}

bool HpStage::WillWin() const { return m_CurWallIdx == m_WallCount - 1 && IsWallFullFilled(m_CurWallIdx); }

int HpStage::CheckMoveCount(MoveDir dir, int rowIdx, int colIdx, int moveCount) {
  if (m_CurWallIdx < 0 || m_CurWallIdx >= static_cast<int>(m_Faces.size())) return 0;
  int n = housepaint::CheckMoveCount(m_Faces[static_cast<size_t>(m_CurWallIdx)], dir, rowIdx, colIdx, moveCount);
  if (n < 0) {
    engine::Log::Error("CheckMoveCount error! ");
    return 0;
  }
  return n;
}

int HpStage::CalMoveCount(MoveDir dir) {
  if (!m_Role || m_CurWallIdx < 0 || m_CurWallIdx >= static_cast<int>(m_Faces.size())) return 0;
  const HpWallFace& f = m_Faces[static_cast<size_t>(m_CurWallIdx)];
  const int n = ScanMoveCount(f, m_Role->m_RowIdx, m_Role->m_ColIdx, dir);
  return CheckMoveCount(dir, m_Role->m_RowIdx, m_Role->m_ColIdx, n);
}

engine::Tween HpStage::OnEndMoveHorAnim() {
  common::MyAndroid::Vibrate(150);
  return tween::PunchScale(m_Role->transform(), Vec3{0.2f, -0.2f, 0}, 0.1f, 10, 1);
}

engine::Tween HpStage::OnEndMoveVertAnim() {
  common::MyAndroid::Vibrate(150);
  return tween::PunchScale(m_Role->transform(), Vec3{-0.2f, 0.2f, 0}, 0.1f, 10, 1);
}

void HpStage::Move(MoveDir dir) {
  HousePaintGame* g = Game();
  if (m_Broken || !m_Role || !g) return;
  const int n = CalMoveCount(dir);
  if (n <= 0) return;
  if (g->m_HpSoundMgr) g->m_HpSoundMgr->HpCollisionWall();
  const int row = m_Role->m_RowIdx, col = m_Role->m_ColIdx;
  g->Moving = true;
  g->m_Hint.Played(dir);
  g->PlayPs(&m_Role->transform(), dir, n);

  // The stage-local axis of the swipe: horizontal ones turn with the house.
  Vec3 axis{0, 0, 0};
  if (dir == MoveDir::Up || dir == MoveDir::Down) {
    axis = {0, dir == MoveDir::Up ? 1.f : -1.f, 0};
  } else {
    static const Vec3 kRight[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    axis = kRight[((g->CameraRotateCount % 4) + 4) % 4] * (dir == MoveDir::Right ? 1.f : -1.f);
  }
  engine::Transform& t = m_Role->transform();
  const bool vertical = dir == MoveDir::Up || dir == MoveDir::Down;
  int endRow = row, endCol = col;
  Step(dir, n, endRow, endCol);
  engine::Ref<HpStage> self(this);
  tween::NewSequence()
      .Append(tween::LocalMove(t, axis * static_cast<float>(n) * TileSize, n * kFixedAnimTime).SetRelative())
      .Append(vertical ? OnEndMoveVertAnim() : OnEndMoveHorAnim())
      .AppendCallback([self, endRow, endCol] {
        HpStage* s = self.get();
        if (HousePaintGame* game = Game()) game->Moving = false;
        if (s && s->m_Role) s->m_Role->SetIndex(endRow, endCol);
      })
      .SetLink(gameObject());
  for (int i = 0; i < n; ++i) {
    int r = row, c = col;
    Step(dir, i + 1, r, c);
    DelayPaint(i * kFixedAnimTime, m_CurWallIdx, r, c);
  }
  UserMove();
}

void HpStage::DelayPaint(float delay, int wallIdx, int rowIdx, int colIdx) {
  if (wallIdx < 0 || wallIdx >= static_cast<int>(m_Faces.size())) return;
  HpWallFace& f = m_Faces[static_cast<size_t>(wallIdx)];
  if (!f.InGrid(rowIdx, colIdx)) return;
  f.At(rowIdx, colIdx) = TileId::Filled;
  engine::Transform* cell = GetRoadTransform(wallIdx, rowIdx, colIdx);
  if (!cell) return;
  engine::Ref<engine::GameObject> node(cell->gameObject());
  auto paint = [node] {
    engine::GameObject* o = node.get();
    HousePaintGame* g = Game();
    if (!o || !g) return;
    if (auto* mr = o->GetComponent<engine::MeshRenderer>()) mr->SetColor(g->FilledColor());
  };
  if (delay <= 0)
    paint();
  else
    common::MyBehaviourExt::DelayRun(this, delay, paint);
}

engine::Transform* HpStage::GetRoadTransform(int wallIdx, int rowIdx, int colIdx) const {
  if (wallIdx < 0 || wallIdx >= static_cast<int>(m_Dicts.size())) return nullptr;
  const auto& d = m_Dicts[static_cast<size_t>(wallIdx)];
  auto it = d.find(IndexPair{rowIdx, colIdx});
  return it == d.end() ? nullptr : it->second;
}

void HpStage::Check() {
  HousePaintGame* g = Game();
  if (m_Broken || !g || !IsWallFullFilled(m_CurWallIdx)) return;
  // One turn per complete wall: a swipe taken while the turn is pending (or
  // after the win began) finds the wall already complete and must not start
  // a second turn, which would skip a wall.
  if (m_TurnPending || m_WinStarted || g->HasWin) return;
  if (m_CurWallIdx < m_WallCount - 1) {
    m_TurnPending = true;
    StartRoutine(TurnRoutine());
  } else {
    m_WinStarted = true;
    common::MyLog::Warn("All End!  >>>> Win <<<< ");
    engine::Log::Info("All End!  >>>> Win <<<< ");
    StartRoutine(WinRoutine());
  }
}

engine::Routine HpStage::TurnRoutine() {
  while (Game() && (Game()->Moving || Game()->Animing)) co_await engine::NextFrame{};
  HousePaintGame* g = Game();
  if (!g) co_return;
  g->Animing = true;
  co_await engine::Seconds{0.3f};
  g = Game();
  if (!g) co_return;
  if (m_Role) m_Role->ScaleOut();
  BulgeRecover(m_CurWallIdx);
  if (g->m_HpSoundMgr) g->m_HpSoundMgr->HpChangeWall();
  engine::Ref<HpStage> self(this);
  g->AsyncRotateCamera([self] {
    HpStage* s = self.get();
    if (!s) return;
    if (s->m_CurWallIdx + 1 >= s->m_WallCount) {
      // Never past the last wall in play.
      common::MyLog::Warn("=========maybe error!");
      s->m_TurnPending = false;
      if (HousePaintGame* game = Game()) game->Animing = false;
      return;
    }
    ++s->m_CurWallIdx;
    s->InitRoleByWalIdx(s->m_CurWallIdx, [self] {
      if (HousePaintGame* game = Game()) game->Animing = false;
      if (HpStage* st = self.get()) st->m_TurnPending = false;
    });
    if (s->m_Role) s->DelayPaint(0, s->m_CurWallIdx, s->m_Role->m_RowIdx, s->m_Role->m_ColIdx);
    common::MyLog::Info("切换成功!");
  });
}

engine::Routine HpStage::WinRoutine() {
  if (HousePaintGame* g = Game()) g->HasWin = true;
  while (Game() && (Game()->Moving || Game()->Animing)) co_await engine::NextFrame{};
  if (m_Role) m_Role->ScaleOut();
  co_await engine::Seconds{0.3f};
  for (int w = m_CurWallIdx; w <= 3; ++w) BulgeRecover(w);
  if (HousePaintGame* g = Game()) g->PlayCameraEndAnim();
}

void HpStage::BulgeRecover(int recoverWallIdx) {
  common::MyLog::Info("BulgeRecover recoverWallIdx:" + std::to_string(recoverWallIdx));
  auto it = m_BulgeDict.find(recoverWallIdx);
  if (it == m_BulgeDict.end()) return;
  for (BulgedComp* b : it->second)
    if (b) b->Recover();
}

void HpStage::OnPickCoin3d() {
  HousePaintGame* g = Game();
  if (g && g->m_HpInfoLayer && g->m_HpInfoLayer->m_GameInput) g->m_HpInfoLayer->m_GameInput->ValidDrag = false;
  if (WillWin()) {
    common::GameData::AddCoin(common::level_kit::kPickupCoins);
    if (g && g->m_HpSoundMgr) g->m_HpSoundMgr->GetCoinSound();
    if (auto* toast = common::ToastMgr::instance) toast->CoinToast(common::level_kit::kPickupCoins);
  } else {
    const std::string key = HousePaintGame::Res() ? HousePaintGame::Res()->pf_HpCoin3dDialog
                                                  : common::HpKit::pf_Coin3dDialog;
    common::level_kit::ShowDialog(key.c_str());
  }
}

// ---- the role ----

void HpRole::Start() {
  HousePaintGame* g = Game();
  engine::Transform* model = m_tModel ? m_tModel : &transform();
  if (g)
    if (auto* mr = model->gameObject()->GetComponent<engine::MeshRenderer>()) mr->SetColor(g->FilledColor());
}

void HpRole::ScaleIn(int wallIdx, std::function<void()> callback) {
  engine::Transform& t = transform();
  t.SetLocalScale({0, 0, 0});
  const Vec3 to = wallIdx % 2 == 0 ? Vec3{1, 1, kScale} : Vec3{kScale, 1, 1};
  tween::Scale(t, to, 0.3f).OnComplete(std::move(callback)).SetLink(gameObject());
}

void HpRole::ScaleOut() { tween::Scale(transform(), Vec3{0, 0, 0}, 0.3f).SetLink(gameObject()); }

// ---- fittings ----

void BulgedComp::OnCreate() {
  if (m_BulgedType < 0 || m_BulgedType > 4 || !m_tModel) return;
  m_Scale = {1, m_InitScale, 1};
  m_tModel->SetLocalScale(m_Scale);
}

void BulgedComp::Recover() {
  if (m_Recoverd || !m_tModel) return;
  m_Recoverd = true;
  m_Scale = {1, m_FinalScale, 1};
  tween::Scale(*m_tModel, m_Scale, 0.1f).SetLink(gameObject());
}

// ---- the map coin ----

void HpCoin3d::Update() { transform().Rotate({0, 0, 3}); }

void HpCoin3d::OnTriggerEnter(const engine::Contact& c) {
  common::MyLog::Info(c.gameObject ? c.gameObject->name : std::string("?"));
  if (!c.gameObject || !c.gameObject->CompareTag("Player")) return;
  auto cb = m_Callback;
  runtime()->Destroy(gameObject());
  if (cb) cb();
}

}  // namespace housepaint
