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

// DeadZoneWithPlayer and the rules of the living cast: rules_actors.cpp.

void DeadZoneWithMiddle::Process(GameObject* a, GameObject* b, bool) { NotYet("DeadZoneWithMiddle", a, b); }

// Lines 2 (the falling knife) and 3 (pipes); springs and detonators come with the props.
void MiddleWithPlayer::Process(GameObject* objMiddle, GameObject* objPlayer, bool isTrigger) {
  if (!isTrigger && objMiddle->CompareTag(TagNames::PipeEnter)) {
    PlayerV2* p = Hero(objPlayer);
    PipePack* pipe = objMiddle->GetComponentInParent<PipePack>();
    if (p && pipe) p->CollisionWithPipe(pipe);
    return;
  }
  if (!isTrigger && objMiddle->CompareTag(TagNames::AutoKnife)) {
    if (PlayerV2* p = Hero(objPlayer)) p->OnReceiveDied();
    return;
  }
  NotYet("MiddleWithPlayer", objMiddle, objPlayer);
}

void MiddleWithGround::Process(GameObject* a, GameObject* b, bool) { NotYet("MiddleWithGround", a, b); }
void MiddleWithMiddle::Process(GameObject* a, GameObject* b, bool) { NotYet("MiddleWithMiddle", a, b); }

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

void GroundWithGround::Process(GameObject* a, GameObject* b, bool) { NotYet("GroundWithGround", a, b); }

void GroundWithLinkPoint::Process(GameObject*, GameObject* objLinkPoint, bool isTrigger) {
  if (isTrigger || !objLinkPoint->CompareTag(TagNames::PlayerLinkPoint)) return;
  if (PlayerV2* p = Hero(nullptr)) p->DismissTiedLine();
}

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

void DefaultWithDefault::Process(GameObject* a, GameObject* b, bool) { NotYet("DefaultWithDefault", a, b); }

}  // namespace qombi::rescue
