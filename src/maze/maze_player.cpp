// The Maze player: its code-built model (a banded plate stack under a round
// character), the step runner of a slide, the award run, and the scripted
// moves (drop in, fall, hole, shake, win runs); the camera follower with its
// glides and win flight; the award strip's colouring and the box.
#include <algorithm>
#include <cmath>
#include <map>

#include "common/game_data.h"
#include "common/my_android.h"
#include "common/my_log.h"
#include "engine/log.h"
#include "engine/render/mesh.h"
#include "engine/runtime.h"
#include "maze/maze_game.h"
#include "maze/preview.h"

namespace maze {

using common::MyLog;
using engine::Quat;
using engine::Vec3;
namespace tween = engine::tween;

namespace {

MazeGame* G() { return MazeGame::instance; }

std::shared_ptr<engine::Material> Mat(const char* name, engine::Color c) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  m->color = c;
  return m;
}

// A stack of n plates one unit tall in all (the stack model is scaled to
// 0.2 a plate): two sub-meshes, plate and rim stripe, one band per plate.
std::shared_ptr<engine::Mesh> StackMesh(int n) {
  static std::map<int, std::shared_ptr<engine::Mesh>> cache;
  n = std::clamp(n, 1, 400);
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->subMeshes.resize(2);
  auto cyl = engine::Mesh::Cylinder(20);
  const float h = 1.0f / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    for (int part = 0; part < 2; ++part) {
      // The plate body and, at its top, a thin wider rim.
      const float y0 = static_cast<float>(i) * h + (part == 0 ? 0 : h * 0.72f);
      const float hh = part == 0 ? h * 0.72f : h * 0.28f;
      const float r = part == 0 ? 0.62f : 0.7f;
      uint32_t base = static_cast<uint32_t>(mesh->positions.size());
      for (size_t k = 0; k < cyl->positions.size(); ++k) {
        Vec3 p = cyl->positions[k];
        mesh->positions.push_back({p.x * r, y0 + (p.y + 1) * 0.5f * hh - 0.5f, p.z * r});
        mesh->normals.push_back(cyl->normals.empty() ? Vec3(0, 1, 0) : cyl->normals[k]);
      }
      for (uint32_t idx : cyl->subMeshes[0]) mesh->subMeshes[static_cast<size_t>(part)].push_back(base + idx);
    }
  }
  cache[n] = mesh;
  return mesh;
}

engine::GameObject* Part(engine::Runtime* rt, engine::Transform* parent, const char* name,
                         const std::shared_ptr<engine::Mesh>& mesh, const std::shared_ptr<engine::Material>& mat,
                         Vec3 pos, Vec3 scale) {
  engine::GameObject* o = rt->CreateObject(name, parent);
  o->transform().SetLocalPosition(pos);
  o->transform().SetLocalScale(scale);
  o->AddComponent<engine::MeshFilter>()->mesh = mesh;
  o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(mat);
  return o;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// ---- the model ---------------------------------------------------------------------

void MazePlayer::OnCreate() { BuildModel(); }

void MazePlayer::BuildModel() {
  engine::Runtime* rt = runtime();
  if (!m_tAcceptedCube) m_tAcceptedCube = &rt->CreateObject("AcceptedCube", &transform())->transform();;
  if (m_tAcceptedCube->childCount() == 0) {
    static auto plate = Mat("maze_stack_plate", {1.0f, 0.42f, 0.42f, 1});
    static auto rim = Mat("maze_stack_rim", {1.0f, 0.93f, 0.80f, 1});
    engine::GameObject* o = rt->CreateObject("StackModel", m_tAcceptedCube);
    o->AddComponent<engine::MeshFilter>()->mesh = StackMesh(1);
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({plate, rim});
  }
  m_tAccModel = m_tAcceptedCube->GetChild(0);
  if (!m_tRole) m_tRole = &rt->CreateObject("Role", &transform())->transform();;
  if (!m_tModel) m_tModel = &rt->CreateObject("Model", m_tRole)->transform();;
  if (m_tModel->childCount() == 0) {
    static auto body = Mat("maze_role_body", {0.25f, 0.62f, 1.0f, 1});
    static auto skin = Mat("maze_role_skin", {1.0f, 0.86f, 0.70f, 1});
    static auto dark = Mat("maze_role_eye", {0.12f, 0.12f, 0.18f, 1});
    static auto hat = Mat("maze_role_hat", {1.0f, 0.78f, 0.18f, 1});
    auto sphere = engine::Mesh::Sphere(16);
    auto capsule = engine::Mesh::Capsule(16);
    Part(rt, m_tModel, "Body", capsule, body, {0, 0.35f, 0}, {0.5f, 0.22f, 0.5f});
    Part(rt, m_tModel, "Head", sphere, skin, {0, 0.85f, 0}, {0.46f, 0.46f, 0.46f});
    Part(rt, m_tModel, "Hat", sphere, hat, {0, 1.04f, 0}, {0.42f, 0.18f, 0.42f});
    Part(rt, m_tModel, "EyeL", sphere, dark, {-0.09f, 0.9f, 0.2f}, {0.07f, 0.09f, 0.05f});
    Part(rt, m_tModel, "EyeR", sphere, dark, {0.09f, 0.9f, 0.2f}, {0.07f, 0.09f, 0.05f});
  }
}

void MazePlayer::Start() {
  if (!m_MazeCameraFollow) m_MazeCameraFollow = GetComponent<MazeCameraFollow>();
  if (!m_Animator && m_tModel) m_Animator = m_tModel->gameObject()->GetComponent<engine::Animator>();
  if (m_tAcceptedCube && m_tAcceptedCube->childCount() > 0) m_tAccModel = m_tAcceptedCube->GetChild(0);
}

// ---- placing -------------------------------------------------------------------------

Quat MazePlayer::GetRoadItemQuaternion(RoadItem* cell) const {
  if (cell && cell->m_InCurve) return engine::Euler(cell->transform().eulerAngles());
  return Quat{1, 0, 0, 0};
}

void MazePlayer::UpdateAcceptTransform(RoadItem* cell, int count, Vec3 pos, Quat q) {
  if (m_tAcceptedCube) m_tAcceptedCube->SetLocalRotation(q);
  if (m_tRole) m_tRole->SetLocalRotation(q);
  const float lift = cell && cell->m_InCurve ? 0.2f : 0.0f;
  if (m_tAccModel) {
    m_tAccModel->gameObject()->SetActive(count > 0);
    if (count > 0 && count != m_Bands) {
      if (auto* mf = m_tAccModel->gameObject()->GetComponent<engine::MeshFilter>()) mf->mesh = StackMesh(count);
      m_Bands = count;
    }
    m_tAccModel->SetLocalScale({1, static_cast<float>(count) * 0.2f, 1});
    m_tAccModel->SetLocalPosition({0, static_cast<float>(count) * 0.1f + lift + 0.1f, 0});
  }
  if (m_tRole) m_tRole->SetLocalPosition({0, static_cast<float>(count - 1) * 0.2f + lift + 0.1f + 0.2f, 0});
  transform().SetPosition(pos);
  if (MazeGame* g = G())
    if (g->InfoLayer()) g->InfoLayer()->UpdateCount(m_TotalCount, Count);
}

void MazePlayer::Place(RoadItem* cell) {
  if (!cell) return;
  UpdateAcceptTransform(cell, Count, cell->transform().position(), GetRoadItemQuaternion(cell));
}

void MazePlayer::SetTo(int r, int c, RoadItem* cell) {
  SetIdx(r, c);
  Place(cell);
}

void MazePlayer::TurnTo(MoveDir dir) {
  float yaw = 0;
  switch (dir) {
    case MoveDir::Left: yaw = -60; break;
    case MoveDir::Right: yaw = 120; break;
    case MoveDir::Up: yaw = 30; break;
    case MoveDir::Down: yaw = 210; break;
    default: break;
  }
  if (m_tModel) m_tModel->SetLocalEulerAngles({0, yaw, 0});
}

void MazePlayer::StopAll() {
  if (m_StepRoutine) StopRoutine(m_StepRoutine);
  if (m_AwardRoutine) StopRoutine(m_AwardRoutine);
  m_StepRoutine = m_AwardRoutine = 0;
  tween::Kill(gameObject());
  if (m_tRole) tween::Kill(m_tRole->gameObject());
  if (m_tModel) tween::Kill(m_tModel->gameObject());
  if (MazeGame* g = G())
    if (g->m_tFakePlayer) tween::Kill(g->m_tFakePlayer->gameObject());
  transform().SetLocalRotation(Quat{1, 0, 0, 0});
  StopSmoke();
}

void MazePlayer::InitPlayer(MazeBlock* block, std::function<void()> callback) {
  if (!block) return;
  const BlockData& d = block->GetBlockData();
  InCurve = false;
  SetIdx(d.m_InRowIdx, d.m_InColIdx);
  m_TotalCount = Count = 1;
  RoadItem* entry = block->GetRoadItem(0, d.m_InRowIdx, d.m_InColIdx);
  if (entry) {
    UpdateAcceptTransform(entry, Count, entry->transform().position(), Quat{1, 0, 0, 0});
    entry->gameObject()->SetActive(false);
  }
  if (m_MazeCameraFollow) m_MazeCameraFollow->InitCamera(block);
  TurnTo(MoveDir::Up);
  if (m_Animator) m_Animator->Play("idle");
  if (!m_tRole) {
    if (callback) callback();
    return;
  }
  Vec3 p = m_tRole->localPosition();
  m_tRole->SetLocalPosition({p.x, p.y + 5, p.z});
  tween::LocalMoveY(*m_tRole, p.y, 0.5f).OnComplete([callback] {
    if (callback) callback();
  });
}

void MazePlayer::Add1() {
  ++Count;
  if (MazeGame* g = G())
    if (g->Stage()) Place(g->Stage()->GetRoadItem());
}

void MazePlayer::Minus1() {
  if (Count <= 1) return;
  --Count;
  if (MazeGame* g = G())
    if (g->Stage()) Place(g->Stage()->GetRoadItem());
}

void MazePlayer::PlaySmoke() {
  if (m_PsSmoke) m_PsSmoke->Play();
}

void MazePlayer::StopSmoke() {
  if (m_PsSmoke) m_PsSmoke->Stop();
}

void MazePlayer::PlayWinMove(int gridCount, std::function<void()> callback) {
  PlaySmoke();
  tween::LocalMoveZ(transform(), transform().localPosition().z + static_cast<float>(gridCount),
                    static_cast<float>(gridCount) * MazeConstant::kEndMovePieceTime)
      .SetEase(engine::Ease::Linear)
      .OnComplete([this, callback] {
        MyLog::Info("准备播放得奖动画...................");
        StopSmoke();
        if (callback) callback();
      });
}

void MazePlayer::PlayFailMove(MoveDir dir, std::function<void()> callback) {
  PlaySmoke();
  const Vec3 p = transform().localPosition();
  auto seq = tween::NewSequence();
  seq.Append(tween::LocalMoveX(transform(), p.x + (dir == MoveDir::Left ? -1.f : 1.f), 0.03f));
  seq.Append(tween::LocalMoveY(transform(), p.y - 20, 1.0f).SetEase(engine::Ease::InQuad));
  seq.AppendCallback([this, callback] {
    StopSmoke();
    if (callback) callback();
  });
  seq.SetLink(gameObject());
}

void MazePlayer::MoveToNextHole(RoadItem* cell) {
  PpHole* hole = cell ? cell->gameObject()->GetComponent<PpHole>() : nullptr;
  PpHole* partner = hole ? hole->m_NextHole : nullptr;
  MazeGame* g = G();
  if (!partner) {
    engine::Log::Error("maze: a hole without its partner; the player stays");
    return;
  }
  const float depth = CalHeight();
  if (g) g->Animing = true;
  const Vec3 to = partner->transform().position();
  RoadItem* dst = partner->gameObject()->GetComponent<RoadItem>();
  auto seq = tween::NewSequence();
  seq.Append(tween::MoveY(transform(), transform().position().y - depth, 0.4f));
  seq.Append(tween::MoveZ(transform(), to.z, 0.1f));
  seq.AppendCallback([this, to, depth] {
    transform().SetPosition({to.x, transform().position().y, to.z});
    tween::MoveY(transform(), transform().position().y + depth, 0.4f).OnComplete([] {
      if (MazeGame* gg = G()) gg->Animing = false;
    });
  });
  seq.SetLink(gameObject());
  if (dst) SetIdx(dst->m_RowIdx, dst->m_ColIdx);
}

void MazePlayer::Shake(MoveDir dir) {
  if ((dir != MoveDir::Left && dir != MoveDir::Right) || Count > 15) return;
  MazeGame* g = G();
  if (g) g->Animing = true;
  tween::PunchRotation(transform(), {0, 0, 5}, 0.1f, 10, 1).OnComplete([] {
    if (MazeGame* gg = G()) gg->Animing = false;
  });
}

void MazePlayer::PlayWin(bool perfect) {
  if (m_Animator) m_Animator->Play(perfect ? "jump" : "celebrate");
}

void MazePlayer::PlayBoom() {
  if (MazeGame* g = G())
    if (g->m_MazeSoundMgr) g->m_MazeSoundMgr->FireworksSound();
  if (m_PsBoom) {
    m_PsBoom->gameObject()->SetActive(true);
    m_PsBoom->Play();
  }
}

// ---- the slide -----------------------------------------------------------------------

void MazePlayer::UpdateRoadItem(MazeStage* stage, const PathCell& cell, const PathCell& last, int count, int i,
                                bool marked) {
  MazeGame* g = G();
  RoadItem* item = stage->CellObject(cell);
  MazeSoundMgr* snd = g ? g->m_MazeSoundMgr : nullptr;
  if (cell.kind != CellKind::Block) {
    if (!item || item->gameObject()->activeSelf()) return;
    --Count;
    if ((stage->InitCountThisTurn - Count) % 2 != 0 && snd) snd->PlaySound(snd->m_Fx_Maze_DropPanzi, 0.4f);
    stage->UpdateRoadItem(cell, false);
    return;
  }
  if (marked && g) g->CheckCamera(cell, last, count - i);
  stage->TakeCoinAt(cell);
  const int v = cell.value;
  const bool isLast = cell == last;
  if (MazeId::IsArrow(v) || v == MazeId::Stop || v == MazeId::Blank || v == MazeId::Hole || v == MazeId::Bridge) return;
  if (v == MazeId::Prevent) {
    stage->UpdateRoadItem(cell, isLast);
    return;
  }
  if (!item || !item->gameObject()->activeSelf()) return;
  ++Count;
  if (snd) snd->MazeGetPanziSound(stage->InitCountThisTurn, Count);
  ++m_TotalCount;
  stage->UpdateRoadItem(cell, isLast);
}

void MazePlayer::StartMove(const MovePlan& plan, std::function<void()> callback) {
  if (m_StepRoutine) StopRoutine(m_StepRoutine);
  MazeGame* g = G();
  m_StartBlock = g && g->Stage() ? g->Stage()->m_BlockIdx : 0;
  m_StartInCurve = InCurve;
  TurnTo(plan.dir);
  m_StepRoutine = StartRoutine(ProcessBrick2(plan.path, plan.marked, std::move(callback)));
}

engine::Routine MazePlayer::ProcessBrick2(std::vector<PathCell> path, bool marked, std::function<void()> callback) {
  MazeGame* g = G();
  MazeStage* stage = g ? g->Stage() : nullptr;
  if (!stage || path.empty()) co_return;
  engine::Ref<MazeStage> stageRef(stage);
  const int count = static_cast<int>(path.size());
  const PathCell last = path.back();
  int index = 0;
  float elapsed = 0;
  auto posOf = [&](const PathCell& p) {
    RoadItem* r = stage->CellObject(p);
    return r ? r->transform().position() : transform().position();
  };
  Vec3 prevPos = transform().position(), nextPos = posOf(path[0]);
  Quat prevRot = m_tAcceptedCube ? m_tAcceptedCube->rotation() : Quat{1, 0, 0, 0};
  Quat nextRot = GetRoadItemQuaternion(stage->CellObject(path[0]));
  co_await engine::NextFrame{};
  while (true) {
    if (!stageRef.get()) co_return;
    elapsed += runtime()->time.deltaTime;
    PathCell cell = path[static_cast<size_t>(index)];
    const float step = cell.kind == CellKind::Block ? MazePlayer::kPieceTime : 2 * MazePlayer::kPieceTime;
    if (elapsed >= step) {
      elapsed -= step;
      UpdateRoadItem(stage, cell, last, count, index, marked);
      ++index;
      if (index >= count) {
        RoadItem* r = stage->CellObject(cell);
        UpdateAcceptTransform(r, Count, posOf(cell), GetRoadItemQuaternion(r));
        co_await engine::NextFrame{};
        m_StepRoutine = 0;
        if (stageRef.get() && callback) callback();
        co_return;
      }
      prevPos = posOf(cell);
      prevRot = GetRoadItemQuaternion(stage->CellObject(cell));
      nextPos = posOf(path[static_cast<size_t>(index)]);
      nextRot = GetRoadItemQuaternion(stage->CellObject(path[static_cast<size_t>(index)]));
    }
    const float e = Clamp01(elapsed / step);
    RoadItem* cur = stage->CellObject(path[static_cast<size_t>(index)]);
    UpdateAcceptTransform(cur, Count, prevPos + (nextPos - prevPos) * e, glm::slerp(prevRot, nextRot, e));
    co_await engine::NextFrame{};
  }
}

void MazePlayer::SmoothMove(int n, std::function<void()> callback) {
  if (m_AwardRoutine) StopRoutine(m_AwardRoutine);
  m_AwardRoutine = StartRoutine(AsyncUpdate(n, std::move(callback)));
}

engine::Routine MazePlayer::AsyncUpdate(int n, std::function<void()> callback) {
  MazeGame* g = G();
  MazeStage* stage = g ? g->Stage() : nullptr;
  AwardLayer* strip = stage ? stage->m_AwardLayer : nullptr;
  engine::Ref<MazeStage> stageRef(stage);
  engine::Transform* fake = g ? g->m_tFakePlayer : nullptr;
  auto stackPos = [this] { return m_tAcceptedCube ? m_tAcceptedCube->position() : transform().position(); };
  if (fake) fake->SetPosition(stackPos());
  PlaySmoke();
  if (strip && n > 0) {
    const int init = stage->InitCountThisTurn;
    int index = 0;
    float elapsed = 0;
    Vec3 prevPos = transform().position();
    RoadItem* slot = strip->GetRoadItem(0);
    Vec3 nextPos = slot ? slot->transform().position() : prevPos;
    co_await engine::NextFrame{};
    while (stageRef.get()) {
      elapsed += runtime()->time.deltaTime;
      const float step = MazeConstant::kEndMovePieceTime;
      slot = strip->GetRoadItem(index);
      if (elapsed >= step) {
        elapsed -= step;
        --Count;
        if (g->m_MazeSoundMgr) g->m_MazeSoundMgr->MazeDropPanziSound(init, Count, 3);
        if (slot) slot->gameObject()->SetActive(true);
        ++index;
        if (index >= n) {
          if (slot) UpdateAcceptTransform(slot, Count, slot->transform().position(), GetRoadItemQuaternion(slot));
          break;
        }
        prevPos = slot ? slot->transform().position() : prevPos;
        RoadItem* nx = strip->GetRoadItem(index);
        nextPos = nx ? nx->transform().position() : prevPos;
      }
      const float e = Clamp01(elapsed / step);
      UpdateAcceptTransform(strip->GetRoadItem(index), Count, prevPos + (nextPos - prevPos) * e, Quat{1, 0, 0, 0});
      if (fake) fake->SetPosition(stackPos());
      co_await engine::NextFrame{};
    }
  }
  if (fake) fake->SetPosition(stackPos());
  StopSmoke();
  co_await engine::NextFrame{};
  m_AwardRoutine = 0;
  if (stageRef.get() && callback) callback();
}

// ---- the camera -----------------------------------------------------------------------

void MazeCameraFollow::Start() {
  if (!m_tCamera)
    if (engine::Camera* c = MazeGame::GameCamera()) m_tCamera = &c->transform();
}

engine::Transform* MazeCameraFollow::Marker() const {
  MazeGame* g = G();
  return g ? g->m_tFakePlayer : nullptr;
}

float MazeCameraFollow::CalculateX(MazeBlock* block) const {
  if (!block) return transform().position().x;
  // The cells stand one unit apart; the entry's x less its column is column 0's.
  const BlockData& d = block->GetBlockData();
  RoadItem* entry = block->GetRoadItem(0, d.m_InRowIdx, d.m_InColIdx);
  const float x0 = entry ? entry->transform().position().x - static_cast<float>(d.m_InColIdx) : 0;
  return x0 + static_cast<float>(d.m_ColCount - 1) * 0.5f;
}

void MazeCameraFollow::UpdateDeltaOffset(MazeBlock* block) {
  Vec3 offset{0, 0, 0};
  const int cols = block ? block->GetBlockData().m_ColCount : 0;
  if (cols > kStrandColumnCount && m_tCamera) offset = m_tCamera->forward() * -static_cast<float>(cols - kStrandColumnCount);
  m_DeltaOffset = offset - m_LastOffset;
  m_LastOffset = offset;
}

void MazeCameraFollow::StopAll() {
  m_Animing = false;
  m_Closing = false;
  if (m_CloseRoutine) StopRoutine(m_CloseRoutine);
  m_CloseRoutine = 0;
  if (m_tCamera) tween::Kill(m_tCamera->gameObject());
  m_CameraMode = CameraMode::Unknow;
}

void MazeCameraFollow::InitCamera(MazeBlock* block) {
  Start();
  if (!m_tCamera) return;
  StopAll();
  // A new level starts from nothing: no pull-back carried over.
  m_LastOffset = m_Acc = m_DeltaOffset = Vec3{0, 0, 0};
  m_tCamera->SetLocalEulerAngles({60, 0, 0});
  m_TestOffset = {0, 20, -10};
  m_CameraPoint = transform().position() + m_TestOffset;
  m_tCamera->SetPosition(m_CameraPoint);
  m_DstPointX = CalculateX(block);
  UpdateDeltaOffset(block);
  m_CameraPoint.x = m_DstPointX + m_Acc.x;
  m_CameraPoint.y += m_DeltaOffset.y;
  m_CameraPoint.z += m_DeltaOffset.z;
  m_TestOffset.z = m_CameraPoint.z - transform().position().z;
  m_tCamera->SetPosition(m_CameraPoint);
  m_CameraMode = CameraMode::NoFollow;
}

void MazeCameraFollow::LockFollow() {
  MyLog::Info(">>>>>>>>>>>>>>LockFollow");
  m_CameraMode = CameraMode::Follow;
  if (m_tCamera) m_TestOffset.x = m_tCamera->position().x - transform().position().x;
}

void MazeCameraFollow::UnlockFollow(MazeBlock* block, Vec3 lastCellPos, int count) {
  m_CameraMode = CameraMode::NoFollow;
  m_Animing = true;
  m_InitPointX = m_tCamera ? m_tCamera->position().x : 0;
  m_DstPointX = CalculateX(block);
  m_Duration = std::max(static_cast<float>(count) * 0.03f, 0.16f);
  m_Elapsed = 0;
  if (m_tCamera) m_CameraPoint = m_tCamera->position();
  UpdateDeltaOffset(block);
  m_DeltaOffset.z = lastCellPos.z + m_TestOffset.z + m_DeltaOffset.z - m_CameraPoint.z;
  m_Acc = {0, 0, 0};
  m_yVelocity = m_DeltaOffset.y / m_Duration;
  m_zVelocity = m_DeltaOffset.z / m_Duration;
  m_tmpRoadItemPos = lastCellPos;
}

Vec3 MazeCameraFollow::Calculate(float t) const { return QuadBezier(p0, p1, p2, t); }

void MazeCameraFollow::UpdateCameraForward(engine::Transform* target, float t) {
  if (!m_tCamera || !target) return;
  Vec3 to = target->position() - m_tCamera->position();
  if (glm::length(to) < 1e-4f) return;
  Quat want = engine::LookRotation(glm::normalize(to));
  m_tCamera->SetRotation(glm::slerp(m_tCamera->rotation(), want, Clamp01(t)));
}

void MazeCameraFollow::FocusPlayer(float animTime) {
  MyLog::Info("animTime:" + std::to_string(animTime));
  m_CameraMode = CameraMode::Win;
  MazeGame* g = G();
  MazeStage* stage = g ? g->Stage() : nullptr;
  p0 = m_tCamera ? m_tCamera->position() : Vec3{0, 0, 0};
  engine::Transform* t1 = stage ? stage->transform().Find("paths/p1") : nullptr;
  engine::Transform* t2 = stage ? stage->transform().Find("paths/p2") : nullptr;
  p1 = t1 ? t1->position() : p0;
  p2 = t2 ? t2->position() : p0;
  m_Elapsed = 0;
  m_Duration = stage && stage->EndAnimTotalTime > 0 ? stage->EndAnimTotalTime : 1;
  m_Endt = Clamp01(animTime / m_Duration);
  m_Animing = true;
  MyLog::Info("Endt:" + std::to_string(m_Endt));
}

void MazeCameraFollow::CloseToPlayer() {
  if (!m_tCamera || !Marker()) return;
  if (m_CloseRoutine) StopRoutine(m_CloseRoutine);
  m_Closing = true;
  m_CloseRoutine = StartRoutine([](MazeCameraFollow* self) -> engine::Routine {
    engine::Ref<MazeCameraFollow> ref(self);
    const float end = 0.7f * glm::length(self->Marker()->position() - self->m_tCamera->position());
    while (ref.get() && self->m_Closing && self->m_tCamera && self->Marker()) {
      self->m_tCamera->SetPosition(self->m_tCamera->position() + self->m_tCamera->forward() * 0.2f);
      if (glm::length(self->Marker()->position() - self->m_tCamera->position()) <= end) {
        MyLog::Info("相机靠近结束....");
        break;
      }
      co_await engine::NextFrame{};
    }
    if (ref.get()) {
      self->m_Closing = false;
      self->m_CloseRoutine = 0;
    }
  }(this));
}

void MazeCameraFollow::LateUpdate() {
  if (!m_tCamera) return;
  const float dt = runtime()->time.deltaTime;
  const Vec3 player = transform().position();
  switch (m_CameraMode) {
    case CameraMode::Unknow:
      break;
    case CameraMode::Follow:
      m_CameraPoint.x = player.x + m_TestOffset.x;
      m_CameraPoint.z = player.z + m_TestOffset.z;
      m_tCamera->SetPosition(m_CameraPoint);
      break;
    case CameraMode::NoFollow:
      if (!m_Animing) {
        m_CameraPoint.z = player.z + m_TestOffset.z;
        m_tCamera->SetPosition(m_CameraPoint);
        break;
      }
      {
        m_Elapsed += dt;
        const float e = m_Elapsed / m_Duration;
        const float ec = Clamp01(e);
        m_CameraPoint.x = m_InitPointX + (m_DstPointX - m_InitPointX) * ec;
        m_Acc = m_DeltaOffset * ec;
        m_CameraPoint.x += m_Acc.x;
        const float part = e < 1 ? dt : dt - (m_Elapsed - m_Duration);
        m_CameraPoint.y += m_yVelocity * part;
        m_CameraPoint.z += m_zVelocity * part;
        m_tCamera->SetPosition(m_CameraPoint);
        if (e >= 1) {
          MyLog::Info("相机动画结束!");
          m_Animing = false;
          m_TestOffset.z = m_CameraPoint.z - m_tmpRoadItemPos.z;
        }
      }
      break;
    case CameraMode::Win:
      if (m_Animing) {
        m_Elapsed += dt;
        const float t = m_Elapsed / m_Duration;
        if (t >= 1 || t >= m_Endt) {
          MyLog::Info("==== win camera anim end!");
          UpdateCameraForward(Marker(), t);
          m_Animing = false;
        } else {
          m_tCamera->SetPosition(Calculate(t));
          UpdateCameraForward(Marker(), t);
        }
      } else if (!m_Closing) {
        UpdateCameraForward(Marker(), m_Endt);
      }
      break;
  }
  // The award strip's labels go where the strip shows now that the camera has moved.
  MazeGame* g = G();
  if (AwardLayer* strip = g && g->Stage() ? g->Stage()->m_AwardLayer : nullptr)
    if (auto* cam = m_tCamera->gameObject()->GetComponent<engine::Camera>()) strip->PlaceLabels(*cam);
}

// ---- the award strip's colouring and the box ---------------------------------------

void CeleBrate::Start() {
  auto* anim = GetComponent<engine::Animator>();
  if (!anim) return;
  engine::Ref<CeleBrate> self(this);
  m_Listener = anim->AddStateListener([self](const engine::AnimStateInfo& st, bool entered) {
    CeleBrate* c = self.get();
    if (!c || !entered || !st.IsName(c->m_State)) return;
    MazeGame* g = G();
    if (!g || !g->Stage()) return;
    engine::Transform* box = g->Stage()->transform().Find("Ends/Treasurebox");
    if (Treasurebox* t = box ? box->gameObject()->GetComponent<Treasurebox>() : nullptr) t->Open();
  });
}

void CeleBrate::OnDestroy() {
  if (m_Listener < 0) return;
  if (auto* anim = GetComponent<engine::Animator>()) anim->RemoveListener(m_Listener);
}

ENGINE_REGISTER(CeleBrate, "maze::CeleBrate") { t.Field("m_State", &CeleBrate::m_State); }

ENGINE_REGISTER(MazePlayer, "maze::MazePlayer") {
  t.Field("m_tAcceptedCube", &MazePlayer::m_tAcceptedCube)
      .Field("m_tRole", &MazePlayer::m_tRole)
      .Field("m_tModel", &MazePlayer::m_tModel)
      .Field("m_PsSmoke", &MazePlayer::m_PsSmoke)
      .Field("m_PsBoom", &MazePlayer::m_PsBoom)
      .Field("m_TotalCount", &MazePlayer::m_TotalCount)
      .Field("Count", &MazePlayer::Count)
      .Field("RowIdx", &MazePlayer::RowIdx)
      .Field("ColIdx", &MazePlayer::ColIdx)
      .Field("InCurve", &MazePlayer::InCurve);
}

ENGINE_REGISTER(MazeCameraFollow, "maze::MazeCameraFollow") {
  t.Field("m_tCamera", &MazeCameraFollow::m_tCamera)
      .Field("m_TestOffset", &MazeCameraFollow::m_TestOffset)
      .Property("m_CameraMode", [](const MazeCameraFollow* c) { return static_cast<int>(c->m_CameraMode); })
      .Field("m_Animing", &MazeCameraFollow::m_Animing)
      .Field("m_LastOffset", &MazeCameraFollow::m_LastOffset)
      .Field("m_Acc", &MazeCameraFollow::m_Acc)
      .Field("m_DeltaOffset", &MazeCameraFollow::m_DeltaOffset)
      .Field("m_Endt", &MazeCameraFollow::m_Endt);
}

}  // namespace maze

namespace maze {

void AwardLayer::StartCheck() {
  m_CheckFlag = true;
  const int items = ItemCount();
  if (static_cast<int>(m_Coloured.size()) != items) m_Coloured.assign(static_cast<size_t>(items), 0);
  StartRoutine([](AwardLayer* self) -> engine::Routine {
    engine::Ref<AwardLayer> ref(self);
    while (ref.get() && self->m_CheckFlag) {
      const int n = std::min(self->ItemCount(), static_cast<int>(self->m_Coloured.size()));
      for (int i = 0; i < n; ++i) {
        RoadItem* first = self->GetRoadItem(i * kAwardItemSlots);
        if (!first || !first->gameObject()->activeSelf()) continue;
        engine::Color c = self->m_ColorOf ? self->m_ColorOf(i) : engine::Color{1, 0.8f, 0.2f, 1};
        engine::Transform* item = self->transform().GetChild(i);
        for (engine::Transform* ch : item->children())
          if (ch->gameObject()->name == "Tile")
            if (auto* mr = ch->gameObject()->GetComponent<engine::MeshRenderer>()) mr->material()->color = c;
        if (!self->m_Coloured[static_cast<size_t>(i)]) {
          self->m_Coloured[static_cast<size_t>(i)] = 1;
          common::MyAndroid::Vibrate(100);
        }
      }
      co_await engine::Seconds{0.06f};
    }
  }(this));
}

int AwardLayer::ColouredCount() const {
  int n = 0;
  for (uint8_t c : m_Coloured) n += c;
  return n;
}

void Treasurebox::Start() {
  if (!m_Animator) m_Animator = gameObject()->GetComponentInChildren<engine::Animator>();
  if (transform().childCount() > 0) return;
  static auto wood = Mat("maze_box_wood", {0.78f, 0.45f, 0.18f, 1});
  static auto gold = Mat("maze_box_gold", {1.0f, 0.82f, 0.2f, 1});
  auto cube = engine::Mesh::Cube();
  Part(runtime(), &transform(), "Chest", cube, wood, {0, 0.45f, 0}, {1.4f, 0.9f, 1.0f});
  Part(runtime(), &transform(), "Band", cube, gold, {0, 0.45f, 0}, {1.45f, 0.18f, 1.05f});
  engine::GameObject* lid = runtime()->CreateObject("Lid", &transform());
  lid->transform().SetLocalPosition({0, 0.9f, 0.5f});
  Part(runtime(), &lid->transform(), "LidBoard", cube, wood, {0, 0.15f, -0.5f}, {1.45f, 0.3f, 1.05f});
  Part(runtime(), &lid->transform(), "Lock", cube, gold, {0, 0.05f, -1.05f}, {0.25f, 0.3f, 0.08f});
  m_tLid = &lid->transform();
}

void Treasurebox::Open() {
  if (m_Opened) return;
  m_Opened = true;
  if (m_Animator && m_Animator->HasState("Open")) m_Animator->Play("Open");
  if (m_tLid) tween::LocalRotate(*m_tLid, Vec3{-70, 0, 0}, 0.4f);
  if (MazeGame* g = G())
    if (g->Player()) g->Player()->PlayBoom();
}

}  // namespace maze
