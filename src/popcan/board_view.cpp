// The board's cell objects and the can's animations. Which cells a move
// reaches and covers comes from the rule core, so the game, the generator
// and the solver agree.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/physics/components.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "popcan/game.h"

namespace popcan {

using common::MoveDir;
using common::MyLog;
using engine::Vec3;
namespace tween = engine::tween;

ENGINE_REGISTER(BrickItem, "popcan::BrickItem") {
  t.Field("RowIdx", &BrickItem::RowIdx).Field("ColIdx", &BrickItem::ColIdx);
}

ENGINE_REGISTER(Board, "popcan::Board") {
  t.Field("m_tWallLayer", &Board::m_tWallLayer)
      .Field("m_tEmptyLayer", &Board::m_tEmptyLayer)
      .Field("m_tUp", &Board::m_tUp)
      .Field("m_tDown", &Board::m_tDown)
      .Field("m_tLeft", &Board::m_tLeft)
      .Field("m_tRight", &Board::m_tRight)
      .Property("boardMap", &Board::boardMap)
      .Property("rows", &Board::rows)
      .Property("cols", &Board::cols)
      .Property("emptyCount", &Board::emptyCount)
      .Property("winAnimDone", &Board::winAnimDone);
}

// Fills the cell data first, then makes one object per cell from it. The pairs hold x and then y,
// unlike Level::floor, which holds row and then column, so the two lists cannot be swapped. Pairs
// outside the board are ignored.
void Board::Init(int rowCount, int columnCount, const std::vector<IndexPair>& lstXY, int minx, int miny) {
  m_Data.rows = rowCount;
  m_Data.cols = columnCount;
  m_Data.cells.assign(static_cast<size_t>(rowCount) * columnCount, kBlocked);
  for (const IndexPair& p : lstXY) {
    int r = p.colIdx - miny, c = p.rowIdx - minx;  // the pair holds (x, y)
    if (m_Data.Inside(r, c)) m_Data.At(r, c) = kEmpty;
  }
  MyLog::Info("1111=>rowCount:" + std::to_string(rowCount) + ",columnCount:" + std::to_string(columnCount));

  m_Positions.assign(m_Data.cells.size(), Vec3(0));
  m_BricksDict.clear();
  m_EmptyLst.clear();
  for (int r = 0; r < rowCount; ++r) {
    for (int c = 0; c < columnCount; ++c) {
      Vec3 p = GetPosition(r, c);
      m_Positions[r * columnCount + c] = p;
      if (m_Data.At(r, c) == kEmpty) {
        engine::GameObject* cell = CreateEmptyItem(p.x, kEmptyInitY, p.z);
        // A floor cell whose object cannot be made stays kEmpty in the data, so it still has to be
        // covered; it only has nothing to paint or to wave.
        if (!cell) continue;
        BrickItem* item = cell->GetComponent<BrickItem>();
        if (!item) item = cell->AddComponent<BrickItem>();
        // The item carries its own row and column because RandomBrick and WinAnim work from the
        // item list, not from the dictionary.
        item->RowIdx = r;
        item->ColIdx = c;
        m_BricksDict[{r, c}] = cell;
        m_EmptyLst.push_back(item);
      } else if (engine::GameObject* wall = CreateReplacedItem(p.x, kWallInitY, p.z)) {
        wall->name = "Replaced";
      }
    }
  }
  // The side pieces sit 10 units beyond half the board: with 12 rows, the upper one is at z 16 and
  // the lower at z -16.
  float halfRows = rowCount / 2.0f, halfCols = columnCount / 2.0f;
  if (m_tUp) m_tUp->SetLocalPosition({0, kWallInitY, halfRows + 10});
  if (m_tDown) m_tDown->SetLocalPosition({0, kWallInitY, -10 - halfRows});
  if (m_tLeft) m_tLeft->SetLocalPosition({-10 - halfCols, kWallInitY, 0});
  if (m_tRight) m_tRight->SetLocalPosition({halfCols + 10, kWallInitY, 0});
}

// Centres the board on the origin, with columns along x and rows along z. With 4 columns, columns
// 1 and 2 lie half an item left and right of the middle; with 5, column 2 is exactly at 0.
Vec3 Board::GetPosition(int rowIdx, int colIdx) const {
  return {(colIdx - m_Data.cols / 2.0f + 0.5f) * kItemSize, 0, (rowIdx - m_Data.rows / 2.0f + 0.5f) * kItemSize};
}

namespace {
// Without a parent layer the piece goes under the host itself. Returns null, after logging, when
// the piece cannot be made, and callers must allow for that.
engine::GameObject* MakeItem(engine::Component* host, const std::string& key, engine::Transform* parent, Vec3 p) {
  engine::Transform* under = parent ? parent : &host->transform();
  engine::GameObject* obj = engine::InstantiateByKey(*host->runtime(), key, under);
  if (!obj) {
    MyLog::Error("popcan: cannot make the cell piece \"" + key + "\"");
    return nullptr;
  }
  obj->transform().SetLocalPosition(p);
  return obj;
}
}  // namespace

engine::GameObject* Board::CreateReplacedItem(float x, float y, float z) {
  PopcanRes* res = PopcanGame::Res();
  return MakeItem(this, res ? res->pf_BrickItem : "pf_BrickItem", m_tWallLayer, {x, y, z});
}

engine::GameObject* Board::CreateEmptyItem(float x, float y, float z) {
  PopcanRes* res = PopcanGame::Res();
  engine::GameObject* obj = MakeItem(this, res ? res->pf_BrickEmpty : "pf_BrickEmpty", m_tEmptyLayer, {x, y, z});
  // Uncovered cells share the board material, which shows the skin's init texture.
  if (obj && PopcanGame::instance && PopcanGame::instance->m_Mat)
    for (auto* mr : obj->GetComponentsInChildren<engine::MeshRenderer>(true))
      mr->SetSharedMaterial(PopcanGame::instance->m_Mat);
  return obj;
}

// Covers a cell in the data at once and delays only its picture. The next move and the count of
// empty cells therefore see the final state while the can is still moving. Returns false for a
// blocked or outside cell; a cell already covered is accepted again.
bool Board::FillDelay(int rowIdx, int colIdx, float delay) {
  if (!m_Data.Inside(rowIdx, colIdx)) {
    MyLog::Error("rowIdx:" + std::to_string(rowIdx) + " or colIdx:" + std::to_string(colIdx) + " out of bounds!");
    return false;
  }
  if (m_Data.At(rowIdx, colIdx) == kBlocked) return false;
  m_Data.At(rowIdx, colIdx) = kFilled;
  // A roll can ask for a time at or below zero, because the paint offset is taken off its delay;
  // such a cell is painted now.
  if (delay <= 0) {
    ShowFilled(rowIdx, colIdx);
  } else {
    tween::DelayedCall(delay, [this, rowIdx, colIdx] { ShowFilled(rowIdx, colIdx); }).SetLink(this);
  }
  return true;
}

void Board::ShowFilled(int rowIdx, int colIdx) {
  auto it = m_BricksDict.find({rowIdx, colIdx});
  // The cell may have no object, either because none was made or because it is not floor.
  if (it == m_BricksDict.end() || !it->second) return;
  PopcanSkin* skin = PopcanGame::instance ? PopcanGame::instance->GetSkin() : nullptr;
  if (!skin) return;
  skin->Build();
  for (auto* mr : it->second->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    engine::Material* m = mr->material();  // the cell's own copy from now on
    if (m) m->mainTexture = skin->fill;
  }
}

// Reads the data, not the pictures, so it can reach 0 before the last cell is painted.
int Board::emptyCount() const {
  int n = 0;
  for (int v : m_Data.cells) n += v == kEmpty;
  return n;
}

// Picks among all floor cells that have an object, covered ones included, since covering a cell
// does not take it off the list. Gives {-1, -1} when the list is empty.
IndexPair Board::RandomBrick() const {
  if (m_EmptyLst.empty()) return {-1, -1};
  int i = runtime()->random.Range(0, static_cast<int>(m_EmptyLst.size()));
  return {m_EmptyLst[i]->RowIdx, m_EmptyLst[i]->ColIdx};
}

std::string Board::ToString() const {
  std::ostringstream s;
  // The highest row is printed first, so that Up on the board is also up in the text.
  for (int r = m_Data.rows - 1; r >= 0; --r) {
    for (int c = 0; c < m_Data.cols; ++c) s << m_Data.At(r, c) << ",";
    s << "\n";
  }
  return s.str();
}

// Sends a wave over the floor from the corner at row 0, column 0. Each cell starts 0.02 s after
// the one before it in the sorted order and takes 0.8 s to rise and fall, so 51 cells end after 50
// * 0.02 + 0.8 = 1.8 s. The callback runs then, once winAnimDone is set.
void Board::WinAnim(std::function<void()> cb) {
  m_WinAnimDone = false;
  std::vector<BrickItem*> order = m_EmptyLst;
  // Sorts by diagonal: (0,2), (1,1) and (2,0) share the sum 2. The stable sort keeps cells of one
  // diagonal in the row order in which Init made them.
  std::stable_sort(order.begin(), order.end(), [](const BrickItem* a, const BrickItem* b) {
    return a->RowIdx + a->ColIdx < b->RowIdx + b->ColIdx;
  });
  float factor = PopcanGame::instance && PopcanGame::instance->m_MapLayer ? PopcanGame::instance->m_MapLayer->Factor : 1;
  // The rise shrinks as the map layer's factor grows: factor 2 gives 0.8. A factor of zero or less
  // is treated as 1, which avoids dividing by zero.
  float rise = 1.6f / (factor > 0 ? factor : 1);
  auto done = [this, cb] {
    m_WinAnimDone = true;
    if (cb) cb();
  };
  // Must come before the timing below, where size() - 1 would wrap round to a huge unsigned number
  // for an empty list.
  if (order.empty()) {
    done();
    return;
  }
  // The last cell's rise and fall ends the wave; timed on the board so the
  // callback runs even if a cell object goes first.
  tween::DelayedCall((order.size() - 1) * 0.02f + 0.8f, done).SetLink(this);
  Player* can = PopcanGame::instance ? PopcanGame::instance->player() : nullptr;
  bool canWaved = false;
  for (size_t i = 0; i < order.size(); ++i) {
    engine::Transform& t = order[i]->transform();
    // The resting height is read before any tween starts, so the cell comes back down to where it
    // was.
    float y = t.localPosition().y;
    auto seq = tween::NewSequence();
    seq.AppendInterval(i * 0.02f)
        .Append(tween::LocalMoveY(t, y + rise, 0.4f).SetEase(engine::Ease::OutQuad))
        .Append(tween::LocalMoveY(t, y, 0.4f).SetEase(engine::Ease::OutQuad));
    seq.SetLink(order[i]->gameObject());
    // A lying can is on two cells, so the flag lets only the first one reached lift it; two
    // sequences would fight over its height.
    if (!canWaved && can && can->At(order[i]->RowIdx, order[i]->ColIdx)) {
      canWaved = true;
      common::MyAndroid::Vibrate(250);
      engine::Transform& ct = can->transform();
      ct.SetLocalScale({1, 1, 1});
      float cy = ct.localPosition().y;
      auto cs = tween::NewSequence();
      // The can waits as long as its cell does but rises 2.5 times as high.
      cs.AppendInterval(i * 0.02f)
          .Append(tween::LocalMoveY(ct, cy + 2.5f * rise, 0.4f).SetEase(engine::Ease::OutQuad))
          .Append(tween::LocalMoveY(ct, cy, 0.4f).SetEase(engine::Ease::OutQuad));
      cs.SetLink(can->gameObject());
    }
  }
}

// ---- the can ----

ENGINE_REGISTER(Player, "popcan::Player") {
  t.Field("m_LayDir", &Player::m_LayDir)
      .Field("m_RowIdx0", &Player::m_RowIdx0)
      .Field("m_ColumnIdx0", &Player::m_ColumnIdx0)
      .Field("m_RowIdx1", &Player::m_RowIdx1)
      .Field("m_ColumnIdx1", &Player::m_ColumnIdx1)
      .Field("m_DebugRotatePoint", &Player::m_DebugRotatePoint)
      .Field("m_Board", &Player::m_Board);
}

// The collider may be missing; ColliderBounds and SnapToPose then fall back to fixed sizes.
void Player::OnCreate() { m_BoxCollider = GetComponent<engine::BoxCollider>(); }

// Stands the can above its start cell and drops it from height 11 to 1 in 0.4 s. The start cell is
// covered only on landing, and the callback runs after that, so a caller can rely on the cell
// being covered. m_Board should be set beforehand, or the can lands at the origin and covers
// nothing.
void Player::Init(int rowIdx, int colIdx, std::function<void()> callback) {
  m_LayDir = LayDir::Stand;
  m_RowIdx0 = m_RowIdx1 = rowIdx;
  m_ColumnIdx0 = m_ColumnIdx1 = colIdx;
  Vec3 p = m_Board ? m_Board->GetPosition(rowIdx, colIdx) : Vec3(0);
  transform().SetLocalPosition({p.x, 11, p.z});
  transform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
  tween::LocalMoveY(transform(), 1, 0.4f).OnComplete([this, rowIdx, colIdx, callback] {
    if (PopcanSoundMgr* s = PopcanGame::SoundMgr()) s->PopcanPlayerInit();
    if (m_Board) m_Board->FillDelay(rowIdx, colIdx, 0);
    if (callback) callback();
  });
}

int Player::CalMoveCount(MoveDir d) const {
  if (!m_Board) return 0;
  return MoveCount(m_Board->m_Data, pose(), d);
}

// Time grows in steps, not per cell: up to 1 cell takes one kAnimTime, 2 to 4 take two, and 5 or
// more take three. A roll of 10 cells therefore lasts as long as one of 5.
float Player::CalTotalTime(int count) {
  if (count <= 1) return kAnimTime;
  if (count <= 4) return kAnimTime * 2;
  return kAnimTime * 3;
}

bool Player::Move(MoveDir d) {
  PopcanGame* game = PopcanGame::instance;
  MoveResult plan;
  if (!m_Board || !PlanMove(m_Board->m_Data, pose(), d, plan)) {
    StandShake(d);
    return false;
  }
  if (game) {
    game->UserMoveStep += 1;
    game->Moving = true;
    game->Animing = true;
    game->m_Hint.Played(d);
  }
  m_MoveDir = d;
  bool horizontal = d == MoveDir::Left || d == MoveDir::Right;
  float totalTime;
  if (plan.roll) {
    m_RowIdx0 = plan.pose.r0;
    m_ColumnIdx0 = plan.pose.c0;
    m_RowIdx1 = plan.pose.r1;
    m_ColumnIdx1 = plan.pose.c1;
    if (PopcanSoundMgr* s = PopcanGame::SoundMgr()) s->PlaySound(s->m_PopCanRoll, 1);
    totalTime = CalTotalTime(plan.count);
    auto onEnd = [this] {
      common::MyAndroid::Vibrate(150);
      if (PopcanSoundMgr* s = PopcanGame::SoundMgr()) s->PopcanCollisionWall();
      SnapToPose();
      if (PopcanGame::instance) PopcanGame::instance->Animing = false;
    };
    if (horizontal)
      RollHor(d, totalTime, plan.count, onEnd);
    else
      RollVert(d, totalTime, plan.count, onEnd);
    // plan.covered holds the pairs in the order the can reaches them.
    for (int k = 1; k <= plan.count; ++k) {
      float delay = totalTime / plan.count * k - kOffsetPaintTime;
      const IndexPair& a = plan.covered[2 * (k - 1)];
      const IndexPair& b = plan.covered[2 * (k - 1) + 1];
      m_Board->FillDelay(a.rowIdx, a.colIdx, delay);
      m_Board->FillDelay(b.rowIdx, b.colIdx, delay);
    }
  } else {
    m_RowIdx0 = plan.pose.r0;
    m_ColumnIdx0 = plan.pose.c0;
    m_RowIdx1 = plan.pose.r1;
    m_ColumnIdx1 = plan.pose.c1;
    ResetAnimCount(2);
    Step(d, kTipTime, [this] { OnAllAnimEnd(); });
    if (horizontal)
      UpdateLeftRightLayDir(kTipTime, [this] { OnAllAnimEnd(); });
    else
      UpdateTopDownLayDir(kTipTime, [this] { OnAllAnimEnd(); });
    totalTime = kTipTime;
  }
  DelayEndAnim(totalTime);
  return true;
}

// Gives the world-axis box around the collider as it is turned at this moment, by transforming its
// eight corners and taking the extremes. This is why the same pivot rule works for a standing and
// for a lying can.
void Player::ColliderBounds(Vec3& centre, Vec3& size) const {
  Vec3 half(0.45f, 1.06f, 0.45f), off(0);
  if (m_BoxCollider) {
    half = m_BoxCollider->size * 0.5f;
    off = m_BoxCollider->center;
  }
  const engine::Mat4& m = transform().localToWorld();
  Vec3 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i choose the sign on x, y and z: i = 5 is +x, -y, +z.
    Vec3 corner = off + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    Vec3 w = Vec3(m * engine::Vec4(corner, 1));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  centre = (lo + hi) * 0.5f;
  size = hi - lo;
}

// The pivot is the bottom edge of the world box on the side the can moves to, so the can tips over
// that edge instead of sinking into the floor. The sign of the angle makes the top fall in the
// move's direction. Returns false for a direction that is not one of the four, leaving the outputs
// unset.
bool Player::GetRotateInfo(MoveDir moveDir, Vec3& worldAxis, float& degress, Vec3& worldPos) {
  Vec3 c, s;
  ColliderBounds(c, s);
  switch (moveDir) {
    case MoveDir::Left:
      degress = 90, worldAxis = {0, 0, 1}, worldPos = {c.x - s.x / 2, c.y - s.y / 2, c.z};
      break;
    case MoveDir::Right:
      degress = -90, worldAxis = {0, 0, 1}, worldPos = {c.x + s.x / 2, c.y - s.y / 2, c.z};
      break;
    case MoveDir::Up:
      degress = 90, worldAxis = {1, 0, 0}, worldPos = {c.x, c.y - s.y / 2, c.z + s.z / 2};
      break;
    case MoveDir::Down:
      degress = -90, worldAxis = {1, 0, 0}, worldPos = {c.x, c.y - s.y / 2, c.z - s.z / 2};
      break;
    default:
      MyLog::Error("unknow moveDir!");
      return false;
  }
  m_DebugRotatePoint = worldPos;
  return true;
}

// Swings the position around the pivot and applies the turn in front of the current rotation, so
// the axis is a world axis however the can lies. The axis must not be zero, as it is normalized.
void Player::RotateAround(const Vec3& pivot, const Vec3& axis, float degrees) {
  engine::Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  engine::Transform& t = transform();
  t.SetPosition(pivot + q * (t.position() - pivot));
  t.SetRotation(q * t.rotation());
}

// Tips the can a quarter turn about a pivot fixed at the start. RotateAround adds to the current
// pose, so each frame applies only the progress since the last one: going from 0.25 to 0.40 of a
// 90 degree turn adds 13.5 degrees.
void Player::Step(MoveDir moveDir, float spendTime, std::function<void()> callback) {
  Vec3 axis, pivot;
  float turn = 0;
  // The callback does not run on this path. Move gets here only after PlanMove has accepted one of
  // the four directions.
  if (!GetRotateInfo(moveDir, axis, turn, pivot)) return;
  // Held by shared pointers because the tween's functions run long after this method has returned.
  auto prev = std::make_shared<float>(0.f);
  auto value = std::make_shared<float>(0.f);
  tween::To([value] { return *value; }, [value](float v) { *value = v; }, 1.f, spendTime)
      .SetEase(engine::Ease::Linear)
      .SetLink(gameObject())
      .OnUpdate([this, prev, value, pivot, axis, turn] {
        RotateAround(pivot, axis, (*value - *prev) * turn);
        *prev = *value;
      })
      .OnComplete([callback] {
        if (callback) callback();
      });
}

// Two tweens run side by side: one slides the can one unit per cell, the other spins it about its
// own centre by 90 degrees per cell. Three cells to the right make +3 on x and -270 degrees about
// z. Since the pivot is the can's position, the spin does not disturb the slide.
void Player::RollHor(MoveDir moveDir, float totalTime, int count, std::function<void()> callback) {
  float sign = moveDir == MoveDir::Right ? 1.f : -1.f;
  tween::LocalMoveX(transform(), sign * count, totalTime).SetRelative();
  auto prev = std::make_shared<float>(0.f);
  auto value = std::make_shared<float>(0.f);
  float perCell = moveDir == MoveDir::Left ? 90.f : -90.f;
  tween::To([value] { return *value; }, [value](float v) { *value = v; }, 1.f, totalTime)
      .SetLink(gameObject())
      .OnUpdate([this, prev, value, count, perCell] {
        RotateAround(transform().position(), {0, 0, 1}, (*value - *prev) * count * perCell);
        *prev = *value;
      })
      .OnComplete([this, callback] { OpEndAnim(Axis::X, false, callback); });
}

// Works as RollHor does, but along z with the spin about x. Slide and spin are both linear over
// the same time, which keeps the turn matched to the distance.
void Player::RollVert(MoveDir moveDir, float totalTime, int count, std::function<void()> callback) {
  float sign = moveDir == MoveDir::Up ? 1.f : -1.f;
  tween::LocalMoveZ(transform(), sign * count, totalTime).SetRelative().SetEase(engine::Ease::Linear);
  auto prev = std::make_shared<float>(0.f);
  auto value = std::make_shared<float>(0.f);
  float perCell = moveDir == MoveDir::Up ? 90.f : -90.f;
  tween::To([value] { return *value; }, [value](float v) { *value = v; }, 1.f, totalTime)
      .SetEase(engine::Ease::Linear)
      .SetLink(gameObject())
      .OnUpdate([this, prev, value, count, perCell] {
        RotateAround(transform().position(), {1, 0, 0}, (*value - *prev) * count * perCell);
        *prev = *value;
      })
      .OnComplete([this, callback] { OpEndAnim(Axis::Z, false, callback); });
}

// Switches between standing and lying: a standing can takes the given direction, a lying one
// stands up. Move must have stored the new indices first, because the cells to cover are read from
// them.
void Player::UpdateLayDir(LayDir lying, Axis axis, float spendTime, std::function<void()> callback) {
  m_LayDir = m_LayDir == LayDir::Stand ? lying : LayDir::Stand;
  PopcanSoundMgr* s = PopcanGame::SoundMgr();
  if (m_LayDir != LayDir::Stand) {
    if (s) s->PlaySound(s->m_PopCanFallDown, 1);
    if (m_Board) {
      m_Board->FillDelay(m_RowIdx0, m_ColumnIdx0, spendTime);
      m_Board->FillDelay(m_RowIdx1, m_ColumnIdx1, spendTime);
    }
    // The squash waits for the tip to finish, and the callback comes after it, so a tip reports
    // its end later than Step does.
    OpEndAnim(axis, true, callback);
  } else {
    if (s) s->PlaySound(s->m_PopCanStandUp, 1);
    // Both index pairs name the same cell when the can stands, so one fill is enough.
    if (m_Board) m_Board->FillDelay(m_RowIdx0, m_ColumnIdx0, spendTime);
    tween::DelayedCall(spendTime, [callback] {
      if (callback) callback();
    }).SetLink(gameObject());
  }
}

void Player::UpdateLeftRightLayDir(float spendTime, std::function<void()> callback) {
  UpdateLayDir(LayDir::LayHor, Axis::Z, spendTime, std::move(callback));
}

void Player::UpdateTopDownLayDir(float spendTime, std::function<void()> callback) {
  UpdateLayDir(LayDir::LayVert, Axis::X, spendTime, std::move(callback));
}

// Squashes the can to 0.85 along one axis and back, 0.12 s in all, then runs the callback. A roll
// calls it once the travel is over and needs no delay; a tip calls it at the start and asks for
// the wait.
void Player::OpEndAnim(Axis axis, bool needDelay, std::function<void()> callback) {
  engine::Transform& t = transform();
  auto seq = tween::NewSequence();
  if (needDelay) seq.AppendInterval(kTipTime);
  auto squash = [&t, axis](float v, float d) {
    switch (axis) {
      case Axis::X: return tween::ScaleX(t, v, d);
      case Axis::Y: return tween::ScaleY(t, v, d);
      default: return tween::ScaleZ(t, v, d);
    }
  };
  seq.Append(squash(0.85f, 0.06f)).Append(squash(1.f, 0.06f)).AppendCallback([axis, callback] {
    if (callback) callback();
    // Indexed by the axis value, so the texts must stay in the order of the enum.
    static const char* names[] = {"Axis.X缩放动画结束!", "Axis.Y缩放动画结束!", "Axis.Z缩放动画结束!"};
    MyLog::Info(names[static_cast<int>(axis)]);
  });
  seq.SetLink(gameObject());
}

void Player::DelayEndAnim(float time) {
  // The game is looked up when the call fires, since it may be gone by then. The skip button is
  // asked for from the third counted move on.
  tween::DelayedCall(time, [] {
    PopcanGame* g = PopcanGame::instance;
    if (!g) return;
    if (g->UserMoveStep > 2 && g->m_InfoLayer) g->m_InfoLayer->ShowBtnSkip();
    g->Moving = false;
  }).SetLink(gameObject());
}

void Player::ResetAnimCount(int total) {
  m_Total = total;
  m_Complete = 0;
}

// Runs once for each part of a tip or stand-up; only the last to finish snaps the can and clears
// Animing, whichever part that is.
void Player::OnAllAnimEnd() {
  ++m_Complete;
  if (m_Complete < m_Total) return;
  SnapToPose();
  if (PopcanGame::instance) PopcanGame::instance->Animing = false;
}

// Puts the can exactly where its indices say. The animations add up many small turns and shifts,
// and without this step their rounding errors would carry over from move to move.
void Player::SnapToPose() {
  // A negative row means that the can has not been placed yet.
  if (!m_Board || m_RowIdx0 < 0) return;
  Vec3 a = m_Board->GetPosition(m_RowIdx0, m_ColumnIdx0), b = m_Board->GetPosition(m_RowIdx1, m_ColumnIdx1);
  // For a standing can both points are equal, so this is the cell's centre; for a lying one it is
  // the line between its two cells.
  Vec3 mid = (a + b) * 0.5f;
  engine::Transform& t = transform();
  // The height the can's own bounds give when it rests on the floor's top.
  float radius = 0.45f, halfHeight = 1.06f;
  if (m_BoxCollider) {
    radius = m_BoxCollider->size.x * 0.5f;
    halfHeight = m_BoxCollider->size.y * 0.5f;
  }
  // The bottom of the standing can, whose centre is at height 1. With the fallback sizes it is 1 -
  // 1.06 = -0.06, so a lying can is centred at -0.06 + 0.45 = 0.39.
  float bottom = 1.0f - halfHeight;
  float y = m_LayDir == LayDir::Stand ? 1.0f : bottom + radius;
  engine::Quat rot(1, 0, 0, 0);
  if (m_LayDir == LayDir::LayHor) rot = engine::Euler({0, 0, 90});
  if (m_LayDir == LayDir::LayVert) rot = engine::Euler({90, 0, 0});
  t.SetLocalPosition({mid.x, y, mid.z});
  t.SetLocalRotation(rot);
  t.SetLocalScale({1, 1, 1});
}

// Shows a blocked move by tilting the can 5 degrees towards it and back, 0.1 s each way. Only
// Animing is set, not Moving, as the can stays on its cells; each way out clears it again.
void Player::StandShake(MoveDir op) {
  if (PopcanGame::instance) PopcanGame::instance->Animing = true;
  Vec3 axis, pivot;
  float turn = 0;
  auto finish = [] {
    if (PopcanGame::instance) PopcanGame::instance->Animing = false;
  };
  if (!GetRotateInfo(op, axis, turn, pivot)) {
    finish();
    return;
  }
  float angle = turn > 0 ? 5.f : -5.f;
  auto value = std::make_shared<float>(0.f);
  auto prev = std::make_shared<float>(0.f);
  // Shared by both halves: progress goes from 0 to 1 and back to 0, so the steps of the second
  // half are negative and undo the tilt.
  auto apply = [this, value, prev, pivot, axis, angle] {
    RotateAround(pivot, axis, (*value - *prev) * angle);
    *prev = *value;
  };
  auto seq = tween::NewSequence();
  seq.Append(tween::To([value] { return *value; }, [value](float v) { *value = v; }, 1.f, 0.1f).OnUpdate(apply))
      .Append(tween::To([value] { return *value; }, [value](float v) { *value = v; }, 0.f, 0.1f).OnUpdate(apply))
      .AppendCallback([this, finish] {
        SnapToPose();
        finish();
      });
  seq.SetLink(gameObject());
}

}  // namespace popcan
