// The pair rules on props, grounds and the hero: springs, bombs, detonators,
// trap strikes, landings of the fallable props and the hero's wound rope.
// The lethal objects' rules (DeadZoneWith*) and the dead on grounds
// (GroundWithDamaged) are in rules_actors.cpp.
#include "common/my_log.h"
#include "engine/physics/components.h"
#include "engine/runtime.h"
#include "qombi/layers.h"
#include "qombi/rescue/connectors.h"
#include "qombi/rescue/enemy_traps.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/player.h"
#include "qombi/rescue/props.h"
#include "qombi/rescue/rules.h"
#include "qombi/rescue/traps.h"

namespace qombi::rescue {

using common::MyLog;
using engine::GameObject;

namespace {
// The hero: the game's, else the one the object belongs to (his body, or
// his tie point beside it).
PlayerV2* TheHero(GameObject* obj) {
  if (auto* p = GameV2::GetPlayer()) return p;
  if (!obj) return nullptr;
  if (auto* p = obj->GetComponentInParent<PlayerV2>()) return p;
  engine::Transform* parent = obj->transform().parent();
  return parent ? parent->gameObject()->GetComponentInChildren<PlayerV2>() : nullptr;
}
template <class T>
T* Of(GameObject* o) {
  return o ? o->GetComponentInParent<T>() : nullptr;
}
bool Is(GameObject* o, const char* tag) { return o && o->CompareTag(tag); }
engine::Rigidbody* BodyOf(GameObject* o) { return o ? o->GetComponentInParent<engine::Rigidbody>() : nullptr; }
void Kinematic(GameObject* o) {
  if (auto* rb = BodyOf(o)) rb->SetKinematic(true);
}
void Trigger(GameObject* o) {
  if (auto* c = o->GetComponent<engine::Collider>()) c->SetIsTrigger(true);
}
template <class C>
void Dismiss(GameObject* o) {
  if (auto* c = Of<C>(o)) c->DismissRope();
}
}  // namespace

// ---------------- prop strikes and finders ----------------

bool ExplodeBomb(GameObject* obj) {
  if (!Is(obj, TagNames::Bomb)) return false;
  if (auto* b = Of<FallableBombConnector>(obj)) b->Explode();
  return true;
}

bool TrapAttack(GameObject* obj) {
  if (Is(obj, TagNames::Trip_2)) {
    if (auto* t = Of<Trip2>(obj)) t->PlayAttackAnim();
  } else if (Is(obj, TagNames::FolderX)) {
    if (auto* t = Of<FolderX>(obj)) t->PlayAttackAnim();
  } else if (Is(obj, TagNames::Boxing)) {
    if (auto* t = Of<Boxing>(obj)) t->PlayAttackAnim();
  } else {
    return false;
  }
  return true;
}

bool GearUse(GameObject* obj) {
  if (!Is(obj, TagNames::SmallGear)) return false;
  if (auto* g = Of<FallableGearConnector>(obj)) g->Use();
  return true;
}

GameObject* FindPair(GameObject* a, GameObject* b, const char* tag1, const char* tag2) {
  if (Is(a, tag1) && Is(b, tag2)) return a;
  if (Is(b, tag1) && Is(a, tag2)) return b;
  return nullptr;
}

GameObject* MiddleWithMiddle::TBController_ChickenLeg(GameObject* a, GameObject* b) {
  return FindPair(a, b, TagNames::TB_Controller, TagNames::ChickLenLeg);
}
GameObject* GroundWithGround::MuCi_Brick1(GameObject* a, GameObject* b) {
  return FindPair(a, b, TagNames::Fallable_MuCi, TagNames::Brick_1);
}
GameObject* GroundWithGround::NewRB1(GameObject* a, GameObject* b) {
  return Is(a, TagNames::New_RB_1) ? a : Is(b, TagNames::New_RB_1) ? b : nullptr;
}
GameObject* GroundWithGround::BasicBrick_Shelve1(GameObject* a, GameObject* b) {
  return FindPair(a, b, TagNames::BasicBrick, TagNames::Shelve_1);
}
GameObject* GroundWithGround::BasicBrick_Brick1(GameObject* a, GameObject* b) {
  return FindPair(a, b, TagNames::BasicBrick, TagNames::Brick_1);
}
GameObject* GroundWithGround::Canno_Brick1(GameObject* a, GameObject* b) {
  return FindPair(a, b, TagNames::Canno, TagNames::Brick_1);
}
GameObject* DefaultWithDefault::Trip1_Shelve1(GameObject* a, GameObject* b) {
  return FindPair(a, b, TagNames::Fallable_Trip_1, TagNames::Shelve_1);
}
GameObject* DefaultWithDefault::Trip2_Shelve1(GameObject* a, GameObject* b) {
  return FindPair(a, b, TagNames::Fallable_Trip_2, TagNames::Shelve_1);
}
GameObject* DefaultWithDefault::SpecialShelve(GameObject* a, GameObject* b) {
  return Is(a, TagNames::SpecialShelve) ? a : Is(b, TagNames::SpecialShelve) ? b : nullptr;
}

// ---------------- the rules ----------------

void DeadZoneWithMiddle::Process(GameObject* objDeadZone, GameObject* objMiddle, bool isTrigger) {
  if (!isTrigger) return;
  if (Is(objMiddle, TagNames::TB_Controller) && Is(objDeadZone, TagNames::TieTuo)) {
    if (auto* t = Of<TBController>(objMiddle)) t->ActiveTBBomb();
    return;
  }
  if (Is(objMiddle, TagNames::Bucket) && Is(objDeadZone, TagNames::Bonfires)) {
    if (auto* f = Of<Bonfires>(objDeadZone)) f->WipeOut();
    if (auto* b = Of<BreakerConnector>(objMiddle)) {
      b->DismissRope();
      b->PlayBrokenAnim();
    }
  }
}

void MiddleWithPlayer::Process(GameObject* objMiddle, GameObject* objPlayer, bool isTrigger) {
  PlayerV2* p = TheHero(objPlayer);
  if (Is(objMiddle, TagNames::Spring_1) || Is(objMiddle, TagNames::BigSpring)) {
    auto* spring = Of<SpringV2>(objMiddle);
    if (p && spring && !spring->m_Broken) p->SpringUp(spring);
    return;
  }
  if (!isTrigger && Is(objMiddle, TagNames::AutoKnife)) {
    if (p) p->OnReceiveDied();
    return;
  }
  if (!isTrigger && Is(objMiddle, TagNames::PipeEnter)) {
    PipePack* pipe = objMiddle->GetComponentInParent<PipePack>();
    if (p && pipe) p->CollisionWithPipe(pipe);
    return;
  }
  if (isTrigger && Is(objMiddle, TagNames::TB_Controller)) {
    auto* t = Of<TBController>(objMiddle);
    if (t && t->ActiveTBBomb() && p) p->ActiveTBBomb();
  }
}

void MiddleWithGround::Process(GameObject* objMiddle, GameObject* objGround, bool isTrigger) {
  const bool onBrick1 = Is(objGround, TagNames::Brick_1);
  const bool spring = Is(objMiddle, TagNames::Spring_1) || Is(objMiddle, TagNames::BigSpring);
  if (isTrigger) {
    if (spring && onBrick1) {
      Kinematic(objMiddle);
      Dismiss<FallableSpringConnector>(objMiddle);
    } else if (Is(objMiddle, TagNames::TB_Bomb) && onBrick1) {
      Kinematic(objMiddle);
    }
    return;
  }
  if (spring) {
    if (Is(objGround, TagNames::New_RB_1)) {
      Dismiss<FallableSpringConnector>(objMiddle);
      if (auto* rb = BodyOf(objMiddle)) rb->SetVelocity({0, 0, 0});
    } else if (onBrick1) {
      Dismiss<FallableSpringConnector>(objMiddle);
      Trigger(objMiddle);
      Kinematic(objMiddle);
    }
    return;
  }
  if (Is(objMiddle, TagNames::AutoKnife) && onBrick1) {
    Dismiss<FallableAutoKnifeConnector_2>(objMiddle);
    Kinematic(objMiddle);
    if (auto* c = objMiddle->GetComponent<engine::Collider>()) c->SetEnabled(false);
    return;
  }
  if (Is(objMiddle, TagNames::ChickLenLeg)) {
    Dismiss<FallableChickenLegConnector>(objMiddle);
    if (onBrick1) {
      Kinematic(objMiddle);
      Trigger(objMiddle);
    }
    return;
  }
  if (Is(objMiddle, TagNames::BasketBall)) {
    Dismiss<BasketBallConnector>(objMiddle);
    if (auto* rb = BodyOf(objMiddle)) {
      rb->SetVelocity({0, 0, 0});
      rb->SetAngularVelocity({0, 0, 0});
    }
    return;
  }
  if (Is(objMiddle, TagNames::Bucket) && onBrick1) {
    if (auto* b = Of<BreakerConnector>(objMiddle)) {
      b->DismissRope();
      b->PlayBrokenAnim();
    }
    return;
  }
  if (Is(objMiddle, TagNames::EBox)) {
    if (auto* b = Of<FallableBoxConnector>(objMiddle)) {
      b->DismissRope();
      b->PlayBrokenAnimation();
    }
    return;
  }
  if (Is(objMiddle, TagNames::TB_Controller)) {
    if (auto* c = Of<FallableTBControlConnector>(objMiddle)) {
      c->DismissRope();
      c->ChangeToTrigger();
    }
  }
}

void MiddleWithMiddle::Process(GameObject* a, GameObject* b, bool isTrigger) {
  if (!isTrigger) return;
  if (GameObject* d = TBController_ChickenLeg(a, b))
    if (auto* t = Of<TBController>(d)) t->ActiveTBBomb();
}

void GroundWithGround::Process(GameObject* a, GameObject* b, bool isTrigger) {
  if (isTrigger) {
    if (GameObject* muci = MuCi_Brick1(a, b)) Kinematic(muci);
    return;
  }
  if (GameObject* board = NewRB1(a, b)) {
    GameObject* other = board == a ? b : a;
    Dismiss<RB1_Connector>(board);
    if (!Is(other, TagNames::BasicBrick) && !Is(other, TagNames::Wall)) {
      Kinematic(board);
      if (auto* inv = board->GetComponent<InvalidSelf>()) inv->Invalid();
    }
    return;
  }
  if (GameObject* muci = MuCi_Brick1(a, b)) {
    if (auto* c = Of<FallableMuCiConnector>(muci)) {
      c->DismissRope();
      c->MakeKinematic();
      c->DisableDeadZone();
    }
    return;
  }
  if (GameObject* brick = BasicBrick_Shelve1(a, b)) {
    Dismiss<FallableBaseBrickConnector>(brick);
    Kinematic(brick);
    return;
  }
  if (GameObject* brick = BasicBrick_Brick1(a, b)) {
    if (auto* c = Of<FallableBaseBrickConnector>(brick)) {
      c->DismissRope();
      c->MakeKinematic();
      c->SetVelocity({0, 0, 0});
      c->ExecFallOnBrick1Callback();
    }
    return;
  }
  if (GameObject* canno = Canno_Brick1(a, b)) {
    Dismiss<FallableCannoConnector>(canno);
    if (auto* c = Of<CannoV2>(canno)) c->FallOnGround();
  }
}

// The wound rope goes only once the hero has dropped: a hanging hero's
// link point brushing a ground keeps it.
void GroundWithLinkPoint::Process(GameObject*, GameObject* objLinkPoint, bool isTrigger) {
  if (isTrigger || !Is(objLinkPoint, TagNames::PlayerLinkPoint)) return;
  PlayerV2* p = TheHero(objLinkPoint);
  if (p && p->ReleasedFromRope()) p->DismissTiedLine();
}

void DefaultWithDefault::Process(GameObject* a, GameObject* b, bool isTrigger) {
  if (isTrigger) return;
  if (GameObject* t = Trip1_Shelve1(a, b)) {
    MyLog::Info("XXXXX=========objTrip1=====XXXXXX");
    if (auto* c = Of<FallableTripRopeConnector_1>(t)) c->FallOnGround();
    return;
  }
  if (GameObject* t = Trip2_Shelve1(a, b)) {
    MyLog::Info("XXXXX=========objTrip2=====XXXXXX");
    if (auto* c = Of<FallableTripRopeConnector_2>(t)) c->FallOnGround();
    return;
  }
  if (GameObject* s = SpecialShelve(a, b))
    if (auto* sh = Of<qombi::rescue::SpecialShelve>(s)) sh->ExecCallback();
}

}  // namespace qombi::rescue
