#include "qombi/run/rules.h"

#include "common/my_log.h"
#include "engine/physics/components.h"
#include "qombi/layers.h"
#include "qombi/rescue/rope.h"
#include "qombi/run/actors.h"
#include "qombi/run/cast.h"
#include "qombi/run/role.h"
#include "qombi/run/rope2.h"

namespace qombi::run {

using common::MyLog;
using engine::GameObject;

namespace {
bool Is(GameObject* o, const char* tag) { return o->CompareTag(tag); }

ILivingThing* LivingOf(GameObject* o) {
  for (auto& c : o->components())
    if (auto* l = dynamic_cast<ILivingThing*>(c.get())) return l;
  if (engine::Transform* p = o->transform().parent())
    for (auto& c : p->gameObject()->components())
      if (auto* l = dynamic_cast<ILivingThing*>(c.get())) return l;
  return nullptr;
}

void Kill(GameObject* o) {
  if (ILivingThing* l = LivingOf(o)) l->OnReceiveDied();
}

void ExplodeBomb(GameObject* bomb) {
  if (auto* b = bomb->GetComponent<FallableBombConnector2>()) b->Explode();
}

void Dismiss(GameObject* o) {
  if (auto* c = o->GetComponent<rescue::RopeConnector>()) c->DismissRope();
}

void Kinematic(GameObject* o) {
  if (auto* rb = o->GetComponent<engine::Rigidbody>()) {
    rb->SetVelocity({0, 0, 0});
    rb->SetKinematic(true);
  }
}
}  // namespace

void DeadZoneWithPlayer2::Process(GameObject* dz, GameObject* player, bool isTrigger) {
  if (!isTrigger) return;
  bool shot = false;
  for (auto& c : dz->components()) shot = shot || dynamic_cast<rescue::WorldBullet*>(c.get());
  if (!shot) return;
  if (auto* role = player->GetComponentInParent<Role>(); role && !role->Died()) role->TouchDeadZone(dz);
}

void DeadZoneWithEnemy2::Process(GameObject* dz, GameObject* enemy, bool isTrigger) {
  if (!isTrigger) return;
  if (Is(dz, TagNames::Bullet_1) || Is(dz, TagNames::Bullet_2) || Is(dz, TagNames::Bullet_Knife)) {
    MyLog::Info("敌人不能被自己或同伙的小子弹打死!");
    return;
  }
  if (Is(dz, TagNames::FolderX))
    if (auto* f = dz->GetComponentInParent<FolderX>()) f->PlayAttackAnim();
  if (Is(enemy, TagNames::Enemy_1)) Kill(enemy);
}

void DeadZoneWithAnimal2::Process(GameObject* dz, GameObject* animal, bool isTrigger) {
  // A flying knife stops at an animal whatever the contact.
  if (Is(dz, TagNames::FlyKnifeBullet)) {
    if (auto* k = dz->GetComponent<FlyingKnifeBullet>()) k->StopRun();
    if (isTrigger) return;
  }
  if (isTrigger) {
    if (Is(dz, TagNames::Bomb)) {
      ExplodeBomb(dz);
    } else if (Is(dz, TagNames::FolderX)) {
      Kill(animal);
      if (auto* f = dz->GetComponentInParent<FolderX>()) f->PlayAttackAnim();
    }
    return;
  }
  Kill(animal);
}

void DeadZoneWithGround2::Process(GameObject* dz, GameObject* ground, bool isTrigger) {
  if (isTrigger) {
    if (Is(dz, TagNames::Bomb)) ExplodeBomb(dz);
    return;
  }
  if (Is(dz, TagNames::Bullet_Grenade)) {
    if (auto* g = dz->GetComponent<GrenadeBullet>()) g->Explode();
  } else if (Is(dz, TagNames::TieCi)) {
    Dismiss(dz);
    if (Is(ground, TagNames::Brick_1)) {
      // It stays where it landed: it no longer blocks, but still kills.
      Kinematic(dz);
      for (auto* c : dz->GetComponents<engine::Collider>()) c->SetIsTrigger(true);
    }
  } else if (Is(dz, TagNames::TieTuo)) {
    Dismiss(dz);
    if (Is(ground, TagNames::Brick_1))
      if (auto* t = dz->GetComponent<FallableTieTuoRopeConnector2>()) t->DisableCollider();
  }
}

void DeadZoneWithMiddle2::Process(GameObject* dz, GameObject* middle, bool isTrigger) {
  if (!isTrigger || !Is(middle, TagNames::Bucket) || !Is(dz, TagNames::Bonfires)) return;
  if (auto* b = dz->GetComponentInParent<Bonfires>()) b->WipeOut();
  if (auto* bucket = middle->GetComponent<BreakerConnector2>()) {
    bucket->DismissRope();
    bucket->PlayBrokenAnim();
  }
}

void MiddleWithAnimal2::Process(GameObject* middle, GameObject* animal, bool isTrigger) {
  if (isTrigger || !Is(middle, TagNames::BigSpring) || !Is(animal, TagNames::Dog)) return;
  auto* spring = middle->GetComponentInParent<RunGameSpring>();
  if (auto* dog = animal->GetComponent<RunGameAnimal>(); dog && spring) dog->SpringUp(spring);
}

void MiddleWithGround2::Process(GameObject* middle, GameObject* ground, bool isTrigger) {
  if (isTrigger) {
    if (Is(middle, TagNames::Canno))
      if (auto* c = middle->GetComponentInParent<RunGameCanno>()) c->Broken();
    return;
  }
  if ((Is(middle, TagNames::Spring_1) || Is(middle, TagNames::BigSpring)) && Is(ground, TagNames::Brick_1)) {
    Kinematic(middle);
    Dismiss(middle);
  } else if (Is(middle, TagNames::ChickLenLeg)) {
    Kinematic(middle);
  }
}

void GroundWithGround2::Process(GameObject* a, GameObject* b, bool isTrigger) {
  if (isTrigger) return;
  GameObject* brick = Is(a, TagNames::BasicBrick) && Is(b, TagNames::Brick_1)   ? a
                      : Is(b, TagNames::BasicBrick) && Is(a, TagNames::Brick_1) ? b
                                                                                 : nullptr;
  if (!brick) return;
  Kinematic(brick);
  Dismiss(brick);
}

void GroundWithRopeNode2::Process(GameObject*, GameObject* node, bool isTrigger) {
  if (isTrigger) return;
  auto* rn = node->GetComponent<rescue::RopeNode>();
  rescue::FallingRope* piece = rn ? rn->mFallingRopeComp.get() : nullptr;
  if (!piece || piece->bHasTarget) return;
  MyLog::Info("单独的一段绳子下落");
  for (auto* c : node->GetComponentsInChildren<engine::Collider>()) c->SetEnabled(false);
  if (auto* rb = node->GetComponent<engine::Rigidbody>()) rb->SetKinematic(true);
  piece->PlayFadeOutAnim(false);
}

}  // namespace qombi::run
