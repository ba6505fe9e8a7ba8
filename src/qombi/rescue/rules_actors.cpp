// The pair rules of the living cast: kills, bites, lures, springs and the
// bullets. The props the lines touch act through their own strikes
// (ExplodeBomb, TrapAttack, GearUse of props.h) and their connectors.
#include "common/my_log.h"
#include "engine/physics/components.h"
#include "engine/physics/physics.h"
#include "engine/physics/state.h"
#include "engine/runtime.h"
#include "qombi/layers.h"
#include "qombi/rescue/animals.h"
#include "qombi/rescue/bullets.h"
#include "qombi/rescue/connectors.h"
#include "qombi/rescue/enemies.h"
#include "qombi/rescue/enemy_traps.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/player.h"
#include "qombi/rescue/props.h"
#include "qombi/rescue/rope.h"
#include "qombi/rescue/rules.h"

namespace qombi::rescue {

using common::MyLog;
using engine::GameObject;

namespace {

// The first component of o (or of its parents) that implements I.
template <class I>
I* Find(GameObject* o) {
  for (engine::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (!c->destroyed())
        if (auto* i = dynamic_cast<I*>(c.get())) return i;
  return nullptr;
}

// The object tagged `first` when the two carry the tags in either order.
GameObject* Pick(GameObject* a, GameObject* b, const char* first, const char* second) {
  if (a->CompareTag(first) && b->CompareTag(second)) return a;
  if (b->CompareTag(first) && a->CompareTag(second)) return b;
  return nullptr;
}

bool TagIn(const GameObject* o, std::initializer_list<const char*> tags) {
  for (const char* t : tags)
    if (o->CompareTag(t)) return true;
  return false;
}

void HeroDies(GameObject* objPlayer) {
  PlayerV2* p = GameV2::GetPlayer();
  if (!p && objPlayer) p = objPlayer->GetComponentInParent<PlayerV2>();
  if (p) p->OnReceiveDied();
}

void Dies(GameObject* o) {
  if (auto* l = Find<ILivingThing>(o)) l->OnReceiveDied();
}

void DestroyBullet(GameObject* o) {
  if (auto* b = o->GetComponent<WorldBullet>())
    b->StopRun();
  else if (engine::Runtime* rt = o->runtime())
    rt->Destroy(o);
}

void FlyKnifeStops(GameObject* o) {
  if (auto* k = o->GetComponent<FlyingKnifeBullet>()) k->StopRun();
}
// The masked fighter whose blade this is: among the children of the blade's parent.
void MaskAttacks(GameObject* blade) {
  engine::Transform* parent = blade->transform().parent();
  MaskEnemy* m = parent ? parent->gameObject()->GetComponentInChildren<MaskEnemy>(true) : nullptr;
  if (!m) m = blade->GetComponentInParent<MaskEnemy>();
  if (m) m->PlayAttackAnim();
}
void DismissRope(GameObject* o) {
  if (auto* c = Find<RopeConnector>(o)) c->DismissRope();
}
void ColliderToTrigger(GameObject* o) {
  for (auto* c : o->GetComponents<engine::Collider>()) c->SetIsTrigger(true);
}
void Kinematic(GameObject* o) {
  if (auto* rb = o->GetComponent<engine::Rigidbody>()) rb->SetKinematic(true);
}
// The body's velocity before the step whose contacts are being dispatched.
engine::Vec3 PreStepVelocity(const engine::Rigidbody* rb) {
  if (!rb) return engine::Vec3(0);
  if (rb->state) return rb->state->stepVelocity;
  return rb->velocity();
}

bool IsCroc(const GameObject* o) { return o->CompareTag(TagNames::Crocoidle); }

}  // namespace

// ---------------- lethal objects ----------------

void DeadZoneWithPlayer::Process(GameObject* objDeadZone, GameObject* objPlayer, bool isTrigger) {
  HeroDies(objPlayer);
  if (isTrigger) {
    if (TagIn(objDeadZone, {TagNames::CannoBullet, TagNames::Bullet_1})) {
      MyLog::Info("销毁子弹!");
      DestroyBullet(objDeadZone);
    } else if (objDeadZone->CompareTag(TagNames::Bomb)) {
      ExplodeBomb(objDeadZone);
    } else if (TagIn(objDeadZone, {TagNames::Trip_2, TagNames::FolderX, TagNames::Boxing})) {
      TrapAttack(objDeadZone);
    } else if (objDeadZone->CompareTag(TagNames::FlyKnifeBullet)) {
      FlyKnifeStops(objDeadZone);
    } else if (objDeadZone->CompareTag(TagNames::Bullet_Mask)) {
      MaskAttacks(objDeadZone);
    }
    return;
  }
  if (objDeadZone->CompareTag(TagNames::SmallGear)) GearUse(objDeadZone);
}

void DeadZoneWithEnemy::Process(GameObject* objDeadZone, GameObject* objEnemy, bool isTrigger) {
  if (!isTrigger) {
    Dies(objEnemy);
    if (objDeadZone->CompareTag(TagNames::SmallGear)) GearUse(objDeadZone);
    return;
  }
  if (TagIn(objDeadZone, {TagNames::Bullet_1, TagNames::Bullet_2, TagNames::Bullet_Knife})) {
    MyLog::Info("敌人不能被自己或同伙的小子弹打死!");
    return;
  }
  Dies(objEnemy);
  if (objDeadZone->CompareTag(TagNames::CannoBullet))
    DestroyBullet(objDeadZone);
  else if (objDeadZone->CompareTag(TagNames::Bomb))
    ExplodeBomb(objDeadZone);
  else if (TagIn(objDeadZone, {TagNames::Trip_2, TagNames::FolderX, TagNames::Boxing}))
    TrapAttack(objDeadZone);
  else if (objDeadZone->CompareTag(TagNames::FlyKnifeBullet))
    FlyKnifeStops(objDeadZone);
}

void DeadZoneWithAnimal::Process(GameObject* objDeadZone, GameObject* objAnimal, bool isTrigger) {
  if (isTrigger && objDeadZone->CompareTag(TagNames::Bomb)) {
    ExplodeBomb(objDeadZone);
    return;
  }
  if (isTrigger) {
    if (!(IsCroc(objAnimal) && objDeadZone->CompareTag(TagNames::Bullet_1))) Dies(objAnimal);
    if (TagIn(objDeadZone, {TagNames::Bullet_Knife, TagNames::Bullet_2, TagNames::CannoBullet}))
      DestroyBullet(objDeadZone);
    else if (TagIn(objDeadZone, {TagNames::FolderX, TagNames::Boxing}))
      TrapAttack(objDeadZone);
    else if (objDeadZone->CompareTag(TagNames::SmallGear))
      GearUse(objDeadZone);
    else if (objDeadZone->CompareTag(TagNames::FlyKnifeBullet))
      FlyKnifeStops(objDeadZone);
    else if (objDeadZone->CompareTag(TagNames::Bullet_Mask))
      MaskAttacks(objDeadZone);
    return;
  }
  Dies(objAnimal);
  if (objDeadZone->CompareTag(TagNames::SmallGear)) GearUse(objDeadZone);
}

void DeadZoneWithGround::Process(GameObject* objDeadZone, GameObject* objGround, bool isTrigger) {
  bool onBrick = objGround->CompareTag(TagNames::Brick_1);
  if (!isTrigger && objDeadZone->CompareTag(TagNames::Bullet_Grenade)) {
    if (auto* g = objDeadZone->GetComponent<GrenadeBullet>()) g->Explode();
    return;
  }
  if (!isTrigger && objGround->CompareTag(TagNames::Wall)) return;
  if (objDeadZone->CompareTag(TagNames::TieTuo)) {
    if (auto* c = Find<FallableTieTuoRopeConnector>(objDeadZone)) {
      c->DismissRope();
      if (onBrick) c->DisableCollider();
    }
    return;
  }
  if (!isTrigger && objDeadZone->CompareTag(TagNames::TieCi)) {
    DismissRope(objDeadZone);
    if (onBrick) {
      Kinematic(objDeadZone);
      ColliderToTrigger(objDeadZone);
    }
    return;
  }
  if (objDeadZone->CompareTag(TagNames::AutoKnife_Knife) && onBrick) {
    for (auto* c : objDeadZone->GetComponents<engine::Collider>()) c->SetEnabled(false);
    Kinematic(objDeadZone);
    return;
  }
  if (isTrigger && objDeadZone->CompareTag(TagNames::Bomb)) ExplodeBomb(objDeadZone);
}

// ---------------- props that touch the living ----------------

void MiddleWithEnemy::Process(GameObject* objMiddle, GameObject* objEnemy, bool isTrigger) {
  if (objMiddle->CompareTag(TagNames::Spring_1)) {
    auto* spring = objMiddle->GetComponentInParent<SpringV2>();
    if (auto* e = Find<IBaseEnemy>(objEnemy)) e->SpringUp(spring);
    if (!isTrigger) ColliderToTrigger(objMiddle);
    return;
  }
  if (isTrigger) return;
  if (objMiddle->CompareTag(TagNames::AutoKnife)) {
    Dies(objEnemy);
  } else if (objMiddle->CompareTag(TagNames::TB_Bomb)) {
    ColliderToTrigger(objMiddle);
  }
}

void MiddleWithAnimal::Process(GameObject* objMiddle, GameObject* objAnimal, bool isTrigger) {
  IAnimal* animal = Find<IAnimal>(objAnimal);
  if (!animal) return;
  bool croc = IsCroc(objAnimal);
  if (objMiddle->CompareTag(TagNames::ChickLenLeg)) {
    // The crocodile only says that lures do not work on it.
    animal->CollisionWithChickenLeg(objMiddle);
    return;
  }
  if (isTrigger && objMiddle->CompareTag(TagNames::Spring_1) && !croc) {
    if (TagIn(objAnimal, {TagNames::Bear, TagNames::Tiger})) {
      if (auto* s = objMiddle->GetComponentInParent<SpringV2>()) s->Broken();
    } else if (objAnimal->CompareTag(TagNames::Dog)) {
      animal->SpringUp(objMiddle->GetComponentInParent<SpringV2>());
    }
    return;
  }
  if (!isTrigger && objMiddle->CompareTag(TagNames::BasketBall)) {
    animal->CollisionWithBasketBall(objMiddle);
    return;
  }
  if (!isTrigger && objMiddle->CompareTag(TagNames::Spring_1) && objAnimal->CompareTag(TagNames::Dog)) {
    animal->SpringUp(objMiddle->GetComponentInParent<SpringV2>());
    return;
  }
  if (objMiddle->CompareTag(TagNames::BigSpring)) {
    animal->SpringUp(objMiddle->GetComponentInParent<SpringV2>());
    ColliderToTrigger(objMiddle);
  }
}

// ---------------- the living with each other and with grounds ----------------

void PlayerWithAnimal::Process(GameObject* objPlayer, GameObject* objAnimal, bool isTrigger) {
  if (isTrigger && !IsCroc(objAnimal)) return;
  HeroDies(objPlayer);
  if (auto* a = Find<IAnimal>(objAnimal)) a->PlayAttackAnim();
}

void EnemyWithGround::Process(GameObject* objEnemy, GameObject* objGround, bool isTrigger) {
  if (isTrigger) return;
  if (auto* g = objGround->GetComponent<MyGround>()) {
    if (auto* e = Find<IBaseEnemy>(objEnemy)) e->CollisioWithMyGround(g);
    return;
  }
  if (objGround->CompareTag(TagNames::AutoKnife)) {
    Dies(objEnemy);
  } else if (objGround->CompareTag(TagNames::Fallable_MuCi)) {
    ColliderToTrigger(objGround);
    if (auto* d = Find<FallableMuCiConnector>(objGround)) d->DisableDeadZone();
  }
}

void EnemyWithAnimal::Process(GameObject* objEnemy, GameObject* objAnimal, bool isTrigger) {
  if (!isTrigger) {
    Dies(objEnemy);
    if (auto* a = Find<IAnimal>(objAnimal)) a->PlayAttackAnim();
    return;
  }
  if (!IsCroc(objAnimal)) return;
  Dies(objEnemy);
  if (auto* c = Find<CrocodileV2>(objAnimal); c && !c->IsAttacking()) c->Attack();
}

void AnimalWithGround::Process(GameObject* objAnimal, GameObject* objGround, bool isTrigger) {
  if (isTrigger) return;
  if (auto* dog = objAnimal->GetComponent<Dog>()) {
    if (auto* g = objGround->GetComponent<MyGround>()) {
      dog->CollisionWithMyGround(g);
      return;
    }
    auto* rb = objGround->GetComponentInParent<engine::Rigidbody>();
    if (objGround->CompareTag(TagNames::BasicBrick) && PreStepVelocity(rb).y < 0) {
      dog->OnReceiveDied();
      for (auto* a : objAnimal->GetComponents<engine::Collider>())
        for (auto* b : objGround->GetComponentsInChildren<engine::Collider>(true))
          engine::Physics::IgnoreCollision(a, b);
    }
    return;
  }
  if (auto* tiger = objAnimal->GetComponent<Tiger>())
    if (auto* g = objGround->GetComponent<MyGround>()) tiger->CollisionWithMyGround(g);
}

// The dead (on "Damaged") on grounds: a dead gunman or bear switches a
// spiked block off; a broken turret landing on "brick_1" lets go and lands.
void GroundWithDamaged::Process(GameObject* objGround, GameObject* objDamaged, bool isTrigger) {
  if (isTrigger) return;
  if (objGround->CompareTag(TagNames::Fallable_MuCi) && TagIn(objDamaged, {TagNames::Enemy_1, TagNames::Bear})) {
    ColliderToTrigger(objGround);
    if (auto* d = Find<FallableMuCiConnector>(objGround)) d->DisableDeadZone();
    return;
  }
  if (objDamaged->CompareTag(TagNames::Canno) && objGround->CompareTag(TagNames::Brick_1)) {
    DismissRope(objDamaged);
    if (auto* c = Find<CannoV2>(objDamaged)) c->FallOnGround();
  }
}

// Finders of the pairs the rule names in either order.
GameObject* AnimalWithAnimal::Dog_Crocodile(GameObject* a, GameObject* b) {
  return Pick(a, b, TagNames::Dog, TagNames::Crocoidle);
}
GameObject* AnimalWithAnimal::Bear_Crocodile(GameObject* a, GameObject* b) {
  return Pick(a, b, TagNames::Bear, TagNames::Crocoidle);
}
GameObject* AnimalWithAnimal::Dog_Bear(GameObject* a, GameObject* b) { return Pick(a, b, TagNames::Dog, TagNames::Bear); }
GameObject* AnimalWithAnimal::FindTiger(GameObject* a, GameObject* b) {
  bool ta = a->CompareTag(TagNames::Tiger), tb = b->CompareTag(TagNames::Tiger);
  if (ta == tb) return nullptr;
  return ta ? a : b;
}

void AnimalWithAnimal::Process(GameObject* a, GameObject* b, bool isTrigger) {
  auto other = [&](GameObject* x) { return x == a ? b : a; };
  auto snap = [](GameObject* croc) {
    if (auto* c = croc->GetComponent<CrocodileV2>()) c->Attack();
  };
  if (isTrigger) {
    if (GameObject* dog = Dog_Crocodile(a, b)) {
      MyLog::Info("鳄鱼咬死狗");
      Dies(dog);
      snap(other(dog));
      return;
    }
    if (GameObject* bear = Bear_Crocodile(a, b)) {
      MyLog::Info("鳄鱼咬死熊");
      Dies(bear);
      snap(other(bear));
      return;
    }
  } else if (GameObject* dog = Dog_Bear(a, b)) {
    MyLog::Info("熊咬死狗");
    Dies(dog);
    return;
  }
  if (GameObject* tiger = FindTiger(a, b)) {
    GameObject* prey = other(tiger);
    MyLog::Info(std::string("老虎咬死") + prey->tag);
    Dies(prey);
    if (auto* t = tiger->GetComponent<Tiger>()) t->PlayAttackAnim();
  }
}

}  // namespace qombi::rescue
