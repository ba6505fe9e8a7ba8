#include "qombi/collision.h"

#include "common/my_log.h"
#include "engine/physics/physics.h"
#include "qombi/layers.h"
#include "qombi/rescue/rules.h"
#include "qombi/run/rules.h"

namespace qombi {

using common::MyLog;

QuickCollision& QuickCollision::instance() {
  static QuickCollision q;
  return q;
}

void QuickCollision::Clean() {
  for (auto& row : items) row.reset();
  registeredGame = 0;
}

void QuickCollision::CacheLayers() {
  defaultLayer = PhySetting::GetLayer(LayerNames::Default);
  ropeNodeLayer = PhySetting::GetLayer(LayerNames::RopeNode);
  playerModelLayer = PhySetting::GetLayer(LayerNames::PlayerModel);
  groundLayer = PhySetting::GetLayer(LayerNames::Ground);
  enemyLayer = PhySetting::GetLayer(LayerNames::Enemy);
  linkPointLayer = PhySetting::GetLayer(LayerNames::LinkPoint);
  deadZoneLayer = PhySetting::GetLayer(LayerNames::DeadZone);
  animalLayer = PhySetting::GetLayer(LayerNames::Animal);
  damagedLayer = PhySetting::GetLayer(LayerNames::Damaged);
  middleLayer = PhySetting::GetLayer(LayerNames::Middle);
}

void QuickCollision::Set(int rowLayer, int columnLayer, PairRule rule) {
  if (rowLayer < 0 || rowLayer >= MaxLayerCount || columnLayer < 0 || columnLayer >= MaxLayerCount) {
    MyLog::Error("QuickCollision: layer out of range " + std::to_string(rowLayer) + "/" +
                 std::to_string(columnLayer));
    return;
  }
  auto& row = items[static_cast<size_t>(rowLayer)];
  if (!row) row = std::make_unique<Item>();
  row->actions[static_cast<size_t>(columnLayer)] = rule;
}

void QuickCollision::RegistGame1() {
  using namespace rescue;
  Clean();
  CacheLayers();
  registeredGame = 1;
  Set(deadZoneLayer, playerModelLayer, &DeadZoneWithPlayer::Process);
  Set(deadZoneLayer, enemyLayer, &DeadZoneWithEnemy::Process);
  Set(deadZoneLayer, animalLayer, &DeadZoneWithAnimal::Process);
  Set(deadZoneLayer, groundLayer, &DeadZoneWithGround::Process);
  Set(deadZoneLayer, middleLayer, &DeadZoneWithMiddle::Process);
  Set(middleLayer, playerModelLayer, &MiddleWithPlayer::Process);
  Set(middleLayer, enemyLayer, &MiddleWithEnemy::Process);
  Set(middleLayer, animalLayer, &MiddleWithAnimal::Process);
  Set(middleLayer, groundLayer, &MiddleWithGround::Process);
  Set(middleLayer, middleLayer, &MiddleWithMiddle::Process);
  Set(playerModelLayer, groundLayer, &PlayerWithGround::Process);
  Set(playerModelLayer, animalLayer, &PlayerWithAnimal::Process);
  Set(enemyLayer, groundLayer, &EnemyWithGround::Process);
  Set(enemyLayer, animalLayer, &EnemyWithAnimal::Process);
  Set(animalLayer, groundLayer, &AnimalWithGround::Process);
  Set(animalLayer, animalLayer, &AnimalWithAnimal::Process);
  Set(groundLayer, groundLayer, &GroundWithGround::Process);
  Set(groundLayer, linkPointLayer, &GroundWithLinkPoint::Process);
  Set(groundLayer, ropeNodeLayer, &GroundWithRopeNode::Process);
  Set(groundLayer, damagedLayer, &GroundWithDamaged::Process);
  Set(defaultLayer, defaultLayer, &DefaultWithDefault::Process);
}

void QuickCollision::RegistGame2() {
  using namespace run;
  Clean();
  CacheLayers();
  registeredGame = 2;
  Set(deadZoneLayer, playerModelLayer, &DeadZoneWithPlayer2::Process);
  Set(deadZoneLayer, enemyLayer, &DeadZoneWithEnemy2::Process);
  Set(deadZoneLayer, animalLayer, &DeadZoneWithAnimal2::Process);
  Set(deadZoneLayer, groundLayer, &DeadZoneWithGround2::Process);
  Set(deadZoneLayer, middleLayer, &DeadZoneWithMiddle2::Process);
  Set(middleLayer, animalLayer, &MiddleWithAnimal2::Process);
  Set(middleLayer, groundLayer, &MiddleWithGround2::Process);
  Set(groundLayer, groundLayer, &GroundWithGround2::Process);
  Set(groundLayer, ropeNodeLayer, &GroundWithRopeNode2::Process);
}

namespace {
std::string Who(engine::GameObject* o1, int a, engine::GameObject* o2, int b) {
  return "name:" + o1->name + " layer1:" + std::to_string(a) + " 和 name2:" + o2->name + " layer2:" +
         std::to_string(b);
}
}  // namespace

void QuickCollision::Match(engine::GameObject* obj1, engine::GameObject* obj2, bool isTrigger) {
  if (!obj1 || !obj2) return;
  int a = obj1->layer(), b = obj2->layer();
  Item* rowA = Row(a);
  Item* rowB = Row(b);
  // A layer past the table has no row and no slot in any row.
  auto slot = [](Item* row, int layer) -> PairRule {
    return row && layer >= 0 && layer < MaxLayerCount ? row->actions[static_cast<size_t>(layer)] : nullptr;
  };
  if (!rowA && !rowB) {
    MyLog::Info(Who(obj1, a, obj2, b) + " 都没有注册 item");
    return;
  }
  if (rowA && rowB) {
    if (PairRule r = slot(rowA, b)) {
      ++matched;
      r(obj1, obj2, isTrigger);
    } else if (PairRule r2 = slot(rowB, a)) {
      ++matched;
      r2(obj2, obj1, isTrigger);
    } else {
      MyLog::Info("[case1]## " + Who(obj1, a, obj2, b) + " 都没有注册 action. isTrigger:" +
                  (isTrigger ? "True" : "False"));
    }
    return;
  }
  if (rowA) {
    if (PairRule r = slot(rowA, b)) {
      ++matched;
      r(obj1, obj2, isTrigger);
    } else {
      MyLog::Info("[case2]## " + Who(obj1, a, obj2, b) + " 没有注册 action");
    }
    return;
  }
  if (PairRule r = slot(rowB, a)) {
    ++matched;
    r(obj2, obj1, isTrigger);
  } else {
    MyLog::Info("[case3]## " + Who(obj1, a, obj2, b) + " 没有注册 action");
  }
}

// ---------------- CollisionMgr ----------------

CollisionMgr* CollisionMgr::instance = nullptr;

ENGINE_REGISTER(CollisionMgr, "qombi::CollisionMgr") {
  t.Field("iFixedCount", &CollisionMgr::iFixedCount)
      .Property("PairCount", [](const CollisionMgr* m) { return static_cast<int>(m->mPairDict.size()); })
      .Property("RegisteredGame", [](const CollisionMgr*) { return QuickCollision::instance().registeredGame; });
}

void CollisionMgr::Report(engine::GameObject* own, engine::GameObject* other, bool isTrigger) {
  if (!own || !other) return;
  CPair p(static_cast<int32_t>(own->GetInstanceID()), static_cast<int32_t>(other->GetInstanceID()));
  if (!mPairDict.insert(p).second) return;
  if (isTrigger)
    HandleTrigger(own, other);
  else
    HandleCollision(own, other);
}

ENGINE_REGISTER(MyCollisionComp, "qombi::MyCollisionComp") {}

void MyCollisionComp::OnCollisionStart(const engine::Contact& c) {
  if (CollisionMgr::instance) CollisionMgr::instance->Report(gameObject(), c.gameObject, false);
}

void MyCollisionComp::OnTriggerEnter(const engine::Contact& c) {
  if (CollisionMgr::instance) CollisionMgr::instance->Report(gameObject(), c.gameObject, true);
}

void IgnoreCollisionPair::Apply() const {
  engine::GameObject* a = obj1.get();
  engine::GameObject* b = obj2.get();
  if (!a || !b) {
    MyLog::Warn("IgnoreCollisionPair: an object is missing");
    return;
  }
  for (auto* ca : a->GetComponentsInChildren<engine::Collider>(true))
    for (auto* cb : b->GetComponentsInChildren<engine::Collider>(true)) engine::Physics::IgnoreCollision(ca, cb);
}

}  // namespace qombi
