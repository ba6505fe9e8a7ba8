#include "qombi/rescue/living.h"

#include <cmath>
#include <set>
#include <tuple>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "common/res_load_path.h"
#include "engine/assets/assets.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "qombi/layers.h"
#include "qombi/rescue/game.h"

namespace qombi::rescue {

using common::MyLog;
using engine::GameObject;
using engine::Vec3;

engine::GameObject* SpawnContent(engine::Runtime& rt, const engine::AssetRef<engine::Template>* ref,
                                 const char* fallbackKey, engine::Transform* parent);

ENGINE_REGISTER(SeduceItem, "qombi::SeduceItem") {}

void SeduceItem::Start() {
  if (World* w = GameV2::GetWorld()) w->lstSeduce.emplace_back(gameObject());
}

Vec3 SeduceItem::GetCenter() const {
  return cast::BoundsCenter(GetComponent<engine::Collider>(), transform());
}

void PatrolRoute::EnterPatrol(engine::Transform* pos1, engine::Transform* pos2) {
  mTransform1 = pos1;
  mTransform2 = pos2;
  mPatrolTargetTransform = mTransform1;
  bWaiting = false;
}

void PatrolRoute::ArrivePatrol(engine::Component* host, engine::Animator* anim, const char* idle) {
  mPatrolTargetTransform = mPatrolTargetTransform == mTransform1 ? mTransform2 : mTransform1;
  cast::Play(anim, idle);
  bWaiting = true;
  common::MyBehaviourExt::DelayRun(host, 1.5f, [this] { bWaiting = false; });
}

namespace cast {

unsigned Mask(std::initializer_list<const char*> layers) {
  unsigned m = 0;
  for (const char* l : layers) m |= PhySetting::GetMask(l);
  return m;
}

bool OnLayer(const GameObject* o, const char* layer) { return o && o->layer() == PhySetting::GetLayer(layer); }

void SetLayer(GameObject* o, const char* layer) {
  if (o) o->SetLayer(PhySetting::GetLayer(layer));
}

Vec3 BoundsCenter(const engine::Collider* c, const engine::Transform& fallback) {
  if (!c) return fallback.position();
  Vec3 mn, mx;
  c->Bounds(mn, mx);
  return (mn + mx) * 0.5f;
}

static bool Under(const GameObject* o, const GameObject* root) {
  for (const engine::Transform* t = &o->transform(); t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

bool FirstHit(const Vec3& from, const Vec3& dir, float len, unsigned mask, const GameObject* self,
              engine::RaycastHit* out, engine::TriggerInteraction triggers) {
  for (auto& h : engine::Physics::RaycastAll(from, dir, len, mask, triggers)) {
    if (!h.gameObject || (self && Under(h.gameObject, self))) continue;
    if (out) *out = h;
    return true;
  }
  return false;
}

bool SegmentBlocked(const Vec3& a, const Vec3& b, unsigned mask) {
  Vec3 d = b - a;
  float len = glm::length(d);
  if (len < 1e-5f) return false;
  return !engine::Physics::RaycastAll(a, d / len, len, mask, engine::TriggerInteraction::Ignore).empty();
}

void Play(engine::Animator* a, const std::string& state) {
  if (a) a->PlayFrom(state, 0);
}

bool IsCurrent(const engine::Animator* a, const std::string& state) { return a && a->currentState().IsName(state); }

std::string CurrentAnim(const engine::Animator* a) { return a ? a->currentState().fullName : std::string(); }

float Degrees(float deg) {
  float d = std::fmod(deg, 360.f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return std::round(d * 1000) / 1000;
}

void PlayEffect(engine::ParticleSystem* ps) {
  if (!ps) return;
  ps->gameObject()->SetActive(true);
  ps->Clear();
  ps->Play();
}

void PlayEffect(GameObject* o) {
  if (!o) return;
  o->SetActive(true);
  for (auto* ps : o->GetComponentsInChildren<engine::ParticleSystem>()) PlayEffect(ps);
}

engine::Transform* StageTransform() {
  return GameV2::instance && GameV2::instance->mStage ? &GameV2::instance->mStage->transform() : nullptr;
}

GameObject* Spawn(const engine::AssetRef<engine::Template>* ref, const char* key, const Vec3& pos,
                  engine::Transform* parent) {
  engine::Runtime* rt = engine::Runtime::Current();
  if (!rt) return nullptr;
  GameObject* o = SpawnContent(*rt, ref, key, parent ? parent : StageTransform());
  if (o) o->transform().SetPosition(pos);
  return o;
}

void BadGroundValue(const MyGround* g, const char* field, int value) {
  static std::set<std::tuple<int, const void*, std::string>> said;
  int serial = GameV2::instance ? GameV2::instance->m_LoadSerial : 0;
  if (!said.insert({serial, g, field}).second) return;
  int level = GameV2::instance ? GameV2::instance->m_LoadedLevel : 0;
  MyLog::Error(std::string("应该不会出现此状况: ") + common::ResLoadPath::QOMBILevelKey(level) + " " +
               engine::PathOf(g ? g->gameObject() : nullptr) + " " + field + " = " + std::to_string(value) +
               ", read as NoPoint");
}

}  // namespace cast
}  // namespace qombi::rescue
