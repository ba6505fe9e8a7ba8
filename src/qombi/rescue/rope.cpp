#include "qombi/rescue/rope.h"

#include <algorithm>
#include <cmath>

#include "common/my_log.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "qombi/app.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/player.h"

namespace qombi::rescue {

using common::MyLog;
using engine::GameObject;
using engine::Rigidbody;
using engine::Transform;
using engine::Vec3;

engine::GameObject* SpawnContent(engine::Runtime& rt, const engine::AssetRef<engine::Template>* ref,
                                 const char* fallbackKey, engine::Transform* parent) {
  std::vector<std::string> errors;
  GameObject* o = nullptr;
  if (ref && ref->asset)
    o = ref->asset->Instantiate(rt, parent, &errors);
  else
    o = engine::InstantiateByKey(rt, fallbackKey, parent);
  if (!o) MyLog::Error(std::string("qombi: cannot instantiate ") + (ref && ref->asset ? ref->key : fallbackKey) +
                       (errors.empty() ? "" : ": " + errors.front()));
  return o;
}

ENGINE_REGISTER(RopeNodeCfg, "qombi::RopeNodeCfg") {
  t.Field("mass", &RopeNodeCfg::mass)
      .Field("drag", &RopeNodeCfg::drag)
      .Field("angularDrag", &RopeNodeCfg::angularDrag)
      .Field("useGravity", &RopeNodeCfg::useGravity)
      .Field("isKinematic", &RopeNodeCfg::isKinematic)
      .Field("playerLinkPointMass", &RopeNodeCfg::playerLinkPointMass)
      .Field("sliced_useGravity", &RopeNodeCfg::sliced_useGravity)
      .Field("sliced_drag", &RopeNodeCfg::sliced_drag);
}

ENGINE_REGISTER(RopeNode, "qombi::RopeNode") {}

// ---------------- connectors ----------------

ENGINE_REGISTER(RopeConnector, "qombi::RopeConnector") {
  t.Property("RestRopeCount", &RopeConnector::RestRopeCount)
      .Field("m_ReleaseCount", &RopeConnector::m_ReleaseCount);
}

void RopeConnector::AddRope(Rope* rope) { lst.emplace_back(rope); }

void RopeConnector::RemoveRope(Rope* rope) {
  lst.erase(std::remove_if(lst.begin(), lst.end(), [&](const engine::Ref<Rope>& r) { return !r || r.get() == rope; }),
            lst.end());
  if (lst.empty() && !released_) {
    released_ = true;
    ++m_ReleaseCount;
    OnReleaseFromRope();
  }
}

void RopeConnector::AddFallRopeItem(FallingRope* falling) { lstFallRopeComp.emplace_back(falling); }

int RopeConnector::RestRopeCount() const {
  return static_cast<int>(std::count_if(lst.begin(), lst.end(), [](const engine::Ref<Rope>& r) { return bool(r); }));
}

ENGINE_REGISTER_DERIVED(PlayerRopeConnector, "qombi::PlayerRopeConnector", RopeConnector) {}

namespace {
PlayerV2* HeroOf(const engine::Component* c) {
  if (auto* p = c->gameObject()->GetComponentInParent<PlayerV2>()) return p;
  if (Transform* parent = c->transform().parent())
    if (auto* p = parent->gameObject()->GetComponentInChildren<PlayerV2>()) return p;
  return GameV2::GetPlayer();
}
}  // namespace

void PlayerRopeConnector::RemoveRope(Rope* rope) {
  if (PlayerV2* p = HeroOf(this)) p->RemoveHelpMe();
  RopeConnector::RemoveRope(rope);
}

void PlayerRopeConnector::OnReleaseFromRope() {
  MyLog::Info("Player##OnReleaseFromRope Called!");
  if (PlayerV2* p = HeroOf(this)) p->ReleaseFromRope();
}

void PlayerRopeConnector::PlayDismissAnim() {
  for (auto& f : lstFallRopeComp)
    if (f) f->PlayFadeOutAnim(false);
}

// ---------------- falling pieces ----------------

ENGINE_REGISTER(FallingRope, "qombi::FallingRope") {
  t.Field("mLineRenderer", &FallingRope::mLineRenderer)
      .Field("bHasTarget", &FallingRope::bHasTarget)
      .Field("bFaded", &FallingRope::bFaded)
      .Property("ItemCount", [](const FallingRope* f) { return static_cast<int>(f->lst.size()); });
}

void FallingRope::InitWithRopeItems(const std::vector<GameObject*>& items, bool containTarget) {
  if (!mLineRenderer) mLineRenderer = GetComponent<engine::LineRenderer>();
  bHasTarget = containTarget;
  pointsArr.clear();
  for (GameObject* o : items) {
    if (!o) continue;
    // The nodes keep the mass their rope gave them: a piece made heavier
    // than the chain it hangs from drags the target off its swing.
    RopeNode* node = o->GetComponent<RopeNode>();
    if (!node) node = o->AddComponent<RopeNode>();
    // The rope's target stays where it is (the hero's tie point, a prop):
    // only the nodes move under the piece.
    if (!(containTarget && o == items.back())) o->transform().SetParent(&transform(), true);
    node->mFallingRopeComp.reset(this);
    lst.emplace_back(o);
    pointsArr.push_back(o->transform().position());
  }
  if (mLineRenderer) mLineRenderer->positions = pointsArr;
}

void FallingRope::FixedUpdate() {
  if (!mLineRenderer) return;
  pointsArr.clear();
  for (auto& o : lst)
    if (o) pointsArr.push_back(o->transform().position());
  if (pointsArr.empty()) {
    mLineRenderer->SetEnabled(false);
    return;
  }
  mLineRenderer->positions = pointsArr;
}

void FallingRope::StopFall() {
  for (auto& o : lst) {
    if (!o) continue;
    if (auto* rb = o->GetComponent<Rigidbody>()) {
      rb->SetVelocity({0, 0, 0});
      rb->SetUseGravity(false);
      rb->SetKinematic(true);
    }
  }
}

void FallingRope::PlayFadeOutAnim(bool stop) {
  if (bFaded) {
    MyLog::Info("已经faded过...");
    return;
  }
  bFaded = true;
  if (stop) StopFall();
  Fade();
}

void FallingRope::PlaySlowFadeOutAnim() {
  if (bFaded) {
    MyLog::Info("已经faded过...");
    return;
  }
  bFaded = true;
  for (auto& o : lst) {
    if (!o) continue;
    if (auto* rb = o->GetComponent<Rigidbody>()) {
      Vec3 v = rb->velocity();
      rb->SetVelocity({0, std::clamp(v.y, -8.f, 0.f), 0});
      rb->drag = 2;
    }
  }
  Fade();
}

namespace {
engine::Routine FadeLine(engine::Component* host, engine::LineRenderer* line) {
  float a0 = line ? line->startColor.a : 1;
  const float dur = 1;
  float t = 0;
  while (t < dur) {
    co_await engine::NextFrame{};
    t += host->runtime()->time.deltaTime;
    float a = a0 + (0.5f - a0) * std::min(1.f, t / dur);
    if (line) {
      line->startColor.a = a;
      line->endColor.a = a;
    }
  }
  host->gameObject()->SetActive(false);
}
}  // namespace

void FallingRope::Fade() { StartRoutine(FadeLine(this, mLineRenderer)); }

// ---------------- the rope ----------------

ENGINE_REGISTER(Rope, "qombi::Rope") {
  t.Field("m_fixTransform", &Rope::m_fixTransform)
      .Field("m_targetTransform", &Rope::m_targetTransform)
      .Field("m_linkedType", &Rope::m_linkedType)
      .Field("ropeNodeCfg", &Rope::ropeNodeCfg)
      .Field("m_ropeSliceListener", &Rope::m_ropeSliceListener)
      .Field("lineRenderer", &Rope::lineRenderer)
      .Field("bSliced", &Rope::bSliced)
      .Property("NodeCount", [](const Rope* r) { return static_cast<int>(r->lstRopeItemTransform.size()); })
      .Property("PointCount", [](const Rope* r) { return static_cast<int>(r->lstPoint.size()); });
}

int Rope::NodeCount(const Vec3& anchor, const Vec3& target) {
  // A hair of slack so that lengths written as whole multiples of the
  // spacing (3.0, 1.5) do not lose a node to float rounding.
  return static_cast<int>(std::floor(glm::length(target - anchor) / kDistance + 1e-4f));
}

void Rope::FindConnector() {
  Transform* target = m_targetTransform;
  Transform* parent = target ? target->parent() : nullptr;
  switch (m_linkedType) {
    case LinkedType::Player:
      if (parent) connector = parent->gameObject()->GetComponentInChildren<PlayerRopeConnector>(true);
      break;
    case LinkedType::Saw:
      if (target) connector = target->gameObject()->GetComponentInParent<RopeConnector>();
      break;
    case LinkedType::RotateBrick:
    case LinkedType::FallableObject:
      if (parent) connector = parent->gameObject()->GetComponentInChildren<RopeConnector>(true);
      break;
    case LinkedType::Monkey:
      break;  // set on the rope by its holder
  }
}

Transform* Rope::FallingPieceParent() {
  if (GameV2::instance && GameV2::instance->mStage) return &GameV2::instance->mStage->transform();
  return &transform();
}

void Rope::Start() {
  if (!lineRenderer) lineRenderer = GetComponent<engine::LineRenderer>();
  if (!ropeNodeCfg) ropeNodeCfg = GetComponent<RopeNodeCfg>();
  if (!ropeNodeCfg) ropeNodeCfg = &defaults_;
  if (!m_fixTransform || !m_targetTransform) {
    MyLog::Error("Rope " + engine::PathOf(gameObject()) + ": no anchor or no target");
    return;
  }
  MakeRope();
  FindConnector();
  if (!connector) {
    MyLog::Error("没有找到 RopeConnector 组件! (" + engine::PathOf(gameObject()) + ")");
    return;
  }
  if (m_linkedType == LinkedType::Player)
    if (auto* rb = m_targetTransform->gameObject()->GetComponent<Rigidbody>()) rb->SetMass(ropeNodeCfg->playerLinkPointMass);
  connector->AddRope(this);
  WatchTarget();
  built_ = true;
}

void Rope::MakeRope() {
  Vec3 f = m_fixTransform->position();
  Vec3 tpos = m_targetTransform->position();
  int count = NodeCount(f, tpos);
  Vec3 dir = glm::length(f - tpos) > 0 ? glm::normalize(f - tpos) : Vec3{0, 1, 0};
  engine::Runtime& rt = *runtime();
  Transform* prev = m_targetTransform;
  QOMBIRes* res = QOMBIApp::Res();
  for (int i = 1; i <= count; ++i) {
    GameObject* node = SpawnContent(rt, res ? &res->pf_ropeNode : nullptr, "pf_ropeNode", &transform());
    if (!node) break;
    node->transform().SetPosition(prev->position() + dir * kDistance);
    node->transform().SetRotation(engine::LookRotation(dir, std::abs(dir.z) > 0.99f ? Vec3{0, 1, 0} : Vec3{0, 0, 1}));
    if (auto* rb = node->GetComponent<Rigidbody>()) {
      rb->mass = ropeNodeCfg->mass;
      rb->drag = ropeNodeCfg->drag;
      rb->angularDrag = ropeNodeCfg->angularDrag;
      rb->useGravity = ropeNodeCfg->useGravity;
      rb->isKinematic = ropeNodeCfg->isKinematic;
      rb->Refresh();
    }
    if (auto* j = node->GetComponent<engine::CharacterJoint>())
      j->SetConnectedBody(prev->gameObject()->GetComponent<Rigidbody>());
    for (auto* mr : node->GetComponentsInChildren<engine::MeshRenderer>(true)) mr->SetEnabled(false);
    lstRopeItemTransform.push_back(&node->transform());
    prev = &node->transform();
  }
  if (auto* j = m_fixTransform->gameObject()->GetComponent<engine::CharacterJoint>())
    j->SetConnectedBody(prev->gameObject()->GetComponent<Rigidbody>());
  std::reverse(lstRopeItemTransform.begin(), lstRopeItemTransform.end());
}

void Rope::WatchTarget() {
  targetRef_.reset(m_targetTransform ? m_targetTransform->gameObject() : nullptr);
  connectorRef_.reset(connector);
  watched_ = true;
}

engine::Transform* Rope::Target() const {
  if (!m_targetTransform) return nullptr;
  return !watched_ || targetRef_.get() ? m_targetTransform : nullptr;
}

RopeConnector* Rope::Holder() const {
  if (!connector) return nullptr;
  return !watched_ || connectorRef_.get() ? connector : nullptr;
}

void Rope::LateUpdate() {
  lstPoint.clear();
  if (m_fixTransform && Target()) {
    bool anchorJoint = m_fixTransform->gameObject()->GetComponent<engine::CharacterJoint>() != nullptr;
    if (!bSliced) {
      lstPoint.push_back(m_fixTransform->position());
      for (Transform* n : lstRopeItemTransform) lstPoint.push_back(n->position());
      lstPoint.push_back(m_targetTransform->position());
    } else if (anchorJoint) {
      lstPoint.push_back(m_fixTransform->position());
      for (Transform* n : lstRopeItemTransform) lstPoint.push_back(n->position());
    }
  }
  if (lineRenderer) lineRenderer->positions = lstPoint;
}

void Rope::OnDestroy() {
  if (RopeConnector* c = Holder(); c && !bSliced)
    c->lst.erase(std::remove_if(c->lst.begin(), c->lst.end(),
                                [&](const engine::Ref<Rope>& r) { return !r || r.get() == this; }),
                 c->lst.end());
}

int Rope::IndexOf(Transform* node) const {
  auto it = std::find(lstRopeItemTransform.begin(), lstRopeItemTransform.end(), node);
  return it == lstRopeItemTransform.end() ? -1 : static_cast<int>(it - lstRopeItemTransform.begin());
}

Transform* Rope::GetLastRopeItem() const {
  return lstRopeItemTransform.empty() ? nullptr : lstRopeItemTransform.back();
}

void Rope::SliceRope(Transform* ropeItemTransform) {
  int index = IndexOf(ropeItemTransform);
  if (index < 0) {
    MyLog::Info("这是个啥情况.....");
    return;
  }
  if (auto* s = QOMBIApp::SoundMgr()) s->PlaySliceSound();
  MyLog::Info("生成新绳子.....");
  bool whole = !bSliced;
  std::vector<GameObject*> part;
  for (size_t i = static_cast<size_t>(index); i < lstRopeItemTransform.size(); ++i) {
    GameObject* o = lstRopeItemTransform[i]->gameObject();
    if (auto* rb = o->GetComponent<Rigidbody>()) {
      rb->drag = ropeNodeCfg->sliced_drag;
      rb->SetUseGravity(ropeNodeCfg->sliced_useGravity);
    }
    part.push_back(o);
  }
  if (!part.empty()) {
    if (whole && Target()) part.push_back(m_targetTransform->gameObject());
    Transform* under = FallingPieceParent();
    QOMBIRes* res = QOMBIApp::Res();
    if (GameObject* fo = SpawnContent(*runtime(), res ? &res->pf_fallingRope : nullptr, "pf_fallingRope", under)) {
      auto* falling = fo->GetComponent<FallingRope>();
      if (!falling) falling = fo->AddComponent<FallingRope>();
      falling->InitWithRopeItems(part, whole && Target());
      if (whole && Holder()) Holder()->AddFallRopeItem(falling);
    }
  }
  Transform* above = index == 0 ? m_fixTransform : lstRopeItemTransform[static_cast<size_t>(index - 1)];
  if (auto* rb = above->gameObject()->GetComponent<Rigidbody>()) {
    rb->SetUseGravity(true);
    if (rb->mass < 0.01f) rb->SetMass(1);
    rb->WakeUp();
  }
  if (auto* j = above->gameObject()->GetComponent<engine::CharacterJoint>()) runtime()->DestroyImmediate(j);
  lstRopeItemTransform.erase(lstRopeItemTransform.begin() + index, lstRopeItemTransform.end());
  if (whole) {
    bSliced = true;
    if (RopeConnector* c = Holder()) c->RemoveRope(this);
    m_ropeSliceListener.Invoke();
  }
}

// ---------------- the wound rope ----------------

ENGINE_REGISTER(LineAround, "qombi::LineAround") {
  t.Field("radius", &LineAround::radius)
      .Field("part", &LineAround::part)
      .Field("lineRenderer", &LineAround::lineRenderer)
      .Field("bStartAnim", &LineAround::bStartAnim);
}

void LineAround::Start() {
  if (!lineRenderer) lineRenderer = GetComponent<engine::LineRenderer>();
  mat = glm::mat4_cast(engine::Euler(-10, 0, 0));
  invMat = glm::inverse(mat);
  points.clear();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < part; ++j) {
      float th = glm::radians(j * 360.f / static_cast<float>(part));
      points.push_back(Vec3(mat * engine::Vec4(std::cos(th) * radius, radius * static_cast<float>(i) * 0.5f,
                                               std::sin(th) * radius - 0.25f, 1)));
    }
  built_ = true;
  Draw();
}

void LineAround::Draw() {
  if (lineRenderer) lineRenderer->positions = points;
}

void LineAround::PutRight() {
  if (!built_) Start();
  for (Vec3& p : points) p = Vec3(invMat * engine::Vec4(p, 1));
  Draw();
}

void LineAround::StartAnim() { bStartAnim = true; }

void LineAround::FixedUpdate() {
  if (!bStartAnim) return;
  if (radius >= kMaxRadius) {
    bStartAnim = false;
    MyLog::Info("捆着的绳子停止动画!");
    return;
  }
  radius += 0.02f;
  points.clear();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < part; ++j) {
      float th = glm::radians(j * 360.f / static_cast<float>(part));
      points.push_back({std::cos(th) * radius, static_cast<float>(i) * 0.3f, std::sin(th) * radius - 0.25f});
    }
  Draw();
}

// ---------------- follows ----------------

ENGINE_REGISTER(Follow, "qombi::Follow") {
  t.Field("mObjSource", &Follow::mObjSource).Field("mOffset", &Follow::mOffset).Field("bStart", &Follow::bStart);
}

void Follow::StartFollow(GameObject* source, Vec3 offset) {
  mObjSource.reset(source);
  mOffset = offset;
  bStart = true;
  Apply();
}

void Follow::StopFollow() {
  bStart = false;
  runtime()->Destroy(this);
}

void Follow::Apply() {
  if (!bStart || !mObjSource) return;
  transform().SetPosition(mObjSource->transform().position() + mOffset);
}

ENGINE_REGISTER(PhysicsFollowBy, "qombi::PhysicsFollowBy") {
  t.Field("m_SourceTransform", &PhysicsFollowBy::m_SourceTransform).Field("bActive", &PhysicsFollowBy::bActive);
}

void PhysicsFollowBy::Start() {
  if (m_SourceTransform) sourceRb = m_SourceTransform->gameObject()->GetComponent<Rigidbody>();
  mRigidbody = GetComponent<Rigidbody>();
  bIsRigidbody = mRigidbody != nullptr;
}

void PhysicsFollowBy::Apply() {
  if (!bActive || !m_SourceTransform) return;
  Vec3 p = sourceRb ? sourceRb->position() : m_SourceTransform->position();
  tmpVec3 = {p.x, p.y, 0};
  if (bIsRigidbody && mRigidbody) {
    mRigidbody->SetVelocity({0, 0, 0});
    mRigidbody->MovePosition(tmpVec3);
  }
  transform().SetPosition(tmpVec3);
}

}  // namespace qombi::rescue
