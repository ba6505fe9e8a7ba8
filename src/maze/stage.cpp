#include "maze/stage.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "common/game_data.h"
#include "common/my_android.h"
#include "common/my_log.h"
#include "engine/physics/contact.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace maze {

using common::MoveDir;
using common::MyLog;
using engine::Vec3;
namespace tween = engine::tween;

ENGINE_REGISTER(RoadItem, "maze::RoadItem") {
  t.Field("m_RowIdx", &RoadItem::m_RowIdx)
      .Field("m_ColIdx", &RoadItem::m_ColIdx)
      .Field("m_InCurve", &RoadItem::m_InCurve)
      .Field("m_InSlope", &RoadItem::m_InSlope)
      .Field("m_LayerIdx", &RoadItem::m_LayerIdx)
      .Field("Value", &RoadItem::m_Value)
      .Field("m_NeddUpdateCameraOffset", &RoadItem::m_NeddUpdateCameraOffset);
}
ENGINE_REGISTER(PpHole, "maze::PpHole") { t.Field("m_NextHole", &PpHole::m_NextHole); }
ENGINE_REGISTER(PpPrevent, "maze::PpPrevent") {
  t.Field("m_Raised", &PpPrevent::m_Raised).Field("m_tModel", &PpPrevent::m_tModel);
}
ENGINE_REGISTER(MazeBlock, "maze::MazeBlock") {
  t.Field("m_TxtAsset", &MazeBlock::m_TxtAsset)
      .Field("m_TRoads1", &MazeBlock::m_TRoads1)
      .Field("m_TRoads2", &MazeBlock::m_TRoads2)
      .Field("m_Inited", &MazeBlock::m_Inited)
      .Property("HasSecondLayer", &MazeBlock::HasSecondLayer);
}
ENGINE_REGISTER(MazeCurve, "maze::MazeCurve") {
  t.Field("base", &MazeCurve::base)
      .Field("road", &MazeCurve::road)
      .Field("m_Inited", &MazeCurve::m_Inited)
      .Property("Count", &MazeCurve::GetCount)
      .Property("UnFilledCount", &MazeCurve::GetUnFilledCount);
}
ENGINE_REGISTER(AwardItem, "maze::AwardItem") {
  t.Field("m_Label", &AwardItem::m_Label).Field("m_Index", &AwardItem::m_Index);
}
ENGINE_REGISTER(AwardLayer, "maze::AwardLayer") {
  t.Property("Count", &AwardLayer::GetCount)
      .Field("m_CheckFlag", &AwardLayer::m_CheckFlag)
      .Property("ColouredCount", &AwardLayer::ColouredCount)
      .Property("LabelsShown", &AwardLayer::LabelsShown);
}
ENGINE_REGISTER(EndBlock, "maze::EndBlock") { t.Field("m_tEnd", &EndBlock::m_tEnd); }
ENGINE_REGISTER(Treasurebox, "maze::Treasurebox") { t.Field("m_Opened", &Treasurebox::m_Opened); }
ENGINE_REGISTER(MazeCoin3d, "maze::MazeCoin3d") {}
ENGINE_REGISTER(Sea, "maze::Sea") { t.Field("m_Speed", &Sea::m_Speed); }
ENGINE_REGISTER(PanziPool, "maze::PanziPool") {
  t.Field("pf_Panzi", &PanziPool::pf_Panzi).Field("m_AllCount", &PanziPool::m_AllCount).Property("IdleCount", &PanziPool::IdleCount);
}
ENGINE_REGISTER(BlockPrefabs, "maze::BlockPrefabs") {
  t.Field("pf_Block_1", &BlockPrefabs::pf_Block_1)
      .Field("pf_Block_2", &BlockPrefabs::pf_Block_2)
      .Field("pf_Road", &BlockPrefabs::pf_Road)
      .Field("pf_BaseCube", &BlockPrefabs::pf_BaseCube)
      .Field("pf_Bridge", &BlockPrefabs::pf_Bridge)
      .Field("pf_Stop", &BlockPrefabs::pf_Stop)
      .Field("pf_Prevent", &BlockPrefabs::pf_Prevent)
      .Field("pf_Hole", &BlockPrefabs::pf_Hole)
      .Field("pf_Arrow", &BlockPrefabs::pf_Arrow);
}
ENGINE_REGISTER(MazeGenAwards, "maze::MazeGenAwards") {
  t.Field("pf_AwaedItem", &MazeGenAwards::pf_AwaedItem)
      .Field("pf_Ends", &MazeGenAwards::pf_Ends)
      .Field("pf_Paths", &MazeGenAwards::pf_Paths);
}
ENGINE_REGISTER(MazeStage, "maze::MazeStage") {
  t.Field("m_Blocks", &MazeStage::m_Blocks)
      .Field("m_Curves", &MazeStage::m_Curves)
      .Field("m_tAwardLayer", &MazeStage::m_tAwardLayer)
      .Field("m_tEndBlock", &MazeStage::m_tEndBlock)
      .Field("m_CurDir", &MazeStage::m_CurDir)
      .Field("m_BlockIdx", &MazeStage::m_BlockIdx)
      .Field("m_LayerIdx", &MazeStage::m_LayerIdx)
      .Field("InitCountThisTurn", &MazeStage::InitCountThisTurn)
      .Field("EndAnimTotalTime", &MazeStage::EndAnimTotalTime)
      .Field("Perfect", &MazeStage::Perfect)
      .Field("BoxCoin", &MazeStage::BoxCoin)
      .Field("AwardTimes", &MazeStage::AwardTimes)
      .Field("m_Level", &MazeStage::m_Level)
      .Field("m_Valid", &MazeStage::m_Valid)
      .Property("AllInited", &MazeStage::AllInited)
      .Property("HasCoin", [](const MazeStage* s) { return static_cast<bool>(s->m_ObjCoin); });
}

// ---- cells ------------------------------------------------------------------

void RoadItem::InitNormal(int layerIdx, int rowIdx, int colIdx, int pValue) {
  m_LayerIdx = layerIdx;
  m_RowIdx = rowIdx;
  m_ColIdx = colIdx;
  m_Value = pValue;
  m_InCurve = false;
  m_InSlope = false;
  if (pValue == MazeId::Blank) gameObject()->SetActive(false);
}

void RoadItem::InitCurve(int idx) {
  m_RowIdx = m_ColIdx = idx;
  m_LayerIdx = -1;
  m_InCurve = true;
}

void RoadItem::InitSlope(int idx, int pValue) {
  m_RowIdx = m_ColIdx = idx;
  m_LayerIdx = 0;
  m_InSlope = true;
  m_Value = pValue;
}

void PpPrevent::Start() {
  if (m_tModel) {
    Vec3 p = m_tModel->localPosition();
    m_tModel->SetLocalPosition({p.x, kLowered, p.z});
  }
}

void PpPrevent::Raise() {
  if (m_Raised) {
    MyLog::Info("当前还是升起的");
    return;
  }
  m_Raised = true;
  if (!m_tModel) {
    MyLog::Warn("maze: a post without its model rises unseen");
    return;
  }
  Vec3 keep = m_tModel->localPosition();
  m_tModel->SetLocalPosition({keep.x, kRaisedY, keep.z});
  engine::Transform* model = m_tModel;
  tween::LocalMoveY(*m_tModel, keep.y, MazeTiming::kPostTime)
      .SetEase(engine::Ease::Linear)
      .OnComplete([this, model, keep] {
        model->SetLocalPosition(keep);
        m_Raised = false;
      });
}

// ---- materials --------------------------------------------------------------

MazeMaterials& MazeMaterials::Get() {
  static MazeMaterials m = [] {
    auto make = [](const char* name, engine::Color c) {
      auto mat = std::make_shared<engine::Material>();
      mat->name = name;
      mat->color = c;
      return mat;
    };
    MazeMaterials s;
    s.road = make("maze_road", {0.96f, 0.93f, 0.85f, 1});
    s.wall1 = make("maze_wall1", {0.36f, 0.62f, 0.95f, 1});
    s.wall2 = make("maze_wall2", {0.27f, 0.48f, 0.86f, 1});
    s.base = make("maze_base", {0.99f, 0.80f, 0.45f, 1});
    s.slope = make("maze_slope", {0.99f, 0.72f, 0.38f, 1});
    s.curveBase = make("maze_curve_base", {0.36f, 0.62f, 0.95f, 1});
    s.endBlock = make("maze_end_block", {0.27f, 0.48f, 0.86f, 1});
    s.awardLR = make("maze_award_lr", {0.85f, 0.85f, 0.90f, 1});
    s.bridge = make("maze_bridge", {0.99f, 0.80f, 0.45f, 1});
    s.plate = make("maze_plate", {1.0f, 0.42f, 0.42f, 1});
    s.post = make("maze_post", {0.98f, 0.82f, 0.16f, 1});
    s.hole = make("maze_hole", {0.12f, 0.12f, 0.18f, 1});
    s.arrow = make("maze_arrow", {0.20f, 0.80f, 0.45f, 1});
    s.stop = make("maze_stop", {0.90f, 0.25f, 0.30f, 1});
    s.triangle = make("maze_triangle", {0.60f, 0.40f, 0.90f, 1});
    return s;
  }();
  return m;
}

namespace {

engine::GameObject* Piece(engine::Component* host, engine::Transform* parent, const char* name,
                          const std::shared_ptr<engine::Mesh>& mesh, const std::shared_ptr<engine::Material>& mat,
                          Vec3 localPos, Vec3 scale) {
  engine::GameObject* o = host->runtime()->CreateObject(name, parent);
  o->transform().SetLocalPosition(localPos);
  o->transform().SetLocalScale(scale);
  o->AddComponent<engine::MeshFilter>()->mesh = mesh;
  o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(mat);
  return o;
}

void AddBox(engine::Mesh& m, Vec3 center, Vec3 size) {
  static const std::shared_ptr<engine::Mesh> kCube = engine::Mesh::Cube();
  const engine::Mesh& cube = *kCube;
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (size_t i = 0; i < cube.positions.size(); ++i) {
    m.positions.push_back(center + cube.positions[i] * size);
    m.normals.push_back(cube.normals.empty() ? Vec3(0, 1, 0) : cube.normals[i]);
  }
  if (m.subMeshes.empty()) m.subMeshes.emplace_back();
  for (uint32_t idx : cube.subMeshes[0]) m.subMeshes[0].push_back(base + idx);
}

}  // namespace

// ---- blocks -----------------------------------------------------------------

RoadItem* MazeBlock::GetRoadItem(int layerIdx, int rowIdx, int colIdx) const {
  const auto& d = layerIdx == 1 ? m_Dict2 : m_Dict1;
  auto it = d.find({rowIdx, colIdx});
  return it == d.end() ? nullptr : it->second;
}

engine::Transform* MazeBlock::GetTriangleTransform(int rowIdx, int colIdx) const {
  auto it = m_TriangleDict.find({rowIdx, colIdx});
  return it == m_TriangleDict.end() ? nullptr : it->second;
}

BlockSource MazeBlock::Source() const {
  BlockSource b;
  b.text = m_TxtAsset;
  auto names = [](engine::Transform* t) {
    std::vector<std::string> v;
    if (t)
      for (engine::Transform* c : t->children()) v.push_back(c->gameObject()->name);
    return v;
  };
  b.hasRoads1 = m_TRoads1 != nullptr;
  b.hasRoads2 = m_TRoads2 != nullptr;
  b.roads1 = names(m_TRoads1);
  if (m_TRoads1)
    for (engine::Transform* c : m_TRoads1->children()) b.roads1PostModel.push_back(c->Find("警示柱/Cylinder001") != nullptr);
  b.roads2 = names(m_TRoads2);
  if (engine::Transform* slopes = transform().Find("Slopes"))
    for (engine::Transform* ramp : slopes->children()) {
      engine::Transform* roads = ramp->Find("Roads");
      b.slopeHasRoads.push_back(roads != nullptr);
      b.slopes.push_back(names(roads));
    }
  b.bridges = names(transform().Find("Decos/Bridges"));
  b.bases = names(transform().Find("Decos/Bases"));
  return b;
}

void MazeBlock::InitBlock(const BlockData& data) {
  m_BlockData = data;
  const MazeMaterials& mats = MazeMaterials::Get();
  auto plate = engine::Mesh::Cylinder(20);
  auto cube = engine::Mesh::Cube();
  m_Dict1.clear();
  m_Dict1.reserve(static_cast<size_t>(data.m_RowCount) * data.m_ColCount);
  std::vector<PpHole*> holes;
  auto decorate = [&](RoadItem* item) {
    engine::Transform* t = &item->transform();
    int v = item->Value();
    if (v == MazeId::Road || MazeId::IsTriangle(v) || MazeId::IsSlope(v))
      Piece(this, t, "Plate", plate, mats.plate, {0, 0.08f, 0}, {0.62f, 0.04f, 0.62f});
    else if (v == MazeId::Stop)
      Piece(this, t, "StopMark", cube, mats.stop, {0, 0.02f, 0}, {0.8f, 0.04f, 0.8f});
    else if (v == MazeId::Hole)
      Piece(this, t, "HoleMark", plate, mats.hole, {0, 0.01f, 0}, {0.85f, 0.02f, 0.85f});
    else if (MazeId::IsArrow(v)) {
      engine::GameObject* a = Piece(this, t, "ArrowMark", cube, mats.arrow, {0, 0.03f, 0}, {0.25f, 0.05f, 0.7f});
      float yaw = v == MazeId::Arrow_Up ? 0.f : v == MazeId::Arrow_Right ? 90.f : v == MazeId::Arrow_Down ? 180.f : 270.f;
      a->transform().SetLocalEulerAngles({0, yaw, 0});
      Piece(this, &a->transform(), "Head", cube, mats.arrow, {0, 0, 0.45f}, {2.4f, 1, 0.3f});
    }
  };
  if (m_TRoads1) {
    for (engine::Transform* c : m_TRoads1->children()) {
      auto parts = SplitName(c->gameObject()->name);
      int r = 0, col = 0;
      if (parts.size() != 3 || !ParseInt32(parts[1], r) || !ParseInt32(parts[2], col) || !data.Inside(r, col)) continue;
      RoadItem* item = c->gameObject()->AddComponent<RoadItem>();
      int v = data.m_FirstLayerData[r][col];
      item->InitNormal(0, r, col, v);
      m_Dict1[{r, col}] = item;
      if (v == MazeId::Hole) holes.push_back(c->gameObject()->AddComponent<PpHole>());
      if (v == MazeId::Prevent) {
        PpPrevent* post = c->gameObject()->AddComponent<PpPrevent>();
        post->m_tModel = c->Find("警示柱/Cylinder001");
        if (post->m_tModel) {
          engine::Transform* model = post->m_tModel;
          if (!model->gameObject()->GetComponent<engine::MeshRenderer>()) {
            model->gameObject()->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Cylinder(16);
            model->gameObject()->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(mats.post);
            model->SetLocalScale({0.45f, 0.5f, 0.45f});
          }
        }
      }
      decorate(item);
    }
  }
  if (holes.size() >= 2) {
    holes[0]->m_NextHole = holes[1];
    holes[1]->m_NextHole = holes[0];
  }
  if (data.HasSecondLayer() && m_TRoads2) {
    m_Dict2.clear();
    for (engine::Transform* c : m_TRoads2->children()) {
      auto parts = SplitName(c->gameObject()->name);
      int r = 0, col = 0;
      if (parts.size() != 3 || !ParseInt32(parts[1], r) || !ParseInt32(parts[2], col) || !data.Inside(r, col)) continue;
      RoadItem* item = c->gameObject()->AddComponent<RoadItem>();
      item->InitNormal(1, r, col, data.m_SecondLayerData[r][col]);
      m_Dict2[{r, col}] = item;
      Piece(this, c, "Deck", cube, mats.base, {0, -0.12f, 0}, {1, 0.2f, 1});
      decorate(item);
    }
  }
  if (engine::Transform* slopes = transform().Find("Slopes"))
    for (engine::Transform* ramp : slopes->children()) {
      engine::Transform* roads = ramp->Find("Roads");
      if (!roads) continue;
      for (int i = 0; i < roads->childCount(); ++i) {
        engine::Transform* c = roads->GetChild(i);
        auto parts = SplitName(c->gameObject()->name);
        int r = 0, col = 0;
        if (parts.size() != 2 || !ParseInt32(parts[0], r) || !ParseInt32(parts[1], col) || !data.Inside(r, col)) continue;
        RoadItem* item = c->gameObject()->AddComponent<RoadItem>();
        item->InitSlope(i, data.m_FirstLayerData[r][col]);
        m_Dict1[{r, col}] = item;
        Piece(this, c, "Ramp", cube, mats.slope, {0, -0.1f, 0}, {1, 0.2f, 1});
        decorate(item);
      }
    }
  if (engine::Transform* bridges = transform().Find("Decos/Bridges"))
    for (engine::Transform* c : bridges->children()) {
      auto parts = SplitName(c->gameObject()->name);
      int r = 0, col = 0;
      if (parts.size() != 3 || !ParseInt32(parts[1], r) || !ParseInt32(parts[2], col) || !data.Inside(r, col)) continue;
      RoadItem* item = c->gameObject()->AddComponent<RoadItem>();
      item->InitNormal(0, r, col, MazeId::Bridge);
      m_Dict1[{r, col}] = item;
      for (float z : {-0.3f, 0.0f, 0.3f}) Piece(this, c, "Plank", cube, mats.bridge, {0, 0.02f, z}, {0.9f, 0.05f, 0.22f});
    }
  m_TriangleDict.clear();
  if (engine::Transform* bases = transform().Find("Decos/Bases"))
    for (engine::Transform* c : bases->children()) {
      auto parts = SplitName(c->gameObject()->name);
      int r = 0, col = 0;
      if (parts.size() != 3 || parts[0] != "Tri" || !ParseInt32(parts[1], r) || !ParseInt32(parts[2], col)) continue;
      m_TriangleDict[{r, col}] = c;
      if (!c->gameObject()->GetComponent<engine::MeshRenderer>()) {
        // A wedge in the cell's corner: a box turned on its diagonal.
        int v = data.Inside(r, col) ? data.m_FirstLayerData[r][col] : 0;
        float yaw = v == MazeId::LT_Triangle ? -45.f : v == MazeId::RT_Triangle ? 45.f
                    : v == MazeId::RB_Triangle ? 135.f : -135.f;
        engine::GameObject* w = Piece(this, c, "Wedge", cube, mats.triangle, {0, 0.25f, 0}, {0.95f, 0.5f, 0.2f});
        w->transform().SetLocalEulerAngles({0, yaw, 0});
        Vec3 off = yaw == -45.f ? Vec3(-0.2f, 0, 0.2f) : yaw == 45.f ? Vec3(0.2f, 0, 0.2f)
                   : yaw == 135.f ? Vec3(0.2f, 0, -0.2f) : Vec3(-0.2f, 0, -0.2f);
        w->transform().SetLocalPosition(Vec3(0, 0.25f, 0) + off);
      }
    }
  BuildMesh();
  m_Inited = true;
}

// One mesh for the block's walls and one for its floor: a few hundred boxes
// at most, drawn in two calls instead of one object per cell.
void MazeBlock::BuildMesh() {
  const BlockData& d = m_BlockData;
  auto walls = std::make_shared<engine::Mesh>();
  auto walls2 = std::make_shared<engine::Mesh>();
  auto floor = std::make_shared<engine::Mesh>();
  walls->name = "maze_walls";
  walls2->name = "maze_walls2";
  floor->name = "maze_floor";
  // Cell (r, c) sits where its layer-0 object is; without one, from the
  // entry's object and the grid spacing.
  Vec3 origin(0);
  if (RoadItem* in = GetRoadItem(0, d.m_InRowIdx, d.m_InColIdx))
    origin = transform().InverseTransformPoint(in->transform().position()) -
             Vec3(static_cast<float>(d.m_InColIdx), 0, static_cast<float>(d.m_RowCount - 1 - d.m_InRowIdx));
  auto at = [&](int r, int c) { return origin + Vec3(static_cast<float>(c), 0, static_cast<float>(d.m_RowCount - 1 - r)); };
  for (int r = 0; r < d.m_RowCount; ++r)
    for (int c = 0; c < d.m_ColCount; ++c) {
      int v = d.m_FirstLayerData[r][c];
      Vec3 p = at(r, c);
      bool passable = GetRoadItem(0, r, c) != nullptr;
      if (v == MazeId::Wall || v == MazeId::Block_1 || v == MazeId::Block_2) {
        AddBox((r + c) % 2 ? *walls : *walls2, p + Vec3(0, 0.2f, 0), {1.0f, 0.65f, 1.0f});
      } else if (passable) {
        AddBox(*floor, p + Vec3(0, -0.13f, 0), {0.98f, 0.25f, 0.98f});
      }
    }
  const MazeMaterials& mats = MazeMaterials::Get();
  for (auto [mesh, mat, name] : {std::tuple{walls, mats.wall1, "Walls"}, std::tuple{walls2, mats.wall2, "Walls2"},
                                 std::tuple{floor, mats.road, "Floor"}}) {
    if (mesh->positions.empty()) continue;
    mesh->MarkChanged();
    engine::GameObject* o = runtime()->CreateObject(name, &transform());
    o->AddComponent<engine::MeshFilter>()->mesh = mesh;
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(mat);
  }
}

void MazeBlock::AddCoin3d() {
  MyLog::Info("AddCoin3d Called!");
  // An active layer-0 road outside the ramps, and not under the deck.
  std::vector<RoadItem*> roads;
  for (const auto& [key, item] : m_Dict1) {
    if (!item || item->m_InSlope || item->Value() != MazeId::Road || !item->gameObject()->activeSelf()) continue;
    if (m_BlockData.HasSecondLayer() && m_BlockData.m_SecondLayerData[key.rowIdx][key.colIdx] == MazeId::Road) continue;
    roads.push_back(item);
  }
  if (roads.empty()) return;
  std::sort(roads.begin(), roads.end(), [](RoadItem* a, RoadItem* b) {
    return a->m_RowIdx != b->m_RowIdx ? a->m_RowIdx < b->m_RowIdx : a->m_ColIdx < b->m_ColIdx;
  });
  static std::mt19937 rng{std::random_device{}()};
  RoadItem* cell = roads[rng() % roads.size()];
  MazeStage* stage = gameObject()->GetComponentInParent<MazeStage>();
  engine::Transform* under = stage ? &stage->transform() : &transform();
  engine::GameObject* coin = engine::InstantiateByKey(*runtime(), "pf_NormalCoin3d", under);
  if (!coin) {
    MyLog::Warn("maze: no map coin template pf_NormalCoin3d");
    return;
  }
  coin->transform().SetPosition(cell->transform().position() + Vec3(0, 0.7f, 0));
  coin->transform().SetLocalEulerAngles({45, 0, 0});
  if (!coin->GetComponent<MazeCoin3d>()) coin->AddComponent<MazeCoin3d>();
  if (stage) {
    stage->m_ObjCoin.reset(coin);
    for (size_t i = 0; i < stage->m_Blocks.size(); ++i)
      if (stage->m_Blocks[i] == this) stage->m_CoinBlock = static_cast<int>(i);
    stage->m_CoinCell = {cell->m_RowIdx, cell->m_ColIdx};
  }
}

bool MazeStage::TakeCoinAt(const PathCell& cell) {
  if (!m_ObjCoin || cell.kind != CellKind::Block || cell.layer != 0 || cell.block != m_CoinBlock ||
      cell.row != m_CoinCell.rowIdx || cell.col != m_CoinCell.colIdx)
    return false;
  if (engine::GameObject* coin = m_ObjCoin.get()) runtime()->Destroy(coin);
  m_ObjCoin.reset();
  m_CoinBlock = -1;
  MyLog::Info("maze: the map coin is taken");
  if (onCoin) onCoin();
  return true;
}

// ---- curves and the award strip ----------------------------------------------

int MazeCurve::GetCount() const { return base ? base->childCount() : 0; }

RoadItem* MazeCurve::GetRoadItem(int index) const {
  return index >= 0 && index < static_cast<int>(m_RoadItemLst.size()) ? m_RoadItemLst[index] : nullptr;
}

int MazeCurve::GetUnFilledCount() const {
  int n = 0;
  for (RoadItem* r : m_RoadItemLst) n += r && !r->gameObject()->activeSelf();
  return n;
}

void MazeCurve::InitCurve() {
  base = transform().Find("base");
  road = transform().Find("road");
  m_RoadItemLst.clear();
  const MazeMaterials& mats = MazeMaterials::Get();
  auto cube = engine::Mesh::Cube();
  auto plate = engine::Mesh::Cylinder(20);
  if (base)
    for (engine::Transform* b : base->children())
      if (!b->gameObject()->GetComponent<engine::MeshRenderer>())
        Piece(this, b, "Segment", cube, mats.curveBase, {0, -0.13f, 0}, {0.9f, 0.25f, 1.0f});
  if (road)
    for (int i = 0; i < road->childCount(); ++i) {
      engine::GameObject* o = road->GetChild(i)->gameObject();
      RoadItem* item = o->AddComponent<RoadItem>();
      item->InitCurve(i);
      Piece(this, &o->transform(), "Plate", plate, mats.plate, {0, 0.08f, 0}, {0.62f, 0.04f, 0.62f});
      o->SetActive(false);
      m_RoadItemLst.push_back(item);
    }
  m_Inited = true;
}

CurveSource MazeCurve::Source() const {
  CurveSource c;
  engine::Transform* b = transform().Find("base");
  engine::Transform* r = transform().Find("road");
  c.hasBase = b != nullptr;
  c.hasRoad = r != nullptr;
  c.baseCount = b ? b->childCount() : 0;
  c.roadCount = r ? r->childCount() : 0;
  return c;
}

void AwardLayer::Init() {
  m_RoadItemLst.clear();
  const MazeMaterials& mats = MazeMaterials::Get();
  auto cube = engine::Mesh::Cube();
  auto plate = engine::Mesh::Cylinder(20);
  std::vector<engine::Transform*> items(transform().children().begin(), transform().children().end());
  for (engine::Transform* item : items) {
    std::vector<engine::Transform*> slots(item->children().begin(), item->children().end());
    for (engine::Transform* t : slots) {
      engine::GameObject* o = t->gameObject();
      RoadItem* slot = o->AddComponent<RoadItem>();
      slot->InitCurve(static_cast<int>(m_RoadItemLst.size()));
      Piece(this, &o->transform(), "Plate", plate, mats.plate, {0, 0.08f, 0}, {0.62f, 0.04f, 0.62f});
      o->SetActive(false);
      m_RoadItemLst.push_back(slot);
      // The strip's tile stays when the slot is empty: it hangs off the item.
      Piece(this, item, "Tile", cube, mats.awardLR, o->transform().localPosition() + Vec3(0, -0.13f, 0),
            {0.98f, 0.25f, 0.98f});
    }
  }
  MakeLabels();
}

RoadItem* AwardLayer::GetRoadItem(int index) const {
  return index >= 0 && index < GetCount() ? m_RoadItemLst[index] : nullptr;
}

int AwardLayer::ItemCount() const { return transform().childCount(); }

namespace {
// A label stands this high over its item's middle slot and is this many
// world units tall (so it reads about as wide as the strip).
constexpr float kLabelLift = 0.35f;
constexpr float kLabelHeight = 0.4f;
constexpr int kLabelMinPx = 12, kLabelMaxPx = 64;  // design pixels
}  // namespace

void AwardLayer::MakeLabels() {
  if (m_LabelCanvas) return;
  engine::Runtime& rt = *runtime();
  engine::GameObject* root = rt.CreateObject("AwardLabels");
  root->SetLayer(5);
  root->transform().isRect = true;
  // Under the game's own screens (order 0), which stay readable over it.
  root->AddComponent<engine::Canvas>()->sortingOrder = -1;
  m_LabelCanvas.reset(root);
  m_Labels.clear();
  for (engine::Transform* item : transform().children()) {
    auto* award = item->gameObject()->GetComponent<AwardItem>();
    // A dark pill with white text reads over the white strip, its item
    // colours and the sea alike.
    engine::GameObject* o = rt.CreateObject("Label", &root->transform());
    o->SetLayer(5);
    engine::Transform& t = o->transform();
    t.isRect = true;
    t.anchorMin = t.anchorMax = {0, 0};
    auto* pill = o->AddComponent<engine::UiImage>();
    pill->color = engine::Color{0.12f, 0.16f, 0.27f, 0.78f};
    pill->shape = engine::ImageShape::RoundedRect;
    pill->raycastTarget = false;
    engine::GameObject* lb = rt.CreateObject("Text", &t);
    lb->SetLayer(5);
    lb->transform().isRect = true;
    lb->transform().anchorMin = {0, 0};
    lb->transform().anchorMax = {1, 1};
    lb->transform().sizeDelta = {0, 0};
    auto* text = lb->AddComponent<engine::Text>();
    text->text = award ? award->m_Label : "";
    text->color = engine::Color{1, 1, 1, 1};
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->horizontalOverflow = engine::HorizontalWrap::Overflow;
    text->verticalOverflow = engine::VerticalWrap::Overflow;
    text->raycastTarget = false;
    o->SetActive(false);  // until placed
    m_Labels.emplace_back(text);
  }
}

void AwardLayer::PlaceLabels(const engine::Camera& camera) {
  engine::GameObject* root = m_LabelCanvas.get();
  auto* canvas = root ? root->GetComponent<engine::Canvas>() : nullptr;
  if (!canvas) return;
  const float k = canvas->scale();
  const engine::Vec2 screen = camera.screenSize();
  const Vec3 up = camera.transform().TransformDirection({0, 1, 0});
  const int n = std::min(static_cast<int>(m_Labels.size()), transform().childCount());
  for (int i = 0; i < n; ++i) {
    engine::Text* text = m_Labels[i].get();
    if (!text) continue;
    bool shown = false;
    RoadItem* mid = GetRoadItem(i * kAwardItemSlots + kAwardItemSlots / 2);
    if (mid && transform().children()[i]->gameObject()->activeInHierarchy() && k > 0) {
      const Vec3 at = mid->transform().position() + Vec3(0, kLabelLift, 0);
      const Vec3 p = camera.WorldToScreenPoint(at);
      const Vec3 top = camera.WorldToScreenPoint(at + up * kLabelHeight);
      const float px = std::hypot(top.x - p.x, top.y - p.y) / k;  // the label's height, design pixels
      shown = p.z > camera.nearClipPlane && top.z > camera.nearClipPlane && px >= kLabelMinPx * 0.5f &&
              p.x > -px * 4 && p.x < screen.x + px * 4 && p.y > -px && p.y < screen.y + px;
      if (shown) {
        // Even sizes only, so the glyph atlas keeps a few sizes, not one per frame.
        const int size = std::clamp(static_cast<int>(px / 2) * 2, kLabelMinPx, kLabelMaxPx);
        text->fontSize = size;
        engine::Transform& pill = *text->transform().parent();
        pill.sizeDelta = {size * 2.6f, size * 1.3f};
        pill.anchoredPosition = {p.x / k, p.y / k};
        if (auto* img = pill.gameObject()->GetComponent<engine::UiImage>()) img->cornerRadius = size * 0.65f;
      }
    }
    engine::GameObject* label = text->transform().parent()->gameObject();
    if (label->activeSelf() != shown) label->SetActive(shown);
  }
}

int AwardLayer::LabelsShown() const {
  int n = 0;
  for (const auto& l : m_Labels)
    if (engine::Text* t = l.get(); t && t->gameObject()->activeInHierarchy()) ++n;
  return n;
}

void AwardLayer::LateUpdate() {
  if (engine::Camera* cam = engine::Camera::main()) PlaceLabels(*cam);
}

void AwardLayer::OnDestroy() {
  if (engine::GameObject* root = m_LabelCanvas.get()) runtime()->Destroy(root);
  m_Labels.clear();
}

// ---- small pieces ------------------------------------------------------------

void MazeCoin3d::Update() { transform().Rotate({0, 3, 0}); }

void MazeCoin3d::OnTriggerEnter(const engine::Contact& c) {
  if (!c.gameObject || c.gameObject->tag != "Player") {
    MyLog::Info("MazeCoin3d touched " + (c.gameObject ? c.gameObject->name : std::string("nothing")));
    return;
  }
  if (m_Callback) m_Callback();
  runtime()->Destroy(gameObject());
}

void Sea::Start() {
  if (auto* mr = gameObject()->GetComponent<engine::MeshRenderer>()) m_Mat = mr->material();
  m_Offset = {0, 0};
  if (!m_Mat || m_Mat->mainTexture) return;
  // Soft ripples: two crossing sine bands in light and deep blues, tiled.
  static std::shared_ptr<engine::Texture> water = [] {
    constexpr int kSize = 64;
    std::vector<uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float a = 6.2831853f / kSize;
        float w = 0.5f + 0.25f * std::sin(a * (x + 2 * y)) + 0.25f * std::sin(a * (3 * x - y));
        w = w > 0.86f ? 1.0f : w * 0.75f;
        uint8_t* p = &px[static_cast<size_t>((y * kSize + x) * 4)];
        p[0] = static_cast<uint8_t>(150 + 105 * w);
        p[1] = static_cast<uint8_t>(215 + 40 * w);
        p[2] = 255;
        p[3] = 255;
      }
    return engine::Texture::FromRGBA(kSize, kSize, px.data(), "maze_water");
  }();
  m_Mat->mainTexture = water;
  m_Mat->textureScale = {12, 12};
}

void Sea::Update() {
  m_Offset += m_Speed * runtime()->time.deltaTime;
  if (m_Mat) m_Mat->textureOffset = m_Offset;
}

engine::GameObject* PanziPool::Get(engine::Transform* parent) {
  while (!m_Idle.empty()) {
    engine::GameObject* o = m_Idle.front().get();
    m_Idle.erase(m_Idle.begin());
    if (!o) continue;
    o->transform().SetParent(parent, false);
    o->transform().SetLocalPosition({0, 0, 0});
    o->transform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
    o->transform().SetLocalScale({1, 1, 1});
    o->SetActive(true);
    return o;
  }
  engine::GameObject* o = engine::InstantiateByKey(*runtime(), pf_Panzi, parent);
  if (o) ++m_AllCount;
  return o;
}

void PanziPool::Release(engine::GameObject* obj) {
  if (!obj) return;
  if (static_cast<int>(m_Idle.size()) >= m_PoolSize) {
    runtime()->Destroy(obj);
    return;
  }
  obj->transform().SetParent(&transform(), false);
  obj->SetActive(false);
  m_Idle.emplace_back(obj);
}

// ---- the stage ----------------------------------------------------------------

void MazeStage::OnCreate() { m_RoadItemLst.reserve(100); }

bool MazeStage::Validate() {
  if (m_Level <= 0) {
    std::string n = gameObject()->name;
    int v = 0;
    if (n.rfind("Level_", 0) == 0 && ParseInt32(std::string_view(n).substr(6), v)) m_Level = v;
  }
  LevelSource src;
  src.level = m_Level;
  for (MazeBlock* b : m_Blocks) {
    if (b) {
      src.blocks.push_back(b->Source());
    } else {
      BlockSource missing;
      missing.text = "";
      src.blocks.push_back(missing);
    }
  }
  for (MazeCurve* c : m_Curves) src.curves.push_back(c ? c->Source() : CurveSource{});
  src.hasAwardLayer = m_tAwardLayer && m_tAwardLayer->gameObject()->GetComponent<AwardLayer>();
  if (m_tAwardLayer)
    for (engine::Transform* item : m_tAwardLayer->children()) src.awardItemSlots.push_back(item->childCount());
  src.hasP1 = transform().Find("paths/p1") != nullptr;
  src.hasP2 = transform().Find("paths/p2") != nullptr;
  src.hasBox = transform().Find("Ends/Treasurebox") != nullptr;
  m_Errors.clear();
  if (!BuildLevel(src, m_Shape, m_Errors)) {
    for (const auto& e : m_Errors) MyLog::Error(e);
    return false;
  }
  return true;
}

void MazeStage::Start() {
  m_BlockIdx = 0;
  m_LayerIdx = 0;
  m_AwardLayer = m_tAwardLayer ? m_tAwardLayer->gameObject()->GetComponent<AwardLayer>() : nullptr;
  int items = m_tAwardLayer ? m_tAwardLayer->childCount() : 0;
  EndAnimTotalTime = static_cast<float>(items * kAwardItemSlots + MazeConstant::kEndGridCount) *
                     MazeConstant::kEndMovePieceTime;
  m_Valid = Validate();
  if (!m_Valid) return;
  m_State = NewPlay(m_Shape);
  if (m_AwardLayer) m_AwardLayer->Init();
  // Block 0 now, so the player can be placed this frame; the rest a frame each.
  InitBlockAt(0);
  if (RoadItem* entry = GetRoadItem()) entry->gameObject()->SetActive(false);  // its plate is the first in the stack
  m_RevivePointInfo = m_State.revive;
  StartRoutine(InitBlocks());
  StartRoutine(InitCurves());
  common::GameData* gd = common::GameData::instance;
  if (gd && gd->WillShowSingleDialogAd)
    gd->WillShowSingleDialogAd = false;
  else
    common::MyAndroid::ShowBanner();
}

void MazeStage::InitBlockAt(int i) {
  if (i < 0 || i >= static_cast<int>(m_Blocks.size()) || !m_Blocks[i] || m_Blocks[i]->m_Inited) return;
  m_Blocks[i]->InitBlock(m_Shape.blocks[i].data);
}

void MazeStage::InitCurveAt(int i) {
  if (i < 0 || i >= static_cast<int>(m_Curves.size()) || !m_Curves[i] || m_Curves[i]->m_Inited) return;
  m_Curves[i]->InitCurve();
}

engine::Routine MazeStage::InitBlocks() {
  for (int i = 1; i < static_cast<int>(m_Blocks.size()); ++i) {
    co_await engine::NextFrame{};
    InitBlockAt(i);
  }
  MyLog::Info("block init ok!");
  common::GameData* gd = common::GameData::instance;
  if (gd && gd->NeedMapCoin()) {
    static std::mt19937 rng{std::random_device{}()};
    int idx = 1 + static_cast<int>(rng() % 2);
    if (idx < static_cast<int>(m_Blocks.size()) && m_Blocks[idx]) m_Blocks[idx]->AddCoin3d();
  }
}

engine::Routine MazeStage::InitCurves() {
  for (int i = 0; i < static_cast<int>(m_Curves.size()); ++i) {
    co_await engine::NextFrame{};
    InitCurveAt(i);
  }
  MyLog::Info("curve init ok!");
}

bool MazeStage::AllInited() const {
  for (MazeBlock* b : m_Blocks)
    if (!b || !b->m_Inited) return false;
  for (MazeCurve* c : m_Curves)
    if (!c || !c->m_Inited) return false;
  return m_Valid;
}

void MazeStage::CalLeftMoveCount(std::vector<PathCell>& path, int b, int r, int c, int l) const {
  CalMoveCount(m_Shape, m_State, MoveDir::Left, b, r, c, l, path);
}
void MazeStage::CalRightMoveCount(std::vector<PathCell>& path, int b, int r, int c, int l) const {
  CalMoveCount(m_Shape, m_State, MoveDir::Right, b, r, c, l, path);
}
void MazeStage::CalUpMoveCount(std::vector<PathCell>& path, int b, int r, int c, int l) const {
  CalMoveCount(m_Shape, m_State, MoveDir::Up, b, r, c, l, path);
}
void MazeStage::CalDownMoveCount(std::vector<PathCell>& path, int b, int r, int c, int l) const {
  CalMoveCount(m_Shape, m_State, MoveDir::Down, b, r, c, l, path);
}
int MazeStage::CalCount(const std::vector<PathCell>& path) const { return maze::CalCount(m_Shape, m_State, path); }

bool MazeStage::IsOutIndex(int r, int c) const {
  const BlockData& d = GetBlockData(m_BlockIdx);
  return r == d.m_OutRowIdx && c == d.m_OutColIdx;
}
bool MazeStage::IsInIndex(int r, int c) const {
  const BlockData& d = GetBlockData(m_BlockIdx);
  return r == d.m_InRowIdx && c == d.m_InColIdx;
}
bool MazeStage::IsFailPoint(int blockIdx, MoveDir dir, int colIdx) const {
  return maze::IsFailPoint(m_Shape.blocks[blockIdx], dir, colIdx);
}
MoveDir MazeStage::ProcessTriangle(const RoadItem* cell) const {
  if (!cell) return MoveDir::Unknow;
  MoveDir d = Deflect(m_CurDir, cell->Value());
  if (d != MoveDir::Unknow) MyLog::Info(std::string("插入操作:") + common::ToString(d));
  return d;
}

const BlockData& MazeStage::GetBlockData(int idx) const {
  if (idx < 0 || idx >= static_cast<int>(m_Shape.blocks.size())) {
    MyLog::Error("GetBlockData-idx:" + std::to_string(idx) + " 越界");
    static const BlockData kNone;
    return kNone;
  }
  return m_Shape.blocks[idx].data;
}

RoadItem* MazeStage::GetRoadItem() const {
  if (!m_Valid) return nullptr;
  if (m_State.inCurve) {
    MazeCurve* c = m_BlockIdx < static_cast<int>(m_Curves.size()) ? m_Curves[m_BlockIdx] : nullptr;
    return c ? c->GetRoadItem(m_State.rowIdx) : nullptr;
  }
  MazeBlock* b = m_BlockIdx < static_cast<int>(m_Blocks.size()) ? m_Blocks[m_BlockIdx] : nullptr;
  return b ? b->GetRoadItem(m_LayerIdx, m_State.rowIdx, m_State.colIdx) : nullptr;
}

RoadItem* MazeStage::CellObject(const PathCell& p) const {
  switch (p.kind) {
    case CellKind::Block:
      return p.block < static_cast<int>(m_Blocks.size()) && m_Blocks[p.block]
                 ? m_Blocks[p.block]->GetRoadItem(p.layer, p.row, p.col)
                 : nullptr;
    case CellKind::Curve:
      return p.block < static_cast<int>(m_Curves.size()) && m_Curves[p.block] ? m_Curves[p.block]->GetRoadItem(p.row)
                                                                              : nullptr;
    case CellKind::Award:
      return m_AwardLayer ? m_AwardLayer->GetRoadItem(p.row) : nullptr;
  }
  return nullptr;
}

bool MazeStage::Move(MoveDir dir) {
  if (!m_Valid) return false;
  m_State.initCountThisTurn = InitCountThisTurn;
  if (!PlanMove(m_Shape, m_State, dir, m_Plan)) {
    if (m_Plan.result == PlanResult::InCurve && dir == MoveDir::Up) MyLog::Info("玩家在曲线上不可能继续前进");
    return false;
  }
  m_CurDir = dir;
  m_RevivePointInfo = m_Plan.revive;
  // A move needs every cell it passes set up; a swipe in the first frames
  // of a long level sets the rest up now.
  for (const PathCell& p : m_Plan.path) {
    if (p.kind == CellKind::Block) InitBlockAt(p.block);
    if (p.kind == CellKind::Curve) InitCurveAt(p.block);
  }
  m_RoadItemLst.clear();
  for (const PathCell& p : m_Plan.path) m_RoadItemLst.push_back(CellObject(p));
  if (onMoveAnim)
    onMoveAnim(m_Plan);
  else
    DoMoveAnim(m_Plan);
  return true;
}

void MazeStage::UpdateRoadItem(const PathCell& cell, bool last) {
  RoadItem* item = CellObject(cell);
  if (!item) return;
  if (cell.kind != CellKind::Block) {
    item->gameObject()->SetActive(true);  // the slot is filled (or already was)
    return;
  }
  int v = item->Value();
  if (MazeId::IsArrow(v) || v == MazeId::Stop || v == MazeId::Blank || v == MazeId::Hole || v == MazeId::Bridge) return;
  if (v == MazeId::Prevent) {
    PpPrevent* post = item->gameObject()->GetComponent<PpPrevent>();
    if (!post) return;
    if (!last)
      post->Raise();
    else
      DelayPrevent = post;
    return;
  }
  item->gameObject()->SetActive(false);
}

const MoveOutcome& MazeStage::ApplyCore(const MovePlan& plan) {
  if (DelayPrevent) {
    PpPrevent* post = DelayPrevent;
    DelayPrevent = nullptr;
    engine::Ref<PpPrevent> ref(post);
    tween::DelayedCall(static_cast<float>(MazeTiming::kDelayRaise), [ref] {
      if (PpPrevent* p = ref.get()) p->Raise();
    }).SetLink(this);
  }
  m_Outcome = ApplyMove(m_Shape, m_State, plan);
  return m_Outcome;
}

void MazeStage::DoMoveAnim(const MovePlan& plan) {
  ApplyCore(plan);
  for (size_t i = 0; i < plan.path.size(); ++i) UpdateRoadItem(plan.path[i], i + 1 == plan.path.size());
  m_LayerIdx = m_State.layerIdx;
  m_BlockIdx = m_State.blockIdx;
  if (m_State.won) {
    Perfect = m_State.perfect;
    AwardTimes = m_State.awardTimes;
    for (int i = 0; i < m_State.awardPathLen && m_AwardLayer; ++i)
      if (RoadItem* s = m_AwardLayer->GetRoadItem(i)) s->gameObject()->SetActive(true);
  }
}

void MazeStage::Revive() {
  MyLog::Info("Revive Called!");
  maze::Revive(m_Shape, m_State);
  m_BlockIdx = m_State.blockIdx;
  m_LayerIdx = m_State.layerIdx;
}

}  // namespace maze
