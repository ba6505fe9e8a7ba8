#include "qombi/run/cast.h"

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/physics/components.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/run/actors.h"

namespace qombi::run {

using common::MyLog;
using engine::GameObject;
using engine::Vec3;

namespace cast {

ENGINE_REGISTER(ExplodableV2, "qombi::run::ExplodableV2") { t.Field("m_Exploded", &ExplodableV2::m_Exploded); }

void ExplodableV2::DoExplode() {
  if (m_Exploded) return;
  m_Exploded = true;
  // A living thing dies of the blast; anything else breaks apart.
  for (auto& c : gameObject()->components())
    if (auto* l = dynamic_cast<ILivingThing*>(c.get())) {
      l->OnReceiveDied();
      return;
    }
  gameObject()->SetActive(false);
}

ENGINE_REGISTER(Bonfires, "qombi::run::Bonfires") { t.Field("m_WipedOut", &Bonfires::m_WipedOut); }

void Bonfires::WipeOut() {
  if (m_WipedOut) return;
  m_WipedOut = true;
  MyLog::Info("火被扑灭了!");
  gameObject()->SetLayer(PhySetting::GetLayer(LayerNames::Damaged));
  for (auto* ps : gameObject()->GetComponentsInChildren<engine::ParticleSystem>()) ps->Stop();
  if (engine::Transform* flames = transform().Find("Flames")) flames->gameObject()->SetActive(false);
  for (auto* c : gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(false);
}

ENGINE_REGISTER(Trap, "qombi::run::Trap") { t.Field("m_AttackCount", &Trap::m_AttackCount); }
ENGINE_REGISTER_DERIVED(Trip2, "qombi::run::Trip2", Trap) {}
ENGINE_REGISTER_DERIVED(Boxing, "qombi::run::Boxing", Trap) {}
ENGINE_REGISTER_DERIVED(FolderX, "qombi::run::FolderX", Trap) {}

void Trap::PlayAttackAnim() {
  ++m_AttackCount;
  if (auto* a = gameObject()->GetComponentInChildren<engine::Animator>()) PlayAnim(a, "Base Layer.攻击");
}

ENGINE_REGISTER(DT_Anim, "qombi::run::DT_Anim") { t.Field("m_BlinkCount", &DT_Anim::m_BlinkCount); }

void DT_Anim::PlayBlinkAnim() {
  ++m_BlinkCount;
  auto* mr = gameObject()->GetComponentInChildren<engine::MeshRenderer>();
  if (!mr) return;
  engine::Ref<engine::MeshRenderer> ref(mr);
  common::MyBehaviourExt::RepeatRun(this, 0.15f, [ref, on = std::make_shared<bool>(false)] {
    if (auto* r = ref.get()) {
      *on = !*on;
      r->SetColor(*on ? engine::Color{1, 0.15f, 0.1f, 1} : engine::Color{0.3f, 0.05f, 0.05f, 1});
    }
  });
}

ENGINE_REGISTER(Bullet, "qombi::run::Bullet") {
  t.Field("m_Velocity", &Bullet::m_Velocity).Field("m_Running", &Bullet::m_Running).Field("m_Life", &Bullet::m_Life);
}
ENGINE_REGISTER_DERIVED(CannoBullet, "qombi::run::CannoBullet", Bullet) {}
ENGINE_REGISTER_DERIVED(EnemyBullet, "qombi::run::EnemyBullet", Bullet) {}
ENGINE_REGISTER_DERIVED(FlyingKnifeBullet, "qombi::run::FlyingKnifeBullet", Bullet) {}

void Bullet::Run(Vec3 velocity) {
  m_Velocity = velocity;
  m_Running = true;
}

void Bullet::StopRun() {
  m_Running = false;
  m_Velocity = {0, 0, 0};
  gameObject()->SetLayer(PhySetting::GetLayer(LayerNames::Damaged));
  for (auto* c : gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(false);
}

void Bullet::FixedUpdate() {
  if (!m_Running) return;
  constexpr float dt = engine::Time::kFixedStep;
  m_Life -= dt;
  if (m_Life <= 0) {
    m_Running = false;
    runtime()->Destroy(gameObject());
    return;
  }
  Vec3 p = transform().position() + m_Velocity * dt;
  if (auto* rb = GetComponent<engine::Rigidbody>())
    rb->MovePosition(p);
  transform().SetPosition(p);
}

ENGINE_REGISTER(GrenadeBullet, "qombi::run::GrenadeBullet") {
  t.Field("m_Force", &GrenadeBullet::m_Force)
      .Field("m_ExplodeRadius", &GrenadeBullet::m_ExplodeRadius)
      .Field("m_Exploded", &GrenadeBullet::m_Exploded);
}

void GrenadeBullet::Shoot(int dir) {
  if (auto* rb = GetComponent<engine::Rigidbody>()) {
    rb->SetKinematic(false);
    rb->AddForce({m_Force.x * static_cast<float>(dir), m_Force.y, 0}, engine::ForceMode::VelocityChange);
  }
}

void GrenadeBullet::Explode() {
  if (m_Exploded) return;
  m_Exploded = true;
  PlayBoomEffectAt(this, transform().position());
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayBombSound();
  gameObject()->SetActive(false);
}

}  // namespace cast

void PlayBoomEffectAt(engine::Component* host, Vec3 p) {
  QOMBIRes* res = QOMBIApp::Res();
  if (!res || !res->pf_boomEffect) return;
  GameObject* fx = res->pf_boomEffect->Instantiate(*host->runtime(), nullptr, nullptr);
  if (!fx) return;
  fx->transform().SetPosition(p);
  for (auto* ps : fx->GetComponentsInChildren<engine::ParticleSystem>()) ps->Play();
  engine::Ref<GameObject> ref(fx);
  engine::tween::DelayedCall(2.f, [ref] {
    if (auto* o = ref.get()) o->runtime()->Destroy(o);
  });
}

}  // namespace qombi::run
