#include "qombi/rescue/rules.h"

#include "common/my_log.h"
#include "engine/physics/components.h"
#include "engine/runtime.h"
#include "qombi/layers.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/player.h"
#include "qombi/rescue/rope.h"

namespace qombi::rescue {

using common::MyLog;
using engine::GameObject;

namespace {
// The rules of the cast (animals, enemies, props) come with the cast; until
// then their contacts are only logged.
void NotYet(const char* rule, GameObject* a, GameObject* b) {
  MyLog::Info(std::string(rule) + ": " + a->name + " / " + b->name + " (cast rules not built yet)");
}
PlayerV2* Hero(GameObject* objPlayer) {
  if (auto* p = GameV2::GetPlayer()) return p;
  return objPlayer ? objPlayer->GetComponentInParent<PlayerV2>() : nullptr;
}
}  // namespace

// The rules on props, grounds and the hero alone are in rules_props.cpp.

void DeadZoneWithEnemy::Process(GameObject* a, GameObject* b, bool) { NotYet("DeadZoneWithEnemy", a, b); }
void DeadZoneWithAnimal::Process(GameObject* a, GameObject* b, bool) { NotYet("DeadZoneWithAnimal", a, b); }

void MiddleWithEnemy::Process(GameObject* a, GameObject* b, bool) { NotYet("MiddleWithEnemy", a, b); }
void MiddleWithAnimal::Process(GameObject* a, GameObject* b, bool) { NotYet("MiddleWithAnimal", a, b); }

void PlayerWithGround::Process(GameObject* objPlayer, GameObject* objGround, bool isTrigger) {
  if (isTrigger) return;
  PlayerV2* p = Hero(objPlayer);
  if (!p) return;
  if (objGround->CompareTag(TagNames::AutoKnife)) {
    p->OnReceiveDied();
    return;
  }
  if (auto* g = objGround->GetComponent<MyGround>()) p->CollisionWithGround(g);
}

void PlayerWithAnimal::Process(GameObject* a, GameObject* b, bool) { NotYet("PlayerWithAnimal", a, b); }
void EnemyWithGround::Process(GameObject* a, GameObject* b, bool) { NotYet("EnemyWithGround", a, b); }
void EnemyWithAnimal::Process(GameObject* a, GameObject* b, bool) { NotYet("EnemyWithAnimal", a, b); }
void AnimalWithGround::Process(GameObject* a, GameObject* b, bool) { NotYet("AnimalWithGround", a, b); }
void AnimalWithAnimal::Process(GameObject* a, GameObject* b, bool) { NotYet("AnimalWithAnimal", a, b); }

void GroundWithRopeNode::Process(GameObject*, GameObject* objRopeNode, bool isTrigger) {
  if (isTrigger) return;
  auto* node = objRopeNode->GetComponent<RopeNode>();
  FallingRope* piece = node ? node->mFallingRopeComp.get() : nullptr;
  if (!piece || piece->bHasTarget) return;
  MyLog::Info("单独的一段绳子下落");
  for (auto* c : objRopeNode->GetComponents<engine::Collider>())
    if (!c->isTrigger()) c->SetEnabled(false);
  if (auto* rb = objRopeNode->GetComponent<engine::Rigidbody>()) rb->SetKinematic(true);
  if (engine::Transform* parent = objRopeNode->transform().parent())
    if (auto* f = parent->gameObject()->GetComponent<FallingRope>()) f->PlayFadeOutAnim(false);
}


}  // namespace qombi::rescue
