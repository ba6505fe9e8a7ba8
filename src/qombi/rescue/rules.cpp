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
PlayerV2* Hero(GameObject* objPlayer) {
  if (auto* p = GameV2::GetPlayer()) return p;
  return objPlayer ? objPlayer->GetComponentInParent<PlayerV2>() : nullptr;
}
}  // namespace

// The hero and the grounds, and the rope nodes. The rules of props are in
// rules_props.cpp, those of the animals and enemies in rules_actors.cpp.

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
